#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/Error.h"
#include "app/Platform.h"
#include "app/WorkingStore.h"
#include "cli/MapCommand.h"
#include "cli/Options.h"
#include "cli/StopHandling.h"

int main(int argc, char** argv) {
    using namespace orv::cli;
    using orv::platform::writeText;
    Options options;
    try {
        // Arguments as UTF-8 on every system: on Windows a folder name outside the ANSI code page too.
        options = parseOptions(orv::platform::commandArguments(argc, argv));
    } catch (const UsageError& e) {
        writeText(stderr, std::string("orvista-map: ") + e.what() + "\n\n" + UsageText);
        return 2;
    }
    if (options.help) {
        writeText(stdout, UsageText);
        return 0;
    }
    prepareForStops();
    try {
        // The working files of this run alone: any number of runs at once, by any user, never meet.
        const orv::PrivateFolder work("orvista-map-");
        cleanUpOnStop(work.path());
        orv::FolderStore store(work.path());
        runMapCommand(options, store, work.path());
    } catch (const std::exception& e) {
        awaitTheStopsEnd();
        // The text the window's message box would show.
        writeText(stderr, orv::messageBoxText(e.what()) + "\n");
        return 1;
    }
    awaitTheStopsEnd();
    return 0;
}
