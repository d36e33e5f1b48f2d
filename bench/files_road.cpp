// orvista-map's road with the windows' working files in place of its lists in memory: the same options and
// the same page, the per-folder lists and the structure copy written to and read back from a working folder
// that stays from run to run, as the windows' does: a later run overwrites the lists of the one before, as a
// second walk in the windows does. bench/window_bench.py runs it beside the window, so that the window's road
// is also measured against the same road with the same files.
//
//   bench_files_road [orvista-map's options] FOLDER
//
// The working folder is $ORVISTA_FILES_ROAD_DIR, or /tmp/orvista-files-road/; it is made when missing.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "app/Error.h"
#include "app/Platform.h"
#include "app/WorkingStore.h"
#include "cli/MapCommand.h"
#include "cli/Options.h"

int main(int argc, char** argv) {
    try {
        const orv::cli::Options options = orv::cli::parseOptions(orv::platform::commandArguments(argc, argv));
        const char* dir = std::getenv("ORVISTA_FILES_ROAD_DIR");
        std::string work = dir && *dir ? dir : "/tmp/orvista-files-road";
        if (work.back() != '/') work += '/';
        std::filesystem::create_directories(work + "system");
        orv::FolderStore store(work);
        orv::cli::runMapCommand(options, store, work);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_files_road: %s\n", e.what());
        return 1;
    }
    return 0;
}
