// The full-tree window: its frame, layout, controls, Tab order and hints; the folder tree in step with the outline;
// the structure buttons waiting for a complete walk; the activation reset; the keys of the tree.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>

#include "app/Platform.h"
#include "app/TextList.h"
#include "form2_fixture.h"
#include "layout_check.h"
#include "lists/Browsing.h"
#include "ui/Gauge.h"
#include "ui/OutlineModel.h"
#include "ui/OutlineView.h"
#include "ui/WrapButton.h"

using form23test::Fixture;
using orv::fsbrowse::OutlineItem;
using uitest::at;

namespace {

orv::fsbrowse::DirectoryOutline& outline() { return Form2->browsing().DirectoryOutline1; }
OutlineModel* model() { return static_cast<OutlineModel*>(Form2->DirectoryOutline1->model()); }

// A path as the folder tree names it: lowercase on Windows (the fixture's names are ASCII).
std::string inTree(std::string path) {
    if (orvtest::OnWindows)
        for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

// The item of an absolute folder path in the outline as it stands (nothing is read); nullptr if not read.
OutlineItem* itemOf(const std::string& folder) {
    const std::string path = inTree(folder);
    OutlineItem* item = outline().rootItem();
    const std::string& root = item->text();
    if (path.rfind(root, 0) != 0) return nullptr;
    std::string rest = path.substr(root.size());
    while (item && !rest.empty()) {
        const std::size_t slash = rest.find(orv::platform::Separator);
        const std::string name = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        OutlineItem* next = nullptr;
        for (int row = 0; row < item->childCount(); ++row)
            if (item->child(row)->text() == name) next = item->child(row);
        item = next;
    }
    return item;
}

QModelIndex indexOf(const std::string& path) { return model()->indexOf(itemOf(path)); }

// Every item read so far has its rows in the model, in the outline's order, and the view shows open
// exactly the items the outline has open (an opened item without subfolders has nothing to show).
void verifyInStep(const OutlineItem* item, const QModelIndex& index) {
    QCOMPARE(OutlineModel::itemAt(index), item);
    QCOMPARE(model()->rowCount(index), item->childCount());
    QCOMPARE(model()->hasChildren(index), !item->childrenRead() || item->childCount() > 0);
    if (item->childCount() > 0) QCOMPARE(Form2->DirectoryOutline1->isExpanded(index), item->expanded());
    for (int row = 0; row < item->childCount(); ++row) {
        const QModelIndex child = model()->index(row, 0, index);
        QCOMPARE(model()->parent(child), index);
        QCOMPARE(child.data().toString().toStdString(), item->child(row)->text());
        verifyInStep(item->child(row), child);
        if (QTest::currentTestFailed()) return;
    }
}

void verifyInStep() {
    QCOMPARE(model()->rowCount(), 1);
    verifyInStep(outline().rootItem(), model()->index(0, 0));
    if (QTest::currentTestFailed()) return;
    QCOMPARE(OutlineModel::itemAt(Form2->DirectoryOutline1->currentIndex()), outline().selected());
}

QStringList shownFiles() {
    QStringList names;
    for (int row = 0; row < Form2->FileListBox1->count(); ++row) names << Form2->FileListBox1->item(row)->text();
    return names;
}

QStringList modelFiles() {
    QStringList names;
    for (const std::string& name : Form2->browsing().FileListBox1.items()) names << QString::fromStdString(name);
    return names;
}

// The user selects a folder (a click or a keyboard move in the tree).
void select(const std::string& path) {
    const QModelIndex index = indexOf(path);
    QVERIFY2(index.isValid(), path.c_str());
    Form2->DirectoryOutline1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void showForm2() {
    Form2->showAndActivate();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
}

}  // namespace

class Form2Test : public QObject {
    Q_OBJECT

private slots:
    // A relative screenshot folder is taken from where the test starts, before any fixture moves away.
    void initTestCase() { screenshots = uitest::screenshotFolder(); }
    void init() { fx = std::make_unique<Fixture>(); }
    void cleanup() { fx.reset(); }

    void windowFrame();
    void controls_data();
    void controls();
    void filterItems();
    void tabOrder();
    void startsOnCurrentDirectory();
    void walkOpensTreeAndEnablesStructureButtons();
    void listsThatCannotBeWrittenAreReportedAfterTheWalk();
    void closingWhileTheListsAreWrittenLeavesThemWhole();
    void structureListsHandOver();
    void activationResetsToMainDriveAndMask();
    void activationComesFromAnotherWindowOnly();
    void activationOnAnotherDriveRebuildsTree();
    void keys();
    void selectingMovesFileList();
    void closeOnlyHides();
    void gaugeMovesWithinAPercent();
    void minimisedWindowsComeBack();
    void screenshot();

private:
    std::unique_ptr<Fixture> fx;
    QString screenshots;
};

void Form2Test::windowFrame() {
    QCOMPARE(Form2->windowTitle(), QStringLiteral("Создание полного дерева"));
    QVERIFY(!Form2->isVisible());
    // Resizable, with minimise and maximise boxes; the controls keep their places.
    QVERIFY(Form2->minimumSize() != Form2->maximumSize());
    const Qt::WindowFlags flags = Form2->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(QFontDatabase::writingSystems(QFontInfo(Form2->font()).family()).contains(QFontDatabase::Cyrillic));
    uitest::verifyLayout(Form2);
    std::map<QString, QRect> places;
    for (QWidget* w : uitest::shownControls(Form2)) places[w->objectName()] = w->geometry();
    Form2->resize(Form2->width() + 160, Form2->height() + 120);
    for (QWidget* w : uitest::shownControls(Form2)) QCOMPARE(w->geometry(), places[w->objectName()]);

    // The hidden directory list, and both bars at 0 %.
    QWidget* list = Form2->findChild<QWidget*>(QStringLiteral("DirectoryListBox1"));
    QVERIFY(list);
    QVERIFY(list->isHidden());
    QCOMPARE(Form2->Gauge1->percentDone(), 0);
    QCOMPARE(Form2->Gauge2->percentDone(), 0);
}

// A walk whose range grows as it goes can stay on one percentage for seconds: the bar's end still follows
// the position, in parts of a pixel, while the percentage shown stays a whole number.
void Form2Test::gaugeMovesWithinAPercent() {
    showForm2();
    Gauge& gauge = *Form2->Gauge1;
    gauge.setRange(0, 100000);
    const QImage empty = gauge.grab().toImage();
    gauge.setProgress(300);  // 0.3 %: a third of a pixel
    QCOMPARE(gauge.percentDone(), 0);
    const QImage third = gauge.grab().toImage();
    QVERIFY(third != empty);
    gauge.setProgress(600);
    QCOMPARE(gauge.percentDone(), 0);
    QVERIFY(gauge.grab().toImage() != third);
    gauge.setProgress(100000);
    QCOMPARE(gauge.percentDone(), 100);
    QCOMPARE(gauge.filledSteps(), static_cast<long long>(gauge.width() - 2) * 256);
    gauge.setProgress(0);
    QCOMPARE(gauge.grab().toImage(), empty);
}

void Form2Test::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");

    auto row = [](const char* name, const char* text, const char* hint, bool enabled = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(text) << QString::fromUtf8(hint)
                            << enabled;
    };
    row("DriveComboBox1", "", "");
    row("DirectoryOutline1", "", "");
    row("FilterComboBox1", "All files (*.*)",
        "Пока вы здесь не смените маску будет действовать маска из предыдущего запроса.");
    row("FileListBox1", "", "");
    row("Label1",
        "Шаг1 - раскрытие! Выбирите, но не раскрывайте (не делайте двойного щелчка по директории, для которой "
        "хотите построить полное дерево! Кроме того, задавайте маску файлов на первом шаге для уменьшения времени "
        "работы программы на последующих этапах.",
        "Важно!!!");
    row("Button2", "Раскрыть", "Автоматически раскрывает выбранную директорию");
    row("Gauge1", "", "");
    row("Label2",
        "Шаг2 - формирование структуры, причем при нажатии на первой кнопке формируется только дерево папок, при "
        "нажатии на вторую - дерево папок с файлами.",
        "Важно!!!");
    row("Button1", "Сформировать только папковую структуру", "Сформировать полное дерево выбранной директории", false);
    row("Button3", "Сформировать включая файлы", "", false);
    row("Gauge2", "", "");
    row("Label3",
        "Внимание, иногда операции раскрытия и формирования могут происходить достаточно долго!!! Следите за "
        "показателем прогресса выполнения.",
        "Важно!!!");
}

void Form2Test::controls() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    auto* w = Form2->findChild<QWidget*>(name);
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), Form2);
    QCOMPARE(w->toolTip(), hint);
    QCOMPARE(w->isEnabled(), enabled);
    QVERIFY(!w->isHidden());
    if (auto* label = qobject_cast<QLabel*>(w)) {
        QCOMPARE(label->text(), text);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        QCOMPARE(button->text(), text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !text.isEmpty()) {
        QCOMPARE(combo->currentText(), text);
    }
}

