#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/Error.h"
#include "app/MemoryStore.h"
#include "app/Platform.h"
#include "app/WorkingStore.h"
#include "cli/MapCommand.h"
#include "cli/Options.h"
#include "cli/StopHandling.h"

namespace {

// One line of standard error, "orvista-map: " first. A control character (a line break in a file name)
// is shown as "?", so that each error stays on its own line for the scripts that read them. UTF-8 on every
// system: a Windows console is given it as wide characters.
void reportError(const std::string& text) {
    std::string line = "orvista-map: " + text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    line += '\n';
    orv::platform::writeText(stderr, line);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orv::cli;
    using orv::platform::writeText;
    Options options;
    try {
        // Arguments as UTF-8 on every system: on Windows a folder name outside the ANSI code page too.
        options = parseOptions(orv::platform::commandArguments(argc, argv));
    } catch (const UsageError& e) {
        reportError(e.what());
        writeText(stderr, std::string(TryHelpText) + "\n");
        return 2;
    }
    if (options.help) {
        writeText(stdout, usageText());
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", VersionText);
        return 0;
    }
    prepareForStops();
    // Whichever way main returns from here, the handling of stops ends first.
    struct StopHandlingEnd {
        ~StopHandlingEnd() { endStopHandling(); }
    } stopHandlingEnd;
    std::vector<FolderProblem> problems;
    try {
        // The working files of this run alone: any number of runs at once, by any user, never meet.
        const orv::PrivateFolder work("orvista-map-");
        cleanUpOnStop(work.path());
        // Its working lists stay in memory: nobody could read them after the run.
        orv::MemoryStore store;
        problems = runMapCommand(options, store, work.path());
    } catch (const CommandError& e) {
        // The working folder is gone by now: a broken pipe may end the run as it would have.
        awaitTheStopsEnd();
        endAsABrokenPipeWould();
        // The folder or file it concerns, then what failed there.
        reportError(e.path() + ": " + e.text());
        return 1;
    } catch (const std::exception& e) {
        awaitTheStopsEnd();
        endAsABrokenPipeWould();
        reportError(orv::messageBoxText(e.what()));
        return 1;
    }
    awaitTheStopsEnd();
    // The page is written; the folders it could not read are each one line, as find and tree give them.
    for (const FolderProblem& problem : problems) reportError(problem.path + ": " + problem.message);
    return problems.empty() ? 0 : 1;
}
