// The main window as the user sees it: frame, controls with their texts, places and hints, Tab order, Esc.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "form1_support.h"
#include "layout_check.h"

using form1test::Fixture;

// Qt Test runs init() and cleanup() around each test function and each data row, so every row gets
// a freshly built window in the global Form1. A test may therefore close the window, turn its
// pages or show hidden controls without restoring anything.
class Form1LayoutTest : public QObject {
    Q_OBJECT

private slots:
    // The tests move the current directory: a relative screenshot folder is taken from where they start.
    void initTestCase() { shotFolder = uitest::screenshotFolder(); }
    void init() { fx = std::make_unique<Fixture>(); }
    // Ends the fixture before the next init(). Assigning over a live one would construct the new
    // windows while the old fixture still existed.
    void cleanup() { fx.reset(); }

    void windowFrame();
    void layout();
    // Qt Test pairs a slot with the one named like it plus _data and runs it once per row;
    // renaming one of the two breaks the pair.
    void controls_data();
    void controls();
    void hintsOnlyWhereNamed();
    void filterItems();
    void tabOrder_data();
    void tabOrder();
    void escape_data();
    void escape();
    void escapeInOpenComboList();
    void screenshots();

private:
    std::unique_ptr<Fixture> fx;
    QString shotFolder;
};

void Form1LayoutTest::windowFrame() {
    // Not resizable, with the close box and the system menu only.
    QCOMPARE(Form1->minimumSize(), Form1->size());
    // Equal minimum and maximum sizes are what fix the window's size.
    QCOMPARE(Form1->maximumSize(), Form1->size());
    const Qt::WindowFlags flags = Form1->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // QFontInfo gives the family really in use, not the one asked for, so a substituted font
    // without Cyrillic letters fails here.
    QVERIFY(QFontDatabase::writingSystems(QFontInfo(Form1->font()).family()).contains(QFontDatabase::Cyrillic));

    // The page numbers 0 to 2 used in the data tables below rest on this count and order.
    QCOMPARE(Form1->TabbedNotebook1->count(), 3);
    QCOMPARE(Form1->TabbedNotebook1->tabText(0), QStringLiteral("Шаг 1"));
    QCOMPARE(Form1->TabbedNotebook1->tabText(1), QStringLiteral("Шаг 2"));
    QCOMPARE(Form1->TabbedNotebook1->tabText(2), QStringLiteral("Шаг 3"));
}

// Inside its page or the window, clear of its neighbours, its caption whole: at the start, and with the
// saved-folder field and its label shown below the notebook.
void Form1LayoutTest::layout() {
    // The catalogue's save sits in the free space below the map's, as wide as it; the other controls keep
    // their places (checked with each control's row).
    QCOMPARE(Form1->Button7->geometry(), QRect(8, 80, 169, 25));
    // A geometry is relative to the parent, so the place checked above has a meaning beside
    // Button6 only when both share one page.
    QCOMPARE(Form1->Button7->parentWidget(), Form1->Button6->parentWidget());
    uitest::verifyLayout(Form1);
    // A failed check inside a helper returns from the helper alone; without this test the function
    // would run on after the failure.
    if (QTest::currentTestFailed()) return;
    Form1->mainPort().showSaveNotice(fx->cat);
    QVERIFY(!Form1->Edit4->isHidden());
    uitest::verifyLayout(Form1);
    if (QTest::currentTestFailed()) return;
    // The catalogue's notice, its caption naming the file, fits as the map's does.
    Form1->mainPort().showCatalogueSaveNotice(fx->cat, "index_catalogue.htm");
    uitest::verifyLayout(Form1);
}