// The box shows the entries of the filter it browses with (what each entry lists is the browsing's own test),
// the first chosen.
void Form2Test::filterItems() {
    const auto& model = Form2->browsing().FilterComboBox1;
    QCOMPARE(Form2->FilterComboBox1->count(), model.count());
    for (int i = 0; i < model.count(); ++i)
        QCOMPARE(Form2->FilterComboBox1->itemText(i), QString::fromStdString(model.description(i)));
    QCOMPARE(Form2->FilterComboBox1->currentIndex(), 0);
}

void Form2Test::tabOrder() {
    showForm2();
    Form2->Button1->setEnabled(true);
    Form2->Button3->setEnabled(true);
    Form2->DirectoryOutline1->setFocus(Qt::TabFocusReason);
    const QStringList order = {"DirectoryOutline1", "FileListBox1", "Button1", "DriveComboBox1",
                               "FilterComboBox1",   "Button2",      "Button3", "DirectoryOutline1"};
    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        visited << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
}

void Form2Test::startsOnCurrentDirectory() {
    // Built on the current directory: its branch is read and open, the folder itself selected and unread.
    OutlineItem* cat = itemOf(fx->cat);
    QVERIFY(cat);
    QCOMPARE(outline().selected(), cat);
    QVERIFY(!cat->childrenRead());
    verifyInStep();
    // An unread folder offers to open; items are 13 pixels high.
    QVERIFY(model()->hasChildren(indexOf(fx->cat)));
    QCOMPARE(Form2->DirectoryOutline1->sizeHintForRow(0), 13);
    QVERIFY(Form2->DirectoryOutline1->uniformRowHeights());
    QCOMPARE(shownFiles(), modelFiles());
}

