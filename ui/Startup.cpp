#include "ui/Startup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <memory>
#include <string>

#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/Frame.h"
#include "app/Platform.h"
#include "app/Version.h"
#include "ui/ErrorBox.h"
#include "ui/Forms.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/Unit3.h"
#include "ui/Utf8Text.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;
orv::SharedState* State = nullptr;
orv::WriteBehindStore* Store = nullptr;
std::string InstanceFolder;

const char* const DesktopFileName = "io.github.orvista.Orvista";

std::string noDisplayMessage() {
    // Named by its path where the program was built (build/bin/ is on nobody's PATH), by its name where it is
    // installed beside the program on the PATH.
    std::string command = "orvista-map";
    const QString folder = QDir::cleanPath(utf8ToQString(orv::ProgramFolder()));
    if (QFileInfo(folder + "/orvista-map").isExecutable()) {
        bool onPath = false;
        for (const QString& entry : qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
            onPath = onPath || QDir::cleanPath(entry) == folder;
        if (!onPath) command = qStringToUtf8(QDir::toNativeSeparators(folder + "/orvista-map"));
    }
    return "Орвиста needs a display; without one use " + command + " (" + command + " --help)";
}

namespace {

// Where the working files go is asked at every file; a walk asks at every folder it lists, twice, and the
// answer costs a few system calls. Within one operation the first answer stands, which also keeps all of a
// walk's lists in one folder.
std::string workingFolder() {
    if (!InstanceFolder.empty()) return InstanceFolder;
    if (!operationRunning()) return orv::windowsWorkingFolder();
    static unsigned long askedIn = 0;
    static std::string folder;
    if (folder.empty() || askedIn != operationNumber()) {
        folder = orv::windowsWorkingFolder();
        askedIn = operationNumber();
    }
    return folder;
}

// The reports of the writer behind the operations reach the windows' thread through this object alone, so
// that closing can deliver them without delivering anything else that waits in the queue.
QObject* writeReports = nullptr;

// A working file written behind the operations could not be written: the error box says so as the operation
// writing it would have, once no operation is under way (a box opened in the middle of one would run inside
// its repainting).
void reportWriteFailure(const std::string& message) {
    if (operationRunning()) {
        QTimer::singleShot(50, writeReports, [message] { reportWriteFailure(message); });
        return;
    }
    showErrorBox(message);
}

}  // namespace

void CreateForms() {
    Form1 = new TForm1;
    Form2 = new TForm2;
    Form3 = new TForm3;
    writeReports = new QObject;
    Store = new orv::WriteBehindStore(workingFolder, [reports = writeReports](const std::string& message) {
        QMetaObject::invokeMethod(
            reports, [message] { reportWriteFailure(message); }, Qt::QueuedConnection);
    });
    State = new orv::SharedState(Form1->mapListView(), Form1->baseFolderField(), Form1->htmlTextView(),
                                 Form1->pageFileNameField(), Form3->linkColorField(), Form3->vlinkColorField());
    // The windows know one another only through what they are handed here.
    TForm2* form2 = Form2;
    TForm3* form3 = Form3;
    TForm1* form1 = Form1;
    Form1->link({State, Store, &form3->paramsPort(), [form2] { form2->showAndActivate(); },
                 [form2, form3] {
                     form2->hide();
                     form3->hide();
                 }});
    Form2->link({State, Store, &form1->mainPort(), [form1] { return form1->selectedDrive(); },
                 [form1] { return form1->selectedMask(); }});
    Form3->link({State, &form1->mainPort()});
}

void DestroyForms() {
    delete State;
    State = nullptr;
    // Closing waits for the working files still being written, and shows what could not be written.
    if (Store) {
        Store->waitForWriting();
        QCoreApplication::sendPostedEvents(writeReports, QEvent::MetaCall);
    }
    delete Store;
    Store = nullptr;
    delete writeReports;
    writeReports = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    delete Form1;
    Form1 = nullptr;
}

int HandleCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-V") == 0) {
            orv::platform::useStartingConsole();
            orv::platform::writeText(stdout, "orvista " ORVISTA_VERSION "\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            orv::platform::useStartingConsole();
            orv::platform::writeText(stdout,
                                     "Usage: orvista [--help | --version]\n"
                                     "Opens the windows of Орвиста, which catalogue a folder and write its HTML map.\n"
                                     "\n"
                                     "  -V, --version   print the version and exit\n"
                                     "  -h, --help      show this text and exit\n"
                                     "\n"
                                     "Without a display use orvista-map, the same map from the command line\n"
                                     "(orvista-map --help).\n");
            return 0;
        }
    }
    // Anything else is a mistake the user should hear of, not windows opened as if nothing had been said;
    // only Qt's own options go on to Qt.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string problem;
        if (arg.size() < 2 || arg[0] != '-') {
            problem = "unexpected argument '" + arg + "'";
        } else {
            // Qt takes its options with one dash or two, and a few with "=value".
            const std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
            const std::string bare = name.substr(0, name.find('='));
            static const char* const takesValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                                     "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                                     "display", "geometry", "style", "stylesheet"};
            static const char* const switches[] = {"reverse", "widgetcount", "nograb", "dograb", "sync",
                                                   "testability", "qmljsdebugger"};
            const auto among = [](const std::string& word, const auto& names) {
                return std::find(std::begin(names), std::end(names), word) != std::end(names);
            };
            if (among(bare, takesValue)) {
                if (bare == name && ++i >= argc) problem = "option '" + arg + "' needs a value";
            } else if (!among(bare, switches)) {
                problem = "unknown option '" + arg + "'";
            }
        }
        if (!problem.empty()) {
            orv::platform::useStartingConsole();
            orv::platform::writeText(stderr, "orvista: " + problem + "\nTry 'orvista --help'.\n");
            return 2;
        }
    }
    return -1;
}