// One row per control, giving its state in a new window before anything is clicked.
void Form1LayoutTest::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");  // -1: below the notebook
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");

    // The control's name serves as the row's tag too, so a failure names the control. Captions are
    // Russian and need fromUtf8; a row that leaves out the last two arguments expects a control
    // both shown and enabled.
    auto row = [](const char* name, int page, const char* text, bool shown = true, bool enabled = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << page << QString::fromUtf8(text) << shown << enabled;
    };
    row("TabbedNotebook1", -1, "");
    row("Button1", -1, "Выход");
    row("Button3", -1, "Помощь");
    // This field and its label start hidden; showSaveNotice() brings the field into view, as
    // layout() checks.
    row("Edit4", -1, "", false);
    row("Label8", -1, "Директория, в которой сохранился HTML файл:", false);

    row("Label1", 0, "1. Выбирите диск");
    row("Label2", 0, "2. Выбирите и двойным щелчком раскройте директорию, для которой хотите создать файл - карту");
    row("Label3", 0, "3. Если необходимо, задайте маску выбора файлов");
    row("Label4", 0, "4. В этом окне отобразятся все файлы, присутствующие в данной директории");
    row("Label5", 0, "5. Выбирите необходимый вариант действий");
    // The expected drive text depends on the system. The pointer from c_str() has to last only for
    // this call, since row copies the text into a QString.
    row("DriveComboBox1", 0, orvtest::perSystem("/", "c:\\").c_str());
    row("DirectoryListBox1", 0, "");
    row("FilterComboBox1", 0, "All files (*.*)");
    row("FileListBox1", 0, "");
    row("CheckBox1", 0, "сформировать список только файлов, перечисленных в пункте 4");
    row("CheckBox2", 0, "Сформировать только список папок, выбранных в пункте 2");
    row("CheckBox3", 0, "Сформировать полный список папок (включая подпапки) и файлов в них");

    row("Label7", 1, "Полный путь до рассматриваемой дериктории");
    row("Edit1", 1, "Именно в этой папке на следующем шаге сформируется файл-карта.");
    row("Button2", 1, "Открыть", true, false);
    row("Memo1", 1, "Здесь появится список сформированных файлов после его формирования на шаге 1");
    row("Button4", 1, "Сохранить");
    row("Button5", 1, "Параметры");
    row("Label6", 1,
        "Здесь вы можете подправить получившийся список, удалив те файлы или папки, которые бы не хотели включать "
        "в файл-карту");
    row("CheckBox4", 1, "Сформировать HTML - карту");

    row("Memo2", 2, "Memo2");
    row("Edit3", 2, "index_QZ5.htm");
    row("Button6", 2, "Сохранить получившийся файл");
    row("Button7", 2, "Сохранить каталог");
}

// Check boxes and push buttons are both read through QAbstractButton. A widget of another kind,
// such as a list or the notebook, yields an empty string, so the empty text in its row says
// nothing about its contents.
static QString shownText(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return memo->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
    return QString();
}

void Form1LayoutTest::controls() {
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);

    auto* w = Form1->findChild<QWidget*>(name);
    QVERIFY(w);
    // Page -1 stands for the window itself, so a control placed on the wrong page fails the parent
    // comparison even when its text is right.
    QWidget* parent = page < 0 ? static_cast<QWidget*>(Form1) : Form1->TabbedNotebook1->widget(page);
    QCOMPARE(w->parentWidget(), parent);
    QCOMPARE(shownText(w), text);
    // isHidden() tells the control's own state. isVisible() would be false for the controls on
    // pages behind the front one, though they count as shown here.
    QCOMPARE(!w->isHidden(), shown);
    QCOMPARE(w->isEnabled(), enabled);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        QVERIFY(!memo->isReadOnly());
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
}