void Form2Test::walkOpensTreeAndEnablesStructureButtons() {
    Form2->Button2Click();
    QVERIFY(fx->errors.empty());
    // cat, a, a/x, b in pre-order; .git is left out.
    const std::vector<std::string> lines = State->MapList.lines();
    // A walk line is the tree's root, a separator and the rest of the path: "//tmp/..." on POSIX,
    // "c:\\users\..." on Windows.
    const std::string root = inTree(orvtest::systemRoot());
    const auto line = [&root](const std::string& folder) {
        return root + orvtest::native("/") + inTree(folder).substr(root.size());
    };
    const std::vector<std::string> expected = {line(fx->cat), line(at(fx->cat, "a")), line(at(fx->cat, "a/x")),
                                               line(at(fx->cat, "b"))};
    QCOMPARE(lines, expected);
    // The working lists are written behind the walk.
    Store->waitForWriting();
    for (std::size_t k = 1; k <= 4; ++k)
        QVERIFY(std::filesystem::exists(fx->prog + "system/" + State->FolderNumbers[k] + ".txt"));
    QVERIFY(Form2->Button1->isEnabled());
    QVERIFY(Form2->Button3->isEnabled());
    QCOMPARE(Form2->Gauge1->percentDone(), 0);
    // The walked subtree stays open in the tree, and the tree widget shows exactly the outline.
    QVERIFY(itemOf(at(fx->cat, "a/x")));
    QVERIFY(Form2->DirectoryOutline1->isExpanded(indexOf(fx->cat)));
    QVERIFY(Form2->DirectoryOutline1->isExpanded(indexOf(at(fx->cat, "a"))));
    verifyInStep();
    // The file list follows the last visited folder.
    QCOMPARE(shownFiles(), (QStringList{"2.jpg", "3.htm"}));

    showForm2();
    QCOMPARE(Form2->DirectoryOutline1->visualRect(indexOf(at(fx->cat, "a"))).height(), 13);
    QVERIFY(Form2->DirectoryOutline1->visualRect(indexOf(at(fx->cat, "a/x"))).isValid());
}

