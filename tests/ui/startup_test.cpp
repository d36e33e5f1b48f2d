// Start-up and end: the three windows and the shared state, the run ending with 0 when the main window
// closes, and the error box itself.

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/Frame.h"
#include "app/SharedState.h"
#include "support/SystemForms.h"
#include "support/TempFolder.h"
#include "ui/ColourDialog.h"
#include "ui/ErrorBox.h"
#include "ui/Forms.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

// Checks start-up, the end of a run and the error box against the real windows. Qt Test calls the
// private slots in declaration order, once per row where a matching _data slot supplies rows. Some
// tests bracket their checks with CreateForms and DestroyForms; others run the whole program
// through RunProgram, which blocks, so they first queue a zero timer whose lambda acts inside the
// event loop. Such lambdas store what they see in locals, and the checks follow once the blocking
// call has returned, because a failing QVERIFY or QCOMPARE leaves just the function it stands in.
// The windows, State and Store are globals shared between tests, as are the current directory,
// HOME and the program folder override.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void formsAreCreatedHiddenOverTheSharedState();
    void closingTheMainWindowEndsTheRunWithZero_data();
    void closingTheMainWindowEndsTheRunWithZero();
    void twoInstancesNeverShareTheirWorkingFiles();
    void aStopFromOutsideEndsTheRunAsClosingDoes_data();
    void aStopFromOutsideEndsTheRunAsClosingDoes();
    void errorBox_data();
    void errorBox();
    void desktopIdentity();
    void qtDialogsSpeakRussian();
    void startsInTheHomeFolderWhenItsFolderIsGone();
};

void StartupTest::startsInTheHomeFolderWhenItsFolderIsGone() {
    if (orvtest::OnWindows) QSKIP("Windows: a folder that is a process's current directory cannot be removed");
    // Declared outside the inner block, so it outlives the temporary home folder.
    orvtest::CurrentDirectoryGuard guard;
    const QByteArray savedHome = qgetenv("HOME");
    std::string gone;
    {
        orvtest::TempFolder home;
        gone = home.mkdirs("gone");
        // HOME has to point at the temporary folder before leaveRemovedCurrentFolder runs, since
        // that is where the process is expected to land.
        qputenv("HOME", QByteArray::fromStdString(home.path()));
        // POSIX lets a process remove the folder it stands in, which leaves it without a usable
        // current directory; these two lines produce that state.
        std::filesystem::current_path(gone);
        std::filesystem::remove(gone);
        leaveRemovedCurrentFolder();
        QCOMPARE(std::filesystem::current_path().string(), home.path());
        // The program comes up there: the windows are built on it and the main window shows.
        CreateForms();
        QCOMPARE(Form1->browsing().DirectoryListBox1.directory(), home.path());
        Form1->show();
        // Processes events until the window system has exposed the window or the wait times out, a
        // stronger check than the visible flag.
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        DestroyForms();
    }
    qputenv("HOME", savedHome);
}

void StartupTest::formsAreCreatedHiddenOverTheSharedState() {
    CreateForms();
    QVERIFY(Form1 && Form2 && Form3 && State);
    QVERIFY(Form1->isHidden() && Form2->isHidden() && Form3->isHidden());
    // The state is the windows' controls themselves: it reads what they show, and what it is given they show.
    const std::vector<std::pair<orv::TextField*, QLineEdit*>> fields = {{&State->BaseFolder, Form1->Edit1},
                                                                        {&State->PageFileName, Form1->Edit3},
                                                                        {&State->LinkColor, Form3->Edit4_Cvet_LINK},
                                                                        {&State->VLinkColor, Form3->Edit3_Cvet_VLink}};
    for (const auto& [field, edit] : fields) {
        QCOMPARE(QString::fromStdString(field->text()), edit->text());
        // The first comparison covers reading from the control, this step writing to it; the
        // Cyrillic text also takes the UTF-8 conversion through both.
        field->setText("Фото/");
        QCOMPARE(edit->text(), QStringLiteral("Фото/"));
    }
    const std::vector<std::pair<orv::ListView*, QPlainTextEdit*>> views = {{&State->MapList, Form1->Memo1},
                                                                           {&State->HtmlText, Form1->Memo2}};
    for (const auto& [view, edit] : views) {
        // The edit separates lines with "\n" while the shared state speaks "\r\n"; toPlainText
        // returns a copy, so the replacement leaves the control untouched.
        QCOMPARE(QString::fromStdString(view->text()), edit->toPlainText().replace("\n", "\r\n"));
        view->setText("one\r\ntwo\r\n");
        QCOMPARE(edit->toPlainText(), QStringLiteral("one\ntwo\n"));
        // The final line end closes the second line and opens no third: "one\r\ntwo\r\n" counts 2,
        // although the edit itself holds an empty block after "two".
        QCOMPARE(view->lineCount(), std::size_t(2));
    }
    // The browsing controls start on the current directory.
    QCOMPARE(Form1->browsing().DirectoryListBox1.directory(), std::filesystem::current_path().string());
    DestroyForms();
    QVERIFY(!Form1 && !Form2 && !Form3 && !State);
}