void Form1LayoutTest::hintsOnlyWhereNamed() {
    const QString baseHint = QStringLiteral("Именно в этой папке на следующем шаге сформируется файл-карта.");
    const QMap<QString, QString> expected = {
        {"Label7", baseHint},
        {"Edit1", baseHint},
        {"Button2", QStringLiteral("Открыть получившийся список в блокноте")},
        {"Button4", QStringLiteral("Сохранить после внесения изменений")},
        {"Button5", QStringLiteral("Задать параметры HTML перед формированием карты")},
        {"Edit3", QStringLiteral("Имя получаещегося htm файла")},
        {"Button7", QStringLiteral("Список с размерами и датами")},
    };
    // Collects hints from all child widgets, so the comparison fails for a missing or altered hint
    // and also for one on a control not listed. The map sorts by name, so the search order has no
    // effect.
    QMap<QString, QString> found;
    for (QWidget* w : Form1->findChildren<QWidget*>())
        if (!w->toolTip().isEmpty()) found.insert(w->objectName(), w->toolTip());
    QCOMPARE(found, expected);
    // The catalogue's hint is no longer than the one beside it on its page.
    QVERIFY(found["Button7"].size() <= found["Edit3"].size());
}

// The box shows the entries of the filter it browses with (what each entry lists is the browsing's own test),
// the first chosen.
void Form1LayoutTest::filterItems() {
    // The model and the widget share a name: this is the browsing side, while
    // Form1->FilterComboBox1 is the box on the screen.
    const auto& model = Form1->browsing().FilterComboBox1;
    QCOMPARE(Form1->FilterComboBox1->count(), model.count());
    for (int i = 0; i < model.count(); ++i)
        QCOMPARE(Form1->FilterComboBox1->itemText(i), QString::fromStdString(model.description(i)));
    QCOMPARE(Form1->FilterComboBox1->currentIndex(), 0);
    QCOMPARE(Form1->selectedMask(), std::string("*.*"));
}

// Each order starts and ends with the notebook, proving that Tab comes full circle. For "Шаг 3"
// that is 5 + 2 + 2 = 9 stops, with Edit4 last before the return because the save notice has made
// it visible.
void Form1LayoutTest::tabOrder_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("order");
    const QStringList below = {"Button1", "Button3"};
    QTest::newRow("Шаг 1") << 0 << false
                           << (QStringList{"TabbedNotebook1", "FilterComboBox1", "DriveComboBox1", "DirectoryListBox1",
                                           "FileListBox1", "CheckBox1", "CheckBox2", "CheckBox3"} +
                               below + QStringList{"TabbedNotebook1"});
    // "Открыть" is disabled at the start and so left out.
    QTest::newRow("Шаг 2") << 1 << false
                           << (QStringList{"TabbedNotebook1", "Memo1", "Edit1", "Button4", "CheckBox4", "Button5"} +
                               below + QStringList{"TabbedNotebook1"});
    QTest::newRow("Шаг 3 after a save") << 2 << true
                                        << (QStringList{"TabbedNotebook1", "Memo2", "Edit3", "Button6", "Button7"} +
                                            below + QStringList{"Edit4", "TabbedNotebook1"});
}

void Form1LayoutTest::tabOrder() {
    QFETCH(int, page);
    QFETCH(bool, saved);
    QFETCH(QStringList, order);
    if (saved) Form1->mainPort().showSaveNotice(fx->cat);
    // Without an active window QApplication::focusWidget() is null and the walk could not start.
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->TabbedNotebook1->setCurrentIndex(page);
    Form1->TabbedNotebook1->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The notebook passes its focus to its inner tab bar, so the tab bar is recorded under its
        // parent's name.
        visited << (qobject_cast<QTabBar*>(focus) ? focus->parentWidget()->objectName() : focus->objectName());
        // The name is noted before Tab is pressed, so the first entry is the starting point. The
        // memos must pass Tab on instead of inserting it, or the walk would stay in them.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(visited, order);
}