void Form2Test::listsThatCannotBeWrittenAreReportedAfterTheWalk() {
    fx.reset();
    fx = std::make_unique<Fixture>(false);
    // No system/ beside the program and no state folder to take its place.
    form23test::writeFile(fx->state, "a file where the folder would be");
    Form2->Button2Click();
    // The walk is whole and stays so; the box says what could not be written, as the walk would have.
    QCOMPARE(State->MapList.lineCount(), std::size_t(4));
    QVERIFY(Form2->Button1->isEnabled());
    QVERIFY(Form2->Button3->isEnabled());
    Store->waitForWriting();
    QTRY_COMPARE(fx->errors.size(), std::size_t(1));
    const std::string expectedStart = "Cannot create file \"" + at(fx->state, "orvista/") + "system/";
    QVERIFY2(fx->errors[0].rfind(expectedStart, 0) == 0, fx->errors[0].c_str());
    QCOMPARE(State->MapList.lineCount(), std::size_t(4));
    verifyInStep();

    // The structure is made from the walk's lists in memory; its copy fails the same way.
    Form2->Button3Click();
    QCOMPARE(State->MapList.lineCount(), std::size_t(8));
    Store->waitForWriting();
    QTRY_COMPARE(fx->errors.size(), std::size_t(2));
    QVERIFY2(fx->errors[1].rfind(expectedStart, 0) == 0, fx->errors[1].c_str());
}

void Form2Test::closingWhileTheListsAreWrittenLeavesThemWhole() {
    // Enough folders that the lists are still being written when the windows close.
    for (int n = 0; n < 3000; ++n) {
        const std::string folder = at(fx->cat, "b/many/" + std::to_string(n));
        std::filesystem::create_directories(folder);
        form23test::writeFile(folder + "/f" + std::to_string(n) + ".txt", "x");
    }
    Form2->Button2Click();
    const std::size_t walked = State->WalkCount;
    QCOMPARE(walked, std::size_t(3005));
    const std::vector<std::string> numbers(State->FolderNumbers.begin() + 1, State->FolderNumbers.begin() + 1 + 3005);
    const std::vector<std::string> paths(State->FolderPaths.begin() + 1, State->FolderPaths.begin() + 1 + 3005);
    DestroyForms();
    for (std::size_t k = 0; k < walked; ++k) {
        const std::string& path = paths[k];
        const std::string name = path.substr(path.rfind(orv::platform::Separator) + 1);
        const std::string expected = path == inTree(fx->cat)         ? "readme.txt\r\n"
                                     : name == "a"                   ? "1.jpg\r\n"
                                     : name == "b"                   ? "2.jpg\r\n3.htm\r\n"
                                     : name == "x" || name == "many" ? ""
                                                                     : "f" + name + ".txt\r\n";
        const std::string file = fx->prog + "system/" + numbers[k] + ".txt";
        QVERIFY2(std::filesystem::exists(file), file.c_str());
        QCOMPARE(uitest::readFile(file), expected);
    }
    QVERIFY(fx->errors.empty());
    CreateForms();
}

void Form2Test::structureListsHandOver() {
    showForm2();
    select(fx->cat);
    Form2->Button2Click();
    Form2->Button1Click();
    QVERIFY(fx->errors.empty());
    QCOMPARE(State->MapList.lines(), (std::vector<std::string>{"", "a", orvtest::native("a/x"), "b"}));
    QCOMPARE(State->BaseFolder.text(), inTree(fx->cat));
    // The folder structure leaves this window open; the main window's command boxes are disabled for good.
    QVERIFY(Form2->isVisible());
    QVERIFY(!Form1->CheckBox3->isEnabled());

    Form2->Button3Click();
    QVERIFY(fx->errors.empty());
    QCOMPARE(State->MapList.lines(),
             (std::vector<std::string>{"", "readme.txt", "a", orvtest::native("a/1.jpg"), orvtest::native("a/x"), "b",
                                       orvtest::native("b/2.jpg"), orvtest::native("b/3.htm")}));
    QCOMPARE(Form2->Gauge2->percentDone(), 100);
    QVERIFY(!Form2->isVisible());
}

