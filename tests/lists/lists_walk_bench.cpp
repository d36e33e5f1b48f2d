// Times the tree walk and the structure lists over a generated tree and prints the figures.
//   bench_lists_walk [FOLDER [TOP MIDDLE LEAVES FILES]]
// FOLDER (default /tmp/orv-lists-bench) receives the tree once and is reused by later runs of the same
// shape; the default shape is 10 × 40 × 49 folders (20,010 with the middle levels) of 10 empty files each.
// The walk and the structure lists are timed with the windows' working files and with the lists in memory,
// as orvista-map keeps them; the warm-up is the first road's walk, so run it twice for steady figures.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Frame.h"
#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/MemoryStore.h"
#include "app/WorkingStore.h"
#include "lists/TreeLists.h"

namespace fs = std::filesystem;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void fillFolder(const fs::path& folder, int files) {
    fs::create_directories(folder);
    for (int f = 0; f < files; ++f) std::ofstream(folder / ("Снимок " + std::to_string(f) + ".jpg"));
}

long long generate(const fs::path& root, int top, int middle, int leaves, int files) {
    long long folders = 1;
    fillFolder(root, files);
    for (int t = 0; t < top; ++t) {
        const fs::path a = root / ("Раздел " + std::to_string(t));
        fillFolder(a, files);
        ++folders;
        for (int m = 0; m < middle; ++m) {
            const fs::path b = a / ("папка " + std::to_string(m));
            fillFolder(b, files);
            ++folders;
            for (int l = 0; l < leaves; ++l) {
                fillFolder(b / ("leaf " + std::to_string(l)), files);
                ++folders;
            }
        }
    }
    return folders;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/orv-lists-bench");
    const int top = argc > 5 ? std::atoi(argv[2]) : 10;
    const int middle = argc > 5 ? std::atoi(argv[3]) : 40;
    const int leaves = argc > 5 ? std::atoi(argv[4]) : 49;
    const int files = argc > 5 ? std::atoi(argv[5]) : 10;

    const std::string shape =
        std::to_string(top) + "x" + std::to_string(middle) + "x" + std::to_string(leaves) + "x" + std::to_string(files);
    const fs::path tree = folder / ("tree " + shape);
    const fs::path prog = folder / "prog";
    if (!fs::exists(folder / ("ready " + shape))) {
        fs::remove_all(tree);
        const auto start = std::chrono::steady_clock::now();
        const long long made = generate(tree, top, middle, leaves, files);
        std::ofstream(folder / ("ready " + shape));
        std::printf("generated %lld folders, %lld files in %.2f s\n", made, made * files, secondsSince(start));
    }
    fs::create_directories(prog / "system");
    orv::overrideProgramFolderForTests(prog.string() + "/");

    // The same road twice: with the windows' working files, and with the lists kept in memory as orvista-map
    // keeps them. The difference is what the files alone cost the windows' road, whatever the windows do.
    struct Road {
        const char* name;
        double walk = 0, folderStructure = 0, fullStructure = 0;
        std::size_t folders = 0, lines = 0;
    };
    Road roads[] = {{"working files"}, {"memory"}};
    for (Road& road : roads) {
        orv::FolderStore files(prog.string() + "/");
        orv::MemoryStore memory;
        orv::WorkingStore& store = &road == &roads[0] ? static_cast<orv::WorkingStore&>(files) : memory;

        fs::current_path(tree);
        orv::StandaloneState standalone;
        orv::SharedState& state = standalone.state;
        orv::RecordingTreeWindow treeWindow;
        orv::RecordingMainWindow mainWindow;
        orv::TreeBrowsing browsing;

        auto start = std::chrono::steady_clock::now();
        orv::ExpandTree(state, store, browsing, treeWindow);
        road.walk = secondsSince(start);

        start = std::chrono::steady_clock::now();
        orv::MakeFolderStructure(state, store, treeWindow, mainWindow);
        road.folderStructure = secondsSince(start);

        start = std::chrono::steady_clock::now();
        orv::MakeFullStructure(state, store, treeWindow, mainWindow);
        road.fullStructure = secondsSince(start);
        road.folders = state.WalkCount;
        road.lines = state.MapList.lineCount();
    }

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("folders visited  %zu\n", roads[0].folders);
    std::printf("full list lines  %zu\n", roads[0].lines);
    std::printf("%-16s %14s %14s %10s\n", "", roads[0].name, roads[1].name, "files cost");
    const auto row = [&](const char* what, double Road::*figure) {
        std::printf("%-16s %12.3f s %12.3f s %8.3f s\n", what, roads[0].*figure, roads[1].*figure,
                    roads[0].*figure - roads[1].*figure);
    };
    row("ExpandTree", &Road::walk);
    row("folder structure", &Road::folderStructure);
    row("full structure", &Road::fullStructure);
    std::printf("peak memory      %8.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
