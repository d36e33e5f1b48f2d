// The main window at work: browsing, the command boxes and their nested runs, the enabling table over a
// run, activation, the save notice, errors and the shell openings.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "app/Cp1251.h"
#include "app/SharedState.h"
#include "form1_support.h"
#include "htmlmap/HtmlMap.h"
#include "htmlmap/Page.h"
#include "lists/TreeLists.h"
#include "ui/QtViews.h"

using form1test::click;
using form1test::Fixture;
using form1test::readFile;
using form1test::writeFile;
using uitest::at;

namespace {

const std::string CatFiles = "a.txt\r\nb.htm\r\nc.jpg\r\nд.txt\r\n";
const QString InitialBase = QStringLiteral("Именно в этой папке на следующем шаге сформируется файл-карта.");

int page() { return Form1->TabbedNotebook1->currentIndex(); }

// The window system makes a window the active one (offscreen: on request, delivered later).
bool activate(QWidget* w) {
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

bool anyBoxTicked() {
    return Form1->CheckBox1->isChecked() || Form1->CheckBox2->isChecked() || Form1->CheckBox3->isChecked();
}

QPoint rowPoint(QListWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return QPoint(-1, -1);
    list->scrollToItem(found.first());
    return list->visualItemRect(found.first()).center();
}

}  // namespace

class Form1CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fx = std::make_unique<Fixture>(); }
    void cleanup() { fx.reset(); }

    void browsingWidgetsFollowTheModel();
    void singleClickSelectsDoubleClickAndEnterOpen();
    void folderThatCannotBeEnteredShowsTheBox();
    void filesRoadEndToEnd();
    void folderListWritesIntoTheOpenFolder();
    void fullTreeBoxAlternatesAndIsBroughtForwardByANestedRun();
    void quickMapHidesTheListForGood();
    void longListsReadWholeWhileTheViewsFill();
    void unchangedPageIsSavedAsMade();
    void enablingOverAParameterisedAndAStructureRun();
    void activationTurnsToStepOne();
    void pageTurnAfterShowingWinsOverALateActivation();
    void pageTurnWinsHoweverLateTheActivationComes();
    void comingBackFromTheErrorBoxKeepsThePage();
    void failedFileListLeavesThePartialStateAndItsBoxTicked();
    void nestedFailureStopsTheOuterCommand();
    void failedSaveLeavesTheNoticeAlone();
    void catalogueSaveKeepsTheCorrectedList();
    void catalogueSaysWhatTheListCouldNotCatalogue();
    void failedCatalogueSaveSaysWhatTheMapsSays();
    void shellOpenings();

private:
    std::unique_ptr<Fixture> fx;
};

void Form1CommandsTest::browsingWidgetsFollowTheModel() {
    auto& model = Form1->browsing();
    QCOMPARE(Form1->DirectoryListBox1->count(), model.DirectoryListBox1.count());
    for (int i = 0; i < model.DirectoryListBox1.count(); ++i)
        QCOMPARE(Form1->DirectoryListBox1->item(i)->text(), utf8ToQString(model.DirectoryListBox1.item(i)));
    QCOMPARE(Form1->DirectoryListBox1->currentRow(), model.DirectoryListBox1.openIndex());
    QCOMPARE(Form1->DirectoryListBox1->currentItem()->text(), QStringLiteral("cat"));
    const int last = Form1->DirectoryListBox1->count() - 1;
    QCOMPARE(Form1->DirectoryListBox1->item(last - 1)->text(), QStringLiteral("sub1"));
    QCOMPARE(Form1->DirectoryListBox1->item(last)->text(), QStringLiteral("sub2"));

    QStringList files;
    for (int i = 0; i < Form1->FileListBox1->count(); ++i) files << Form1->FileListBox1->item(i)->text();
    QCOMPARE(files, (QStringList{"a.txt", "b.htm", "c.jpg", "д.txt"}));
    QCOMPARE(Form1->DriveComboBox1->currentText(), utf8ToQString(model.DriveComboBox1.drive()));
    QCOMPARE(Form1->selectedDrive(), model.DriveComboBox1.drive());

    // A pick in the filter box sets the file list's mask and the widget shows the new list.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->FilterComboBox1->setFocus();
    QTest::keyClick(Form1->FilterComboBox1, Qt::Key_Down);
    QCOMPARE(Form1->FilterComboBox1->currentIndex(), 1);
    QCOMPARE(model.FileListBox1.mask(), std::string("*.*htm*"));
    QCOMPARE(Form1->FileListBox1->count(), 1);
    QCOMPARE(Form1->FileListBox1->item(0)->text(), QStringLiteral("b.htm"));
    QCOMPARE(Form1->selectedMask(), std::string("*.*htm*"));
}

