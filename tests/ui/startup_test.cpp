// Start-up and end: the three windows and the shared state, the run ending with 0 when the main window
// closes, and the error box itself.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QTemporaryDir>

#include <filesystem>
#include <memory>

#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/Frame.h"
#include "app/SharedState.h"
#include "support/TempFolder.h"
#include "ui/ErrorBox.h"
#include "ui/Forms.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void formsAreCreatedHiddenOverTheSharedState();
    void closingTheMainWindowEndsTheRunWithZero_data();
    void closingTheMainWindowEndsTheRunWithZero();
    void twoInstancesNeverShareTheirWorkingFiles();
    void errorBox_data();
    void errorBox();
    void startsInTheHomeFolderWhenItsFolderIsGone();
};

void StartupTest::startsInTheHomeFolderWhenItsFolderIsGone()
{
    orvtest::CurrentDirectoryGuard guard;
    const QByteArray savedHome = qgetenv("HOME");
    std::string gone;
    {
        orvtest::TempFolder home;
        gone = home.mkdirs("gone");
        qputenv("HOME", QByteArray::fromStdString(home.path()));
        std::filesystem::current_path(gone);
        std::filesystem::remove(gone);
        leaveRemovedCurrentFolder();
        QCOMPARE(std::filesystem::current_path().string(), home.path());
        // The program comes up there: the windows are built on it and the main window shows.
        CreateForms();
        QCOMPARE(Form1->browsing().DirectoryListBox1.directory(), home.path());
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        DestroyForms();
    }
    qputenv("HOME", savedHome);
}

void StartupTest::formsAreCreatedHiddenOverTheSharedState()
{
    CreateForms();
    QVERIFY(Form1 && Form2 && Form3 && State);
    QVERIFY(Form1->isHidden() && Form2->isHidden() && Form3->isHidden());
    QCOMPARE(State->MapList.text(), std::string(orv::InitialMapListLine));
    QCOMPARE(State->BaseFolder.text(), std::string(orv::InitialBaseFolder));
    QCOMPARE(State->HtmlText.text(), std::string(orv::InitialHtmlTextLine));
    QCOMPARE(State->PageFileName.text(), std::string(orv::DefaultPageFileName));
    QCOMPARE(State->LinkColor.text(), std::string(orv::InitialLinkColor));
    QCOMPARE(State->VLinkColor.text(), std::string(orv::InitialVLinkColor));
    // The state is the windows' controls themselves.
    State->MapList.setText("one\r\ntwo\r\n");
    QCOMPARE(Form1->Memo1->toPlainText(), QStringLiteral("one\ntwo\n"));
    QCOMPARE(State->MapList.lineCount(), std::size_t(2));
    // The browsing controls start on the current directory.
    QCOMPARE(Form1->browsing().DirectoryListBox1.directory(), std::filesystem::current_path().string());
    DestroyForms();
    QVERIFY(!Form1 && !Form2 && !Form3 && !State);
}

void StartupTest::closingTheMainWindowEndsTheRunWithZero_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Выход") << "button";
    QTest::newRow("close box") << "close";
}

void StartupTest::closingTheMainWindowEndsTheRunWithZero()
{
    QFETCH(QString, how);
    bool mainShown = false, othersHidden = false;
    QString caption;
    QTimer::singleShot(0, [&] {
        mainShown = Form1->isVisible() && Form2->isHidden() && Form3->isHidden();
        caption = Form1->windowTitle();
        Form2->show();
        Form3->show();
        if (how == "button")
            Form1->Button1->click();
        else
            Form1->close();
        othersHidden = Form2->isHidden() && Form3->isHidden();
    });
    QCOMPARE(RunProgram(*qApp), 0);
    QVERIFY(mainShown);
    QVERIFY(othersHidden);
    QCOMPARE(QApplication::applicationName(), QString::fromUtf8(orv::ApplicationTitle));
    QVERIFY(!Form1 && !State);
}

// The first window of the program holds its working folder; one started while another holds it keeps its
// working files in a folder of its own, gone when it closes.
void StartupTest::twoInstancesNeverShareTheirWorkingFiles()
{
    QTemporaryDir tmp;
    const std::string prog = QDir(tmp.path()).canonicalPath().toStdString() + "/prog/";
    std::filesystem::create_directories(prog + "system");
    orv::overrideProgramFolderForTests(prog);
    for (const bool otherRunning : {false, true}) {
        std::unique_ptr<orv::FolderLock> other;
        if (otherRunning)
            other = std::make_unique<orv::FolderLock>(prog + "system/.lock");
        std::string folder;
        bool lockTaken = false;
        QTimer::singleShot(0, [&] {
            Store->writeProgramList("x\r\n");
            folder = InstanceFolder.empty() ? orv::windowsWorkingFolder() : InstanceFolder;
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
            std::filesystem::remove(prog + "filetree.txt");
        }
    }
    orv::overrideProgramFolderForTests("");
}

void StartupTest::errorBox_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ends with a letter") << "File access denied" << "File access denied.";
    QTest::newRow("ends with a period") << "Disk full." << "Disk full.";
    QTest::newRow("ends with a quote")
        << "Cannot create file \"/x/filetree.txt\". No such file or directory"
        << "Cannot create file \"/x/filetree.txt\". No such file or directory.";
    // A name that looks like markup is shown as it is, not rendered.
    QTest::newRow("markup in a name")
        << "Cannot create file \"/x/<b>a</b> &lt;1&gt;/index_QZ5.htm\". No such file or directory"
        << "Cannot create file \"/x/<b>a</b> &lt;1&gt;/index_QZ5.htm\". No such file or directory.";
}

void StartupTest::errorBox()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            format = label->textFormat();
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

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