void StartupTest::closingTheMainWindowEndsTheRunWithZero_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Выход") << "button";
    QTest::newRow("close box") << "close";
}

void StartupTest::closingTheMainWindowEndsTheRunWithZero() {
    QFETCH(QString, how);
    bool mainShown = false, othersHidden = false;
    QString caption;
    // Queued before the event loop exists, so it fires once RunProgram has built the windows and
    // started processing events.
    QTimer::singleShot(0, [&] {
        mainShown = Form1->isVisible() && Form2->isHidden() && Form3->isHidden();
        caption = Form1->windowTitle();
        // The other two windows are opened first, so that closing the main window has something to
        // hide and the run must end despite them.
        Form2->show();
        Form3->show();
        if (how == "button")
            Form1->Button1->click();
        else
            Form1->close();
        // Read here because the windows are gone by the time RunProgram returns, as the last check
        // of this test confirms.
        othersHidden = Form2->isHidden() && Form3->isHidden();
    });
    QCOMPARE(RunProgram(*qApp), 0);
    QVERIFY(mainShown);
    QVERIFY(othersHidden);
    QVERIFY(!Form1 && !State);
}

// The first window of the program holds its working folder; one started while another holds it keeps its
// working files in a folder of its own, gone when it closes.
void StartupTest::twoInstancesNeverShareTheirWorkingFiles() {
    QTemporaryDir tmp;
    // The canonical path resolves symbolic links, so folder names can be compared as plain text;
    // the trailing slash matters because "system" and "filetree.txt" are appended directly.
    const std::string prog = QDir(tmp.path()).canonicalPath().toStdString() + "/prog/";
    std::filesystem::create_directories(prog + "system");
    orv::overrideProgramFolderForTests(prog);
    for (const bool otherRunning : {false, true}) {
        std::unique_ptr<orv::FolderLock> other;
        // Held until the end of this pass, so it covers the whole run; in the first pass the
        // pointer stays empty and the program can take the lock itself.
        if (otherRunning) other = std::make_unique<orv::FolderLock>(prog + "system/.lock");
        std::string folder;
        bool lockTaken = false;
        QTimer::singleShot(0, [&] {
            Store->writeProgramList("x\r\n");
            // An empty InstanceFolder means the run has no folder of its own and works in the
            // common one.
            folder = InstanceFolder.empty() ? orv::windowsWorkingFolder() : InstanceFolder;
            // Tries for the lock with a temporary that is gone after this statement. It must fail
            // in both passes: first the running program holds the lock, then the other holder
            // does.
            lockTaken = !orv::FolderLock(prog + "system/.lock").held();
            Form1->close();
        });
        QCOMPARE(RunProgram(*qApp), 0);
        QVERIFY(lockTaken);
        if (otherRunning) {
            QVERIFY(folder != prog);
            QVERIFY(!std::filesystem::exists(folder));
            QVERIFY(!std::filesystem::exists(prog + "filetree.txt"));
        } else {
            QCOMPARE(folder, prog);
            QVERIFY(std::filesystem::exists(prog + "filetree.txt"));
            // Cleared away because the second pass checks that this file does not exist, and a
            // leftover from the first would fail it.
            std::filesystem::remove(prog + "filetree.txt");
        }
    }
    orv::overrideProgramFolderForTests("");
}

void StartupTest::aStopFromOutsideEndsTheRunAsClosingDoes_data() {
    QTest::addColumn<int>("signal");
#ifndef _WIN32
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
#else
    // The value is not read: on Windows the test skips before fetching its row.
    QTest::newRow("Windows") << 0;
#endif
}

// Stopped from outside (kill, a logout, Ctrl+C in a terminal), the program ends as if its main window were
// closed, and a folder of its own goes with it.
void StartupTest::aStopFromOutsideEndsTheRunAsClosingDoes() {
#ifdef _WIN32
    QSKIP("Windows: a window program is asked to stop by messages to its windows, not by signals");
#else
    QFETCH(int, signal);
    QTemporaryDir tmp;
    const std::string prog = QDir(tmp.path()).canonicalPath().toStdString() + "/prog/";
    std::filesystem::create_directories(prog + "system");
    orv::overrideProgramFolderForTests(prog);
    // Another window holds the working folder: this one makes a folder of its own.
    const orv::FolderLock other(prog + "system/.lock");
    std::string folder;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        folder = InstanceFolder;
        shown = Form1->isVisible();
        // Puts a file into the run's own folder, so its removal at the end is tried on a folder
        // with content.
        Store->writeProgramList("x\r\n");
        // By default each of these signals would kill the test process, so a return value of 0
        // below shows that the program turned the signal into an orderly end.
        std::raise(signal);
    });
    QCOMPARE(RunProgram(*qApp), 0);
    // Reset before the checks, since a failing one returns at once and would leave the override to
    // later tests.
    orv::overrideProgramFolderForTests("");
    QVERIFY(shown);
    // Needed before the next check: an empty path does not exist either, so that check would pass
    // without a folder having been made.
    QVERIFY(!folder.empty());
    QVERIFY(!std::filesystem::exists(folder));
    QVERIFY(!Form1 && !State);