void Form1LayoutTest::escape_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("ends");
    for (const char* name :
         {"TabbedNotebook1", "FilterComboBox1", "DriveComboBox1", "DirectoryListBox1", "FileListBox1", "CheckBox1",
          "Edit1", "Button4", "CheckBox4", "Edit3", "Button6", "Button7", "Button1"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // In the two memos Esc must leave the window open.
    QTest::newRow("Memo1") << QStringLiteral("Memo1") << false;
    QTest::newRow("Memo2") << QStringLiteral("Memo2") << false;
}

void Form1LayoutTest::escape() {
    QFETCH(QString, focus);
    QFETCH(bool, ends);
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    // The spy must exist before the key press, or the signal would be missed.
    QSignalSpy closed(Form1, &TForm1::closed);
    auto* w = Form1->findChild<QWidget*>(focus);
    // A control on a page behind the front one cannot take the focus, so its page is turned to
    // first. Controls outside the pages, such as Button1, match none and leave the page as it is.
    for (int page = 0; page < 3; ++page)
        if (Form1->TabbedNotebook1->widget(page)->isAncestorOf(w)) Form1->TabbedNotebook1->setCurrentIndex(page);
    w->setFocus(Qt::OtherFocusReason);
    QWidget* target = QApplication::focusWidget();
    // The focus may land on the control, on a child of it or on its focus proxy, as with the
    // notebook's tab bar; the key goes to whichever holds it.
    QVERIFY(target == w || w->isAncestorOf(target) || w->focusProxy() == target);
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(Form1->isVisible(), !ends);
    // Closing must be signalled exactly once, not merely at least once.
    QCOMPARE(closed.count(), ends ? 1 : 0);
}

void Form1LayoutTest::escapeInOpenComboList() {
    QVERIFY(QTest::qWaitForWindowActive(Form1));
    Form1->FilterComboBox1->showPopup();
    QWidget* list = Form1->FilterComboBox1->view();
    // The list opens and closes through events, so both states are waited for.
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(Form1->isVisible());
    // The list closed: the next Esc ends the program.
    QTest::keyClick(Form1->FilterComboBox1, Qt::Key_Escape);
    QVERIFY(!Form1->isVisible());
}

// Not a check: with ORVISTA_SCREENSHOTS=<folder> set (run on a real display), saves each page of the window
// along the files road as main-step1.png, main-step2.png, main-step3.png.
void Form1LayoutTest::screenshots() {
    const QString folder = shotFolder;
    if (folder.isEmpty()) QSKIP("ORVISTA_SCREENSHOTS is not set");
    // A short path of its own, so that the pictures show what a user would see.
    const std::string album = QDir::tempPath().toStdString() + "/Фотоальбом";
    // Clears what an interrupted run may have left, so the pictures show only the entries made
    // below.
    std::filesystem::remove_all(orvtest::fsPath(album));
    // The destructor removes the folder on every return from the function, including the early one
    // a failed QVERIFY makes.
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove_all(orvtest::fsPath(path)); }
    } removeAlbum{album};
    for (const char* sub : {"2023 Море", "2024 Горы", "Семья"})
        std::filesystem::create_directories(orvtest::fsPath(album + "/" + sub));
    for (const char* name : {"IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg", "Маршрут.pdf", "описание.doc", "index.htm",
                             "список покупок.txt"})
        form1test::writeFile(album + "/" + name, "x");
    Form1->browsing().DirectoryListBox1.setDirectory(album);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QTest::qWait(300);

    // QVERIFY returns only from this lambda: a picture that cannot be saved fails the test, yet
    // the later ones are still taken.
    auto save = [&](const char* name) {
        QCoreApplication::processEvents();
        QTest::qWait(100);
        QVERIFY(Form1->grab().save(folder + "/" + name));
    };
    Form1->TabbedNotebook1->setCurrentIndex(0);
    save("main-step1.png");
    // No page is turned between this click and the next picture, so the click itself has to bring
    // "Шаг 2" to the front.
    form1test::click(Form1->CheckBox1);
    save("main-step2.png");
    form1test::click(Form1->CheckBox4);
    form1test::click(Form1->Button6);
    // The fixture records error boxes instead of showing them, so a failed save would otherwise
    // pass unnoticed into the last picture.
    QVERIFY(fx->errors.empty());
    save("main-step3.png");
}

QTEST_MAIN(Form1LayoutTest)
#include "form1_layout_test.moc"