void Form2Test::activationResetsToMainDriveAndMask() {
    // The main window on "Все виды HTM"; this window's filter box shows its own first item.
    Form1->browsing().FilterComboBox1.setItemIndex(1);
    QCOMPARE(Form1->selectedMask(), std::string("*.*htm*"));
    QVERIFY(itemOf(fx->cat));

    Form2->FormActivate();
    // Same drive: the root is selected, the branches the tree had open stay open.
    QCOMPARE(outline().folder(), inTree(orvtest::systemRoot()));
    QCOMPARE(outline().selected(), outline().rootItem());
    QVERIFY(itemOf(fx->cat));
    QCOMPARE(Form2->DriveComboBox1->currentText(), QString::fromStdString(inTree(orvtest::systemRoot())));
    verifyInStep();
    // The mask in force is the main window's; the filter box keeps showing its own item.
    QCOMPARE(Form2->browsing().FileListBox1.mask(), std::string("*.*htm*"));
    QCOMPARE(Form2->FilterComboBox1->currentText(), QStringLiteral("All files (*.*)"));
    QCOMPARE(shownFiles(), modelFiles());

    // A pick in the filter box applies its item's mask, also the item it shows already.
    Form2->FilterComboBox1->activated(0);
    QCOMPARE(Form2->browsing().FileListBox1.mask(), std::string("*.*"));
    QTest::keyClick(Form2->FilterComboBox1, Qt::Key_Down);
    QTest::keyClick(Form2->FilterComboBox1, Qt::Key_Down);
    QCOMPARE(Form2->FilterComboBox1->currentText(), QStringLiteral("doc"));
    QCOMPARE(Form2->browsing().FileListBox1.mask(), std::string("*.doc"));
}

void Form2Test::activationComesFromAnotherWindowOnly() {
    showForm2();  // its first activation reset the tree
    QCOMPARE(outline().selected(), outline().rootItem());

    select(fx->cat);
    QCOMPARE(outline().selected(), itemOf(fx->cat));
    // Coming back from a dialog of the program (an error box, say) or from another application is no activation.
    QDialog box(Form2);
    box.show();
    QApplication::setActiveWindow(&box);
    QApplication::setActiveWindow(Form2);
    QCOMPARE(outline().selected(), itemOf(fx->cat));
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(Form2);
    QCOMPARE(outline().selected(), itemOf(fx->cat));

    // Coming from the main window is.
    QApplication::setActiveWindow(Form1);
    QApplication::setActiveWindow(Form2);
    QCOMPARE(outline().selected(), outline().rootItem());
    verifyInStep();

    // So is showing it again after it was closed, even when no other window took the focus meanwhile.
    select(fx->cat);
    Form2->close();
    QApplication::setActiveWindow(nullptr);
    Form2->show();
    QApplication::setActiveWindow(Form2);
    QCOMPARE(outline().selected(), outline().rootItem());
}

void Form2Test::activationOnAnotherDriveRebuildsTree() {
    // The main window on another volume: every activation rebuilds the tree for it, down to its root alone.
    if (orvtest::OnWindows) QSKIP("Windows: a volume is a drive letter; no folder of the fixture can stand for one");
    const std::string otherRoot = at(fx->root, "");
    Form1->browsing().DriveComboBox1.setDrive(otherRoot);
    QCOMPARE(Form1->selectedDrive(), otherRoot);

    for (int activation = 0; activation < 2; ++activation) {
        Form2->FormActivate();
        QCOMPARE(outline().drive(), inTree(otherRoot));
        QCOMPARE(outline().rootItem()->text(), otherRoot);
        QVERIFY(!outline().rootItem()->childrenRead());
        QCOMPARE(outline().selected(), outline().rootItem());
        QCOMPARE(Form2->DriveComboBox1->currentText(), QString::fromStdString(otherRoot));
        verifyInStep();
        // Opened branches are lost at the next activation, although the drive box shows this drive already.
        outline().expand(*outline().rootItem());
        QCOMPARE(model()->rowCount(model()->index(0, 0)), 2);  // cat, prog
    }
}

void Form2Test::keys() {
    showForm2();
    select(fx->cat);
    OutlineView* view = Form2->DirectoryOutline1;
    OutlineItem* cat = itemOf(fx->cat);
    const QModelIndex catIndex = indexOf(fx->cat);

    QTest::keyClick(view, Qt::Key_Plus);
    QVERIFY(cat->expanded());
    QVERIFY(view->isExpanded(catIndex));
    QTest::keyClick(view, Qt::Key_Minus);
    QVERIFY(!cat->expanded());
    QVERIFY(!view->isExpanded(catIndex));
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(cat->expanded());
    QTest::keyClick(view, Qt::Key_Enter);
    QVERIFY(!cat->expanded());
    // "*" opens the whole branch, reading it.
    QTest::keyClick(view, Qt::Key_Asterisk);
    QVERIFY(itemOf(at(fx->cat, "a/x")));
    QVERIFY(itemOf(at(fx->cat, "a"))->expanded());
    QVERIFY(view->isExpanded(indexOf(at(fx->cat, "a"))));
    verifyInStep();
    // None of them moved the selection.
    QCOMPARE(outline().selected(), cat);

    // A double click toggles, after selecting the item it hits.
    const QModelIndex bIndex = indexOf(at(fx->cat, "b"));
    view->scrollTo(bIndex);
    const QPoint onB = view->visualRect(bIndex).center();
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onB);
    QCOMPARE(outline().selected(), itemOf(at(fx->cat, "b")));
    QVERIFY(itemOf(at(fx->cat, "b"))->expanded());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, onB);
    QVERIFY(!itemOf(at(fx->cat, "b"))->expanded());
    // Opening a folder in the view reads it: its arrow goes once it turns out to have no subfolders.
    const QModelIndex xIndex = indexOf(at(fx->cat, "a/x"));
    QVERIFY(!model()->hasChildren(xIndex));
    verifyInStep();
}

