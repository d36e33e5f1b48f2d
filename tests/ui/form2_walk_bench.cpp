// Not a test: how long "Раскрыть" takes in the full-tree window on a big tree (prints figures).
//
//   form2_bench_walk <tree folder> [runs] [program folder]
//
// The walk writes one file per folder into the program folder's system/; a program folder on a memory file
// system (/dev/shm/x/, with system/ in it) keeps the disk's write-back out of the figures.
//
// Builds the windows with the tree's parent as the current directory, selects the tree's folder in the
// folder tree without opening it and times Button2Click (the walk with the tree widget, the file list
// and the progress bar kept in step), then the same walk on the outline alone (no window), as the
// headless command runs it. The window's working lists are written behind the walk: the time until they
// are all on disk is printed apart. While the walk runs, the progress bar Gauge1 is watched: the longest
// time it goes without being painted (from the click to its first paint, between two paints, and from
// its last paint to the walk's end), and the longest it shows the same picture, is how long the window
// looked still.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "app/SharedState.h"
#include "app/WorkingStore.h"
#include "lists/Browsing.h"
#include "lists/TreeLists.h"
#include "ui/ErrorBox.h"
#include "ui/Forms.h"
#include "ui/Gauge.h"
#include "ui/Unit2.h"

namespace {

// Takes the moments the progress bar is painted, with the picture it paints (its percentage and where its
// bar ends).
class PaintWatch : public QObject {
public:
    PaintWatch(const QElapsedTimer& clock, const Gauge& gauge) : clock_(clock), gauge_(gauge) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            paints.push_back({clock_.nsecsElapsed(), gauge_.percentDone(), gauge_.filledSteps()});
        return false;
    }
    struct Paint {
        qint64 at;
        int percent;
        long long steps;
    };
    std::vector<Paint> paints;

private:
    const QElapsedTimer& clock_;
    const Gauge& gauge_;
};

double walkInWindow(const std::filesystem::path& tree) {
    std::filesystem::current_path(tree.parent_path());
    CreateForms();
    // Shown and active, as the user sees it: its activation has set the tree on the drive's root.
    Form2->showAndActivate();
    QElapsedTimer shown;
    shown.start();
    while (!Form2->isActiveWindow() && shown.elapsed() < 2000) QApplication::processEvents();
    orv::fsbrowse::DirectoryOutline& outline = Form2->browsing().DirectoryOutline1;
    outline.click(*outline.reveal(tree.string()));
    QElapsedTimer timer;
    PaintWatch watch(timer, *Form2->Gauge1);
    Form2->Gauge1->installEventFilter(&watch);
    timer.start();
    Form2->Button2Click();
    const qint64 ended = timer.nsecsElapsed();
    const double seconds = ended / 1e9;
    Form2->Gauge1->removeEventFilter(&watch);
    // Still: from the click to the first paint, between two paints, from the last paint to the walk's end;
    // unchanged: as long as the painted picture stayed the same.
    qint64 still = 0, previous = 0, unchanged = 0, changedAt = 0;
    int percent = Form2->Gauge1->percentDone();
    long long steps = Form2->Gauge1->filledSteps();
    std::size_t paints = 0;
    for (const PaintWatch::Paint& paint : watch.paints) {
        if (paint.at > ended) break;
        ++paints;
        still = std::max(still, paint.at - previous);
        previous = paint.at;
        if (paint.percent != percent || paint.steps != steps) {
            unchanged = std::max(unchanged, paint.at - changedAt);
            changedAt = paint.at;
            percent = paint.percent;
            steps = paint.steps;
        }
    }
    still = std::max(still, ended - previous);
    unchanged = std::max(unchanged, ended - changedAt);
    std::printf(
        "  window: %lld folders in %.3f s; Gauge1 painted %zu times, still at most %.0f ms, "
        "the same picture at most %.0f ms\n",
        static_cast<long long>(State->WalkCount), seconds, paints, still / 1e6, unchanged / 1e6);
    Store->waitForWriting();
    std::printf("  working lists on disk %.3f s after the click\n", timer.nsecsElapsed() / 1e9);
    DestroyForms();
    return seconds;
}

double walkAlone(const std::filesystem::path& tree) {
    std::filesystem::current_path(tree.parent_path());
    orv::StandaloneState standalone;
    orv::TreeBrowsing browsing;
    orv::RecordingTreeWindow window;
    orv::FolderStore store([] { return orv::ProgramFolder(); });
    browsing.DirectoryOutline1.click(*browsing.DirectoryOutline1.reveal(tree.string()));
    const auto start = std::chrono::steady_clock::now();
    orv::ExpandTree(standalone.state, store, browsing, window);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("  alone:  %lld folders in %.3f s\n", static_cast<long long>(standalone.state.WalkCount), seconds);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: form2_bench_walk <tree folder> [runs]\n");
        return 2;
    }
    const std::filesystem::path tree = std::filesystem::canonical(argv[1]);
    const int runs = argc > 2 ? std::stoi(argv[2]) : 3;
    if (argc > 3) orv::overrideProgramFolderForTests(std::filesystem::absolute(argv[3]).string() + "/");
    const std::filesystem::path saved = std::filesystem::current_path();
    ErrorBoxHook = [](const std::string& message) { std::fprintf(stderr, "error: %s\n", message.c_str()); };
    for (int run = 1; run <= runs; ++run) {
        std::printf("run %d\n", run);
        const double window = walkInWindow(tree);
        const double alone = walkAlone(tree);
        std::printf("  window / alone = %.2f\n", window / alone);
    }
    std::filesystem::current_path(saved);
    return 0;
}
