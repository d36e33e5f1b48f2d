// Not a test: how long opening a folder of very many subfolders takes in the main window's directory list
// (prints figures).
//
//   form1_bench_dirlist <wide folder> [runs] [subfolders]
//
// Makes <wide folder> with [subfolders] (100000 unless given) empty subfolders when it does not exist yet.
// Builds the windows with its parent as the current directory, shows "Шаг 1", puts the directory list's
// current row on the wide folder and presses Enter there, as the user opens a folder by keyboard. Timed
// apart: the browsing controls' reading (the model alone, no window), the whole key press (reading, the
// directory list and the file list refilled), and the paint after it; the three windows are built again for
// every run.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListWidget>
#include <QTabWidget>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lists/Browsing.h"
#include "ui/ErrorBox.h"
#include "ui/Forms.h"
#include "ui/Unit1.h"
#include "ui/Utf8Text.h"

namespace {

void makeWideFolder(const std::filesystem::path& folder, int subfolders) {
    std::printf("making %d subfolders in %s\n", subfolders, folder.c_str());
    std::filesystem::create_directories(folder);
    char name[32];
    for (int i = 0; i < subfolders; ++i) {
        std::snprintf(name, sizeof name, "папка %06d", i);
        std::filesystem::create_directory(folder / name);
    }
}

double seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

void openInWindow(const std::filesystem::path& wide) {
    std::filesystem::current_path(wide.parent_path());
    CreateForms();
    Form1->show();
    Form1->TabbedNotebook1->setCurrentIndex(0);
    QApplication::processEvents();
    QListWidget* list = Form1->DirectoryListBox1;
    const QString name = utf8ToQString(wide.filename().string());
    int row = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name) row = i;
    if (row < 0) {
        std::fprintf(stderr, "the directory list does not show %s\n", wide.c_str());
        std::exit(1);
    }
    list->setCurrentRow(row);
    list->setFocus();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    const double opened = seconds(timer);
    timer.restart();
    QApplication::processEvents();
    const double painted = seconds(timer);
    std::printf("  window: %d rows shown; Enter %.3f s, then painted in %.3f s: %.3f s in all\n", list->count(), opened,
                painted, opened + painted);
    DestroyForms();
}

void openAlone(const std::filesystem::path& wide) {
    std::filesystem::current_path(wide.parent_path());
    orv::MainBrowsing browsing;
    QElapsedTimer timer;
    timer.start();
    browsing.DirectoryListBox1.setDirectory(wide.string());
    std::printf("  model alone: %zu items, %.3f s\n", browsing.DirectoryListBox1.items().size(), seconds(timer));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: form1_bench_dirlist <wide folder> [runs] [subfolders]\n");
        return 2;
    }
    const std::filesystem::path given = std::filesystem::absolute(argv[1]);
    const int runs = argc > 2 ? std::stoi(argv[2]) : 3;
    if (!std::filesystem::exists(given)) makeWideFolder(given, argc > 3 ? std::stoi(argv[3]) : 100000);
    const std::filesystem::path wide = std::filesystem::canonical(given);
    const std::filesystem::path saved = std::filesystem::current_path();
    ErrorBoxHook = [](const std::string& message) { std::fprintf(stderr, "error: %s\n", message.c_str()); };
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d\n", run);
        openAlone(wide);
        openInWindow(wide);
    }
    std::filesystem::current_path(saved);
    return 0;
}