void Form2Test::selectingMovesFileList() {
    outline().expand(*itemOf(fx->cat));
    select(at(fx->cat, "b"));
    QCOMPARE(outline().folder(), inTree(at(fx->cat, "b")));
    QCOMPARE(shownFiles(), (QStringList{"2.jpg", "3.htm"}));
    QCOMPARE(inTree(std::filesystem::current_path().string()), inTree(at(fx->cat, "b")));
    QCOMPARE(inTree(Form2->browsing().DirectoryListBox1.directory()), inTree(at(fx->cat, "b")));
    // By keyboard too.
    QTest::keyClick(Form2->DirectoryOutline1, Qt::Key_Up);
    QCOMPARE(outline().folder(), inTree(at(fx->cat, "a")));
    QCOMPARE(shownFiles(), QStringList{"1.jpg"});
}

void Form2Test::closeOnlyHides() {
    showForm2();
    select(fx->cat);
    QPointer<TForm2> form(Form2);
    QVERIFY(Form2->close() == false || !Form2->isVisible());
    QVERIFY(form);
    QVERIFY(!Form2->isVisible());
    QCOMPARE(outline().selected(), itemOf(fx->cat));
    QVERIFY(Form1->isVisible());
}

// A window the user minimised is brought back when an operation shows it: the full-tree window by
// "Сформировать полный список...", the parameters window by "Параметры", the main window by a structure
// command. Left minimised, the command would seem to do nothing.
void Form2Test::minimisedWindowsComeBack() {
    showForm2();
    Form2->showMinimized();
    QVERIFY(Form2->isMinimized());
    Form1->CheckBox3->click();
    QVERIFY(!Form2->isMinimized());
    QVERIFY(Form2->isVisible());

    State->MapList.setText("a\r\n");
    Form1->Button5Click();
    QVERIFY(Form3->isVisible());
    Form3->showMinimized();
    QVERIFY(Form3->isMinimized());
    Form1->Button5Click();
    QVERIFY(!Form3->isMinimized());

    Form1->showMinimized();
    QVERIFY(Form1->isMinimized());
    Form1->mainPort().showWindow();
    QVERIFY(!Form1->isMinimized());
    QVERIFY(Form1->isVisible());
    QVERIFY(fx->errors.empty());
}

// Not a check: with ORVISTA_SCREENSHOTS=<folder> set, saves the window as the user sees it after a walk.
// The tree shows the fixture's folder as a volume of its own, so that the picture holds the example only.
void Form2Test::screenshot() {
    if (screenshots.isEmpty()) QSKIP("ORVISTA_SCREENSHOTS not set");
    const std::string photos = at(fx->root, "Фото");
    for (const char* sub : {"/2019", "/2020/море", "/2020/горы", "/отпуск"})
        std::filesystem::create_directories(photos + sub);
    for (const char* file : {"/2020/IMG_0001.jpg", "/2020/IMG_0002.jpg", "/2020/IMG_0003.jpg", "/2020/index.htm",
                             "/2020/описание.doc", "/отпуск/план.pdf"})
        form23test::writeFile(photos + file, "x");
    Form1->browsing().DriveComboBox1.setDrive(at(fx->root, ""));
    // Shown first: its activation sets the tree on the main window's drive.
    Form2->showAndActivate();
    QVERIFY(QTest::qWaitForWindowActive(Form2));
    QCOMPARE(outline().drive(), inTree(at(fx->root, "")));
    outline().expand(*outline().rootItem());
    select(photos);
    Form2->Button2Click();
    select(photos + "/2020");
    QTest::qWait(300);
    QVERIFY(Form2->grab().save(screenshots + QStringLiteral("/tree.png")));
}

QTEST_MAIN(Form2Test)
#include "form2_test.moc"