void SetUpApplication(QApplication& app) {
    // A name without the version: it is the window class the desktop groups the windows by. A display name
    // would be appended to every window caption on X11, so none is set.
    QApplication::setApplicationName(QStringLiteral("orvista"));
    QApplication::setApplicationVersion(QStringLiteral(ORVISTA_VERSION));
    QGuiApplication::setDesktopFileName(QString::fromUtf8(DesktopFileName));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/orvista-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    // Installed once per application; a Qt without the Russian file keeps its English texts.
    const QString translatorName = QStringLiteral("qtbase_ru");
    if (!app.findChild<QTranslator*>(translatorName, Qt::FindDirectChildrenOnly)) {
        auto* qtRussian = new QTranslator(&app);
        qtRussian->setObjectName(translatorName);
        if (qtRussian->load(translatorName, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qtRussian);
    }
}

int RunProgram(QApplication& app) {
    SetUpApplication(app);
    // Stopped from outside (a logout, kill, Ctrl+C in its terminal), the program ends as if its main window
    // were closed: its own working folder goes with it. Armed before that folder is made.
    std::unique_ptr<QSocketNotifier> stopRequests;
    if (const int requests = orv::platform::watchStopRequests(); requests >= 0) {
        stopRequests = std::make_unique<QSocketNotifier>(requests, QSocketNotifier::Read);
        QSocketNotifier* notifier = stopRequests.get();
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
            notifier->setEnabled(false);
            if (Form1)
                Form1->close();
            else
                QCoreApplication::quit();
        });
    }
    // The first window of the program on a working folder locks it; one started while it runs works in a
    // folder of its own under the temporary folder, removed when it closes, so the two never mix their lists.
    const std::string shared = orv::windowsWorkingFolder();
    std::unique_ptr<orv::FolderLock> lock;
    if (!shared.empty()) lock = std::make_unique<orv::FolderLock>(shared + "system/.lock");
    std::unique_ptr<orv::PrivateFolder> own;
    if (!lock || !lock->held()) {
        try {
            own = std::make_unique<orv::PrivateFolder>("orvista-");
            InstanceFolder = own->path();
        } catch (const orv::Error&) {
            // No folder of its own: the operations show their errors on the working folder when used.
        }
    }
    CreateForms();
    // Closing the main window ends the run even while the other two windows are shown.
    QObject::connect(Form1, &TForm1::closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    Form1->show();
    app.exec();
    DestroyForms();
    InstanceFolder.clear();
    return 0;
}

void leaveRemovedCurrentFolder() {
    std::error_code noCurrentDirectory;
    if (std::filesystem::current_path(noCurrentDirectory).empty() || noCurrentDirectory) {
        const std::string home = orv::platform::homeFolder();
        if (home.empty() || orv::platform::changeDirectory(home) != 0)
            orv::platform::changeDirectory(orv::platform::firstRoot());
    }
}

bool displayAvailable(int argc, char** argv) { return orv::platform::displayAvailable(argc, argv); }