#endif
}

void StartupTest::errorBox_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // A period is added just where the text lacks a final one: this message gains it, while "Disk
    // full." stays as it is.
    QTest::newRow("ends with a letter") << "File access denied"
                                        << "File access denied.";
    QTest::newRow("ends with a period") << "Disk full."
                                        << "Disk full.";
    QTest::newRow("ends with a quote") << "Cannot create file \"/x/filetree.txt\". No such file or directory"
                                       << "Cannot create file \"/x/filetree.txt\". No such file or directory.";
    // A name that looks like markup is shown as it is, not rendered.
    QTest::newRow("markup in a name")
        << "Cannot create file \"/x/<b>a</b> &lt;1&gt;/index_QZ5.htm\". No such file or directory"
        << "Cannot create file \"/x/<b>a</b> &lt;1&gt;/index_QZ5.htm\". No such file or directory.";
}

void StartupTest::errorBox() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The starting values differ from the expected ones, so the comparisons fail if no box
    // appears.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    // The box blocks runGuarded in an event loop of its own; this timer fires inside that loop,
    // reads the box and presses OK to let the call return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        // The format is taken from the label inside QMessageBox that draws the message, found by
        // Qt's internal object name.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) format = label->textFormat();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    // Through the guard a handler runs in.
    runGuarded([&] { throw orv::Error(message.toStdString()); });
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(title, QString::fromUtf8(orv::ApplicationTitle));
    QCOMPARE(text, shown);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

// The window class and the desktop entry carry no version; the windows show the program's own icon.
void StartupTest::desktopIdentity() {
    SetUpApplication(*qApp);
    QCOMPARE(QApplication::applicationName(), QStringLiteral("orvista"));
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("io.github.orvista.Orvista"));
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    for (int size : {16, 32, 48, 256}) QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
    CreateForms();
    QVERIFY(!Form1->windowIcon().isNull());
    // Copies of a QIcon share their data and keep the cache key, so equal keys mean the same icon,
    // not a second one loaded separately.
    QCOMPARE(Form1->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    DestroyForms();
}

// Qt's own texts in Russian whatever the locale (the tests run in C.UTF-8): the colour dialog of the
// parameters window and a text view's context menu.
void StartupTest::qtDialogsSpeakRussian() {
    SetUpApplication(*qApp);
    // Drops the mnemonic marks, so "&Copy" compares as "Copy"; the text is taken by value because
    // remove changes it in place.
    const auto plain = [](QString text) { return text.remove(QLatin1Char('&')); };
    QStringList buttons, labels;
    ColourDialog colours(nullptr);
    colours.execHook = [&](QColorDialog& dialog) {
        for (auto* box : dialog.findChildren<QDialogButtonBox*>())
            for (auto* button : box->buttons()) buttons << plain(button->text());
        // Picks up buttons outside the button box; those inside it are push buttons too, and the
        // contains test keeps them from being listed twice.
        for (auto* button : dialog.findChildren<QPushButton*>())
            if (!buttons.contains(plain(button->text()))) buttons << plain(button->text());
        for (auto* label : dialog.findChildren<QLabel*>()) labels << plain(label->text());
        return int(QDialog::Rejected);
    };
    colours.run();
    QVERIFY2(buttons.contains(QStringLiteral("Отмена")), qPrintable(buttons.join(u'|')));
    QVERIFY2(buttons.contains(QStringLiteral("Взять цвет с экрана")), qPrintable(buttons.join(u'|')));
    QVERIFY2(labels.contains(QStringLiteral("Основные цвета")), qPrintable(labels.join(u'|')));
    // Qt's Russian text for OK is the Latin "OK" itself.
    QVERIFY2(buttons.contains(QStringLiteral("OK")), qPrintable(buttons.join(u'|')));
    for (const char* english : {"Cancel", "Pick Screen Color", "Add to Custom Colors"})
        QVERIFY2(!buttons.contains(QString::fromLatin1(english)), english);
    QVERIFY(!labels.contains(QStringLiteral("Basic colors")));

    QPlainTextEdit view;
    view.setPlainText(QStringLiteral("текст"));
    // Qt hands this menu to the caller, who has to delete it.
    std::unique_ptr<QMenu> menu(view.createStandardContextMenu());
    QStringList items;
    // A menu text may carry its shortcut after a tab: "&Undo\tCtrl+Z" is reduced to "Undo", so the
    // comparison with the English words can match.
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) items << plain(action->text()).section(QLatin1Char('\t'), 0, 0);
    // Without this the loop below would pass on an empty menu.
    QVERIFY(!items.isEmpty());
    for (const char* english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
        QVERIFY2(!items.contains(QString::fromLatin1(english)), qPrintable(items.join(u'|')));
}

// Supplies main with a QApplication, the qApp that the tests hand to RunProgram and
// SetUpApplication; one object serves the whole sequence of runs.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
