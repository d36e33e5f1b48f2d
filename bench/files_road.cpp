// orvista-map's road with the windows' working files in place of its lists in memory: the same options and
// the same page, the per-folder lists and the structure copy written to and read back from a working folder
// of this run, as the windows do. bench/window_bench.py runs it beside the window, so that the window's road
// is also measured against the same road with the same files.
//
//   bench_files_road [orvista-map's options] FOLDER
#include <cstdio>
#include <exception>

#include "app/Error.h"
#include "app/Platform.h"
#include "app/WorkingStore.h"
#include "cli/MapCommand.h"
#include "cli/Options.h"

int main(int argc, char** argv) {
    try {
        const orv::cli::Options options = orv::cli::parseOptions(orv::platform::commandArguments(argc, argv));
        const orv::PrivateFolder work("orvista-files-road-");
        orv::FolderStore store(work.path());
        orv::cli::runMapCommand(options, store, work.path());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_files_road: %s\n", e.what());
        return 1;
    }
    return 0;
}