void Form1CommandsTest::singleClickSelectsDoubleClickAndEnterOpen() {
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    auto& dirs = Form1->browsing().DirectoryListBox1;
    QWidget* viewport = Form1->DirectoryListBox1->viewport();

    QTest::mouseClick(viewport, Qt::LeftButton, {}, rowPoint(Form1->DirectoryListBox1, "sub1"));
    QCOMPARE(dirs.item(dirs.itemIndex()), std::string("sub1"));
    QCOMPARE(dirs.directory(), fx->cat);
    QCOMPARE(std::filesystem::current_path().string(), fx->cat);

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, rowPoint(Form1->DirectoryListBox1, "sub1"));
    QCOMPARE(dirs.directory(), at(fx->cat, "sub1"));
    QCOMPARE(std::filesystem::current_path().string(), at(fx->cat, "sub1"));
    QCOMPARE(Form1->FileListBox1->count(), 1);
    QCOMPARE(Form1->FileListBox1->item(0)->text(), QStringLiteral("inner.txt"));
    QCOMPARE(Form1->DirectoryListBox1->currentItem()->text(), QStringLiteral("sub1"));

    // Up to "cat" by keyboard: the arrow only moves the selection, Enter opens.
    Form1->DirectoryListBox1->setFocus();
    QTest::keyClick(Form1->DirectoryListBox1, Qt::Key_Up);
    QCOMPARE(dirs.directory(), at(fx->cat, "sub1"));
    QCOMPARE(dirs.item(dirs.itemIndex()), std::string("cat"));
    QTest::keyClick(Form1->DirectoryListBox1, Qt::Key_Return);
    QCOMPARE(dirs.directory(), fx->cat);
    QCOMPARE(Form1->FileListBox1->count(), 4);
    QVERIFY(fx->errors.empty());
}

void Form1CommandsTest::folderThatCannotBeEnteredShowsTheBox() {
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    const QPoint sub2 = rowPoint(Form1->DirectoryListBox1, "sub2");
    std::filesystem::remove(at(fx->cat, "sub2"));
    QTest::mouseClick(Form1->DirectoryListBox1->viewport(), Qt::LeftButton, {}, sub2);
    QTest::mouseDClick(Form1->DirectoryListBox1->viewport(), Qt::LeftButton, {}, sub2);
    QCOMPARE(fx->errors, std::vector<std::string>{"File not found"});
    QCOMPARE(Form1->browsing().DirectoryListBox1.directory(), fx->cat);
    QCOMPARE(Form1->DirectoryListBox1->count(), Form1->browsing().DirectoryListBox1.count());
    QCOMPARE(Form1->FileListBox1->count(), 4);
}

void Form1CommandsTest::filesRoadEndToEnd() {
    click(Form1->CheckBox1);
    QCOMPARE(page(), 1);
    QCOMPARE(Form1->Memo1->toPlainText(), QStringLiteral("a.txt\nb.htm\nc.jpg\nд.txt\n"));
    QCOMPARE(State->MapList.text(), CatFiles);
    QCOMPARE(readFile(fx->prog + "filetree.txt"), orv::toCp1251(CatFiles));
    QCOMPARE(Form1->Edit1->text(), utf8ToQString(fx->cat));
    QVERIFY(Form1->Button2->isEnabled());
    QVERIFY(!anyBoxTicked());

    // The user corrects the list and saves it into the current directory.
    Form1->Memo1->setPlainText(QStringLiteral("a.txt\nд.txt"));
    click(Form1->Button4);
    QCOMPARE(readFile(at(fx->cat, "filetree.txt")), orv::toCp1251("a.txt\r\nд.txt"));
    click(Form1->Button2);
    QCOMPARE(fx->opened, std::vector<std::string>{at(fx->cat, "filetree.txt")});

    click(Form1->CheckBox4);
    QCOMPARE(page(), 2);
    QCOMPARE(State->HtmlText.lineCount(), std::size_t(2 + 16));
    QCOMPARE(State->HtmlText.lines()[10], std::string(R"(<font size="5"><a href="a.txt"><p>a.txt</p></a></font>)"));
    QVERIFY(Form1->CheckBox4->isChecked());

    Form1->Memo2->appendPlainText(QStringLiteral("<!-- edited -->"));
    QVERIFY(Form1->Label8->isHidden() && Form1->Edit4->isHidden());
    click(Form1->Button6);
    QVERIFY(fx->errors.empty());
    const std::string page = readFile(at(fx->cat, "index_QZ5.htm"));
    QVERIFY(page.find("<!-- edited -->") != std::string::npos);
    QVERIFY(!Form1->Label8->isHidden() && !Form1->Edit4->isHidden());
    QCOMPARE(Form1->Edit4->text(), utf8ToQString(fx->cat));
    QCOMPARE(Form1->Label8->text(), QStringLiteral("Директория, в которой сохранился HTML файл:"));

    // Edit4 keeps the folder of the last save while BaseFolder changes.
    Form1->Edit1->setText(QStringLiteral("elsewhere"));
    QCOMPARE(Form1->Edit4->text(), utf8ToQString(fx->cat));
}

void Form1CommandsTest::folderListWritesIntoTheOpenFolder() {
    click(Form1->CheckBox2);
    QCOMPARE(page(), 1);
    QCOMPARE(State->MapList.text(), std::string("sub1\r\nsub2\r\n"));
    QCOMPARE(readFile(at(fx->cat, "filetree.txt")), std::string("sub1\r\nsub2\r\n"));
    QCOMPARE(Form1->Edit1->text(), utf8ToQString(fx->cat));
    QVERIFY(Form1->Button2->isEnabled());
    QVERIFY(!anyBoxTicked());
}

void Form1CommandsTest::fullTreeBoxAlternatesAndIsBroughtForwardByANestedRun() {
    click(Form1->CheckBox3);
    QVERIFY(Form1->CheckBox3->isChecked());
    QVERIFY(Form2->isVisible());
    // The user closes the full-tree window: it only hides, the box stays ticked.
    Form2->close();
    QVERIFY(!Form2->isVisible());
    QVERIFY(activate(Form1));

    click(Form1->CheckBox1);
    QCOMPARE(page(), 1);
    QCOMPARE(State->MapList.text(), CatFiles);
    QVERIFY(!anyBoxTicked());
    // Unticking CheckBox3 ran its command: the full-tree window is shown and brought forward.
    QVERIFY(Form2->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QCOMPARE(page(), 1);

    // Each click of CheckBox3 shows the window again, ticking or unticking.
    Form2->close();
    click(Form1->CheckBox3);
    QVERIFY(Form2->isVisible());
    Form2->close();
    click(Form1->CheckBox3);
    QVERIFY(!Form1->CheckBox3->isChecked());
    QVERIFY(Form2->isVisible());
    QVERIFY(fx->errors.empty());
}

// A long list reaches the text views in parts after the operation that set it; the next operation, a save
// and the user's typing all meet the whole text meanwhile.
void Form1CommandsTest::longListsReadWholeWhileTheViewsFill() {
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->TabbedNotebook1->setCurrentIndex(1);
    std::string list;
    constexpr int Lines = 30000;
    for (int i = 0; i < Lines; ++i) list += "dir" + std::to_string(i) + "/file.txt\r\n";
    State->MapList.setText(list);
    State->BaseFolder.setText(fx->cat);
    auto& memo1 = dynamic_cast<PlainTextEditView&>(Form1->mapListView());
    auto& memo2 = dynamic_cast<PlainTextEditView&>(Form1->htmlTextView());
    QVERIFY(memo1.filling());

    click(Form1->CheckBox4);
    QCOMPARE(State->HtmlText.lineCount(), std::size_t(Lines + 16));
    const std::string last = "dir" + std::to_string(Lines - 1) + "/file.txt";
    QCOMPARE(State->HtmlText.lines()[10 + Lines - 1],
             R"(<font size="5"><a href=")" + last + R"("><p>)" + last + "</p></a></font>");
    QVERIFY(memo2.filling());
    const std::string built = State->HtmlText.text();

    // Typed at the end of the page before the rest of it was in the view.
    Form1->Memo2->setFocus();
    QTest::keyClick(Form1->Memo2, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!memo2.filling());
    QTest::keyClicks(Form1->Memo2, "<!-- x -->");
    const std::string page = State->HtmlText.text();
    QCOMPARE(page, built + "<!-- x -->");
    QCOMPARE(Form1->Memo2->toPlainText(), utf8ToQString(page).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    click(Form1->Button6);
    QVERIFY(fx->errors.empty());
    QCOMPARE(readFile(at(fx->cat, "index_QZ5.htm")), orv::toCp1251(page));
    // The hidden list view never needed the rest of its list.
    QCOMPARE(State->MapList.text(), list);
}

// The page saved straight from the list it was made of is the page the view shows, byte for byte: also for
// a list corrected by hand before the map, for names the view may not give back as set, and when the list
// changes after the map. A page corrected by hand is saved as corrected.
void Form1CommandsTest::unchangedPageIsSavedAsMade() {
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    State->BaseFolder.setText(fx->cat);
    const std::string pageFile = fx->cat + "/index_QZ5.htm";
    std::string made;
    for (const std::string& list : {std::string("tab\there.txt\r\nTom &#38; Jerry.mp3\r\nlast"),
                                    std::string("a.txt\r\nд\u00A0ё.txt\r\n\r\nsub\\x <>\"'.htm\r\n")}) {
        Form1->TabbedNotebook1->setCurrentIndex(1);
        // Corrected by hand in the list view before the map.
        Form1->Memo1->setPlainText(utf8ToQString(list).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        const std::string corrected = State->MapList.text();
        click(Form1->CheckBox4);
        made = orv::quickMapPageText(fx->cat, orv::splitLines(corrected));
        QCOMPARE(State->HtmlText.text(), made);
        // The plain list's page is the one kept as made.
        QCOMPARE(State->HtmlText.made() != nullptr, list.find('&') == std::string::npos);
        State->MapList.setText("changed after the map\r\n");
        click(Form1->Button6);
        QVERIFY(fx->errors.empty());
        QCOMPARE(readFile(pageFile), orv::toCp1251(made));
    }
    Form1->Memo2->setFocus();
    QTest::keyClick(Form1->Memo2, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClicks(Form1->Memo2, "<!-- x -->");
    click(Form1->Button6);
    QCOMPARE(readFile(pageFile), orv::toCp1251("<!-- x -->" + made));
}

void Form1CommandsTest::quickMapHidesTheListForGood() {
    click(Form1->CheckBox1);
    click(Form1->CheckBox4);
    QCOMPARE(page(), 2);
    Form1->TabbedNotebook1->setCurrentIndex(1);
    QVERIFY(!Form1->Memo1->isVisible());
    const std::string firstPage = State->HtmlText.text();

    // A second click unticks the box and builds the same page again.
    Form1->Memo2->setPlainText(QStringLiteral("edited"));
    click(Form1->CheckBox4);
    QVERIFY(!Form1->CheckBox4->isChecked());
    QCOMPARE(State->HtmlText.text(), firstPage);

    // A new list still lands in the hidden view, and "Сохранить" writes it.
    click(Form1->CheckBox2);
    QCOMPARE(page(), 1);
    QVERIFY(!Form1->Memo1->isVisible());
    QVERIFY(Form1->Memo1->isHidden());
    QCOMPARE(State->MapList.text(), std::string("sub1\r\nsub2\r\n"));
    std::filesystem::remove(at(fx->cat, "filetree.txt"));
    click(Form1->Button4);
    QCOMPARE(readFile(at(fx->cat, "filetree.txt")), std::string("sub1\r\nsub2\r\n"));
}

void Form1CommandsTest::enablingOverAParameterisedAndAStructureRun() {
    // At the start.
    QVERIFY(!Form1->Button2->isEnabled());
    QVERIFY(Form1->Button4->isEnabled() && Form1->Button5->isEnabled());

    click(Form1->Button4);  // SaveList enables "Открыть"
    QVERIFY(Form1->Button2->isEnabled());

    click(Form1->CheckBox1);
    click(Form1->Button5);
    QVERIFY(Form3->isVisible());
    QVERIFY(fx->errors.empty());

    orv::MakeParameterisedMap(*State, Form3->paramsPort(), Form1->mainPort());
    QCOMPARE(page(), 2);
    QVERIFY(!Form1->Button2->isEnabled());
    QVERIFY(!Form1->Button4->isEnabled());
    QVERIFY(!Form1->Button5->isEnabled());
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QCOMPARE(page(), 2);

    // A later list enables "Открыть" again; "Сохранить" and "Параметры" stay disabled.
    click(Form1->CheckBox1);
    QVERIFY(Form1->Button2->isEnabled());
    QVERIFY(!Form1->Button4->isEnabled() && !Form1->Button5->isEnabled());

    // A structure list disables the three command boxes for the rest of the run.
    orv::TreeBrowsing tree;
    orv::RecordingTreeWindow treeWindow;
    orv::ExpandTree(*State, *Store, tree, treeWindow);
    orv::MakeFolderStructure(*State, *Store, treeWindow, Form1->mainPort());
    QCOMPARE(page(), 1);
    QVERIFY(!Form1->CheckBox1->isEnabled() && !Form1->CheckBox2->isEnabled() && !Form1->CheckBox3->isEnabled());
    QVERIFY(State->MapList.text().find("sub1") != std::string::npos);
    QVERIFY(Form1->CheckBox4->isEnabled());
    QVERIFY(fx->errors.empty());
}

void Form1CommandsTest::activationTurnsToStepOne() {
    QVERIFY(activate(Form1));
    QCOMPARE(Form1->windowTitle(), QString::fromUtf8(orv::ApplicationTitle));
    Form1->TabbedNotebook1->setCurrentIndex(1);
    QVERIFY(activate(Form2));
    QCOMPARE(page(), 1);
    QVERIFY(activate(Form1));
    QCOMPARE(page(), 0);

    // The handler itself, before any activation.
    fx.reset();
    fx = std::make_unique<Fixture>();
    TForm1 fresh;
    QCOMPARE(fresh.windowTitle(), QStringLiteral("Орвиста"));
    fresh.TabbedNotebook1->setCurrentIndex(2);
    fresh.FormActivate();
    QCOMPARE(fresh.TabbedNotebook1->currentIndex(), 0);
    QCOMPARE(fresh.windowTitle(), QString::fromUtf8(orv::ApplicationTitle));
}

void Form1CommandsTest::pageTurnAfterShowingWinsOverALateActivation() {
    QVERIFY(activate(Form1));
    QVERIFY(activate(Form2));
    // An operation of another window shows the main window and turns to "Шаг 2"; the window system
    // activates the main window only afterwards.
    Form1->mainPort().showWindow();
    Form1->mainPort().turnToPage(1);
    QCOMPARE(page(), 1);
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    QCOMPARE(page(), 1);
    // The next time the user comes back, activation turns to "Шаг 1" as ever.
    QVERIFY(activate(Form2));
    QVERIFY(activate(Form1));
    QCOMPARE(page(), 0);

    // Already in front: showing brings no activation and the page turn stands.
    Form1->mainPort().showWindow();
    Form1->mainPort().turnToPage(2);
    QTest::qWait(20);
    QCOMPARE(page(), 2);
    QVERIFY(activate(Form2));
    QVERIFY(activate(Form1));
    QCOMPARE(page(), 0);
}

void Form1CommandsTest::pageTurnWinsHoweverLateTheActivationComes() {
    // Some window managers under Wine grant the activation that showing asks for only when the user clicks
    // the window, seconds later: the page the operation turned to must still be there when it comes.
    struct HoldActivation : QObject {
        bool eventFilter(QObject* watched, QEvent* event) override {
            return watched == Form1 && event->type() == QEvent::WindowActivate;
        }
    };
    const auto showAndTurnWithTheActivationHeld = [](int page) {
        HoldActivation hold;
        qApp->installEventFilter(&hold);
        Form1->mainPort().showWindow();
        Form1->mainPort().turnToPage(page);
        QTest::qWait(2200);
        qApp->removeEventFilter(&hold);
    };
    const auto deliverTheHeldActivation = [] {
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(Form1, &activation);
    };

    QVERIFY(activate(Form1));
    QVERIFY(activate(Form2));
    showAndTurnWithTheActivationHeld(2);
    QCOMPARE(page(), 2);
    deliverTheHeldActivation();
    QCOMPARE(page(), 2);

    // The user went to another window in between: coming back is an activation of its own.
    QVERIFY(activate(Form2));
    showAndTurnWithTheActivationHeld(1);
    QVERIFY(activate(Form3));
    deliverTheHeldActivation();
    QCOMPARE(page(), 0);
}

void Form1CommandsTest::comingBackFromTheErrorBoxKeepsThePage() {
    QVERIFY(activate(Form1));
    ErrorBoxHook = nullptr;
    Form1->TabbedNotebook1->setCurrentIndex(1);
    bool seen = false;
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seen = box && box->isActiveWindow();
        if (box) box->button(QMessageBox::Ok)->click();
    });
    showErrorBox("Disk full", Form1);
    QVERIFY(seen);
    QVERIFY(activate(Form1));
    QCOMPARE(page(), 1);
    // Coming from another of the program's windows is an activation.
    QVERIFY(activate(Form2));
    QVERIFY(activate(Form1));
    QCOMPARE(page(), 0);
}

void Form1CommandsTest::failedFileListLeavesThePartialStateAndItsBoxTicked() {
    // Neither the program folder nor the user's state folder can take the list.
    orv::overrideProgramFolderForTests(at(fx->root, "missing/"));
    writeFile(fx->state, "a file where the folder would be");
    click(Form1->CheckBox1);
    // On Windows a file on the way is a path not found.
    const std::string reason = orvtest::systemText(orvtest::perSystem(ENOTDIR, 3));
    QCOMPARE(fx->errors, std::vector<std::string>{"Cannot create file \"" + at(fx->state, "orvista/filetree.txt") +
                                                  "\". " + reason});
    QCOMPARE(page(), 1);
    QCOMPARE(State->MapList.text(), CatFiles);
    QCOMPARE(Form1->Edit1->text(), InitialBase);
    QVERIFY(!Form1->Button2->isEnabled());
    QVERIFY(Form1->CheckBox1->isChecked());

    // The next click unticks the box and runs the command once.
    orv::overrideProgramFolderForTests(fx->prog);
    click(Form1->CheckBox1);
    QCOMPARE(fx->errors.size(), std::size_t(1));
    QVERIFY(!Form1->CheckBox1->isChecked());
    QCOMPARE(Form1->Edit1->text(), utf8ToQString(fx->cat));
    QVERIFY(Form1->Button2->isEnabled());
    QCOMPARE(readFile(fx->prog + "filetree.txt"), orv::toCp1251(CatFiles));
}

void Form1CommandsTest::nestedFailureStopsTheOuterCommand() {
    orv::overrideProgramFolderForTests(at(fx->root, "missing/"));
    writeFile(fx->state, "a file where the folder would be");
    click(Form1->CheckBox1);
    QCOMPARE(fx->errors.size(), std::size_t(1));
    QVERIFY(Form1->CheckBox1->isChecked());

    // The folder list unticks CheckBox1, whose command fails inside it: the error passes through the
    // folder list too, one box shows it, and CheckBox2 stays ticked.
    click(Form1->CheckBox2);
    QCOMPARE(fx->errors.size(), std::size_t(2));
    QCOMPARE(fx->errors[1], fx->errors[0]);
    QVERIFY(!Form1->CheckBox1->isChecked());
    QVERIFY(Form1->CheckBox2->isChecked());
    QVERIFY(Form1->Button2->isEnabled());
    QCOMPARE(State->MapList.text(), CatFiles);
}

void Form1CommandsTest::failedSaveLeavesTheNoticeAlone() {
    // Before any list, BaseFolder is its initial sentence, which names no folder.
    click(Form1->Button6);
    QCOMPARE(fx->errors.size(), std::size_t(1));
    QVERIFY2(fx->errors[0].rfind(
                 "Cannot create file \"" + at(fx->cat, InitialBase.toStdString()) + "/index_QZ5.htm\". ", 0) == 0,
             fx->errors[0].c_str());
    QVERIFY(Form1->Label8->isHidden() && Form1->Edit4->isHidden());
    QCOMPARE(page(), 2);
}

// "Сохранить каталог" saves what "Шаг 2" holds, the user's corrections kept, beside the map, with the map's
// notice; it can be used whenever the map's save can.
void Form1CommandsTest::catalogueSaveKeepsTheCorrectedList() {
    QCOMPARE(Form1->Button7->isEnabled(), Form1->Button6->isEnabled());
    click(Form1->CheckBox1);
    // The user takes a line out of the list.
    Form1->Memo1->setPlainText(QStringLiteral("a.txt\nc.jpg\nд.txt"));
    click(Form1->CheckBox4);
    QCOMPARE(page(), 2);
    QVERIFY(Form1->Button7->isVisible());
    QCOMPARE(Form1->Button7->isEnabled(), Form1->Button6->isEnabled());
    QVERIFY(Form1->Label8->isHidden() && Form1->Edit4->isHidden());

    click(Form1->Button7);
    QVERIFY(fx->errors.empty());
    const std::string catalogue = readFile(at(fx->cat, "index_catalogue.htm"));
    for (const char* kept : {"\"a.txt\"", "\"c.jpg\"", "\"д.txt\""})
        QVERIFY2(catalogue.find(kept) != std::string::npos, kept);
    QVERIFY(catalogue.find("b.htm") == std::string::npos);
    QVERIFY(catalogue.find("sub1") == std::string::npos);
    // The notice in the map's form, naming the file it saved; the map's save says its own again.
    QVERIFY(!Form1->Label8->isHidden() && !Form1->Edit4->isHidden());
    QCOMPARE(Form1->Label8->text(), QStringLiteral("Директория, в которой сохранился index_catalogue.htm:"));
    QCOMPARE(Form1->Edit4->text(), utf8ToQString(fx->cat));
    // The map itself is not written by it.
    QVERIFY(!std::filesystem::exists(at(fx->cat, "index_QZ5.htm")));
    QCOMPARE(page(), 2);
    click(Form1->Button6);
    QCOMPARE(Form1->Label8->text(), QStringLiteral("Директория, в которой сохранился HTML файл:"));
}

// What the list names that the page cannot show as an entry of the folder is said on the page: a name not on
// the disk is marked, a line leading out of the folder counted, an empty list told from an empty folder.
void Form1CommandsTest::catalogueSaysWhatTheListCouldNotCatalogue() {
    click(Form1->CheckBox1);
    Form1->Memo1->setPlainText(QStringLiteral("a.txt\nнет такого.txt\n../вне.txt"));
    click(Form1->CheckBox4);
    click(Form1->Button7);
    QVERIFY(fx->errors.empty());
    std::string catalogue = readFile(at(fx->cat, "index_catalogue.htm"));
    QVERIFY(catalogue.find("[\"нет такого.txt\"],-1,") != std::string::npos);
    QVERIFY(catalogue.find("],\"missing\":1,\"outside\":1}</script>") != std::string::npos);

    Form1->Memo1->setPlainText(QString());
    click(Form1->Button7);
    QVERIFY(fx->errors.empty());
    catalogue = readFile(at(fx->cat, "index_catalogue.htm"));
    QVERIFY(catalogue.find("],\"emptyList\":1}</script>") != std::string::npos);
}

void Form1CommandsTest::failedCatalogueSaveSaysWhatTheMapsSays() {
    // Before any list, BaseFolder is its initial sentence, which names no folder.
    click(Form1->Button6);
    click(Form1->Button7);
    QCOMPARE(fx->errors.size(), std::size_t(2));
    std::string mapMessage = fx->errors[0];
    mapMessage.replace(mapMessage.find("index_QZ5.htm"), 13, "index_catalogue.htm");
    QCOMPARE(fx->errors[1], mapMessage);
    QVERIFY(Form1->Label8->isHidden() && Form1->Edit4->isHidden());
}

void Form1CommandsTest::shellOpenings() {
    // No filetree.txt here: nothing opens and nothing is said.
    click(Form1->Button4);
    std::filesystem::remove(at(fx->cat, "filetree.txt"));
    click(Form1->Button2);
    QVERIFY(fx->opened.empty());

    // No help.htm in the current directory: the one beside the executable.
    click(Form1->Button3);
    QCOMPARE(fx->opened, std::vector<std::string>{fx->prog + "help.htm"});
    form1test::writeFile(at(fx->cat, "help.htm"), "<html></html>");
    click(Form1->Button3);
    QCOMPARE(fx->opened.back(), at(fx->cat, "help.htm"));

    std::filesystem::remove(at(fx->cat, "help.htm"));
    std::filesystem::remove(fx->prog + "help.htm");
    fx->opened.clear();
    click(Form1->Button3);
    QVERIFY(fx->opened.empty());
    QVERIFY(fx->errors.empty());

    // Installed on POSIX, the page is in share/orvista/ beside the executable's folder; Windows keeps it
    // beside the executable.
    if (orvtest::OnWindows) return;
    std::filesystem::create_directories(at(fx->root, "share/orvista"));
    form1test::writeFile(at(fx->root, "share/orvista/help.htm"), "<html></html>");
    click(Form1->Button3);
    QCOMPARE(fx->opened, std::vector<std::string>{at(fx->root, "share/orvista/help.htm")});
    QVERIFY(fx->errors.empty());
}

QTEST_MAIN(Form1CommandsTest)
#include "form1_commands_test.moc"
