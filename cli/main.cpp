#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/MemoryStore.h"
#include "app/WorkingStore.h"
#include "cli/MapCommand.h"
#include "cli/Options.h"

namespace {

// One line of standard error, "orvista-map: " first. A control character (a line break in a file name)
// is shown as "?", so that each error stays on its own line for the scripts that read them.
void reportError(const std::string& text) {
    std::string line = "orvista-map: " + text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    line += '\n';
    std::fputs(line.c_str(), stderr);
}

// Set once a signal has been taken: whatever the run does after that (an error from a file just removed),
// it leaves the ending to the signal.
std::atomic<bool> stopping{false};

void awaitTheSignalsEnd() {
    if (!stopping) return;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// SIGINT, SIGTERM and SIGHUP are taken by one thread of their own, which removes the run's working files
// and then lets the signal end the process as it would have: a script that stops a run finds nothing of it
// left behind.
void cleanUpOnSignals(const sigset_t& signals, const std::string& workFolder) {
    std::thread([signals, workFolder] {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) return;
        stopping = true;
        orv::removeUnfinishedReplacements();
        orv::removeTree(workFolder);
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        std::raise(signal);
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orv::cli;
    Options options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        reportError(e.what());
        std::fprintf(stderr, "%s\n", TryHelpText);
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s\n", VersionText);
        return 0;
    }
    // Blocked before any thread exists, so that every thread inherits the mask and only the waiting one
    // takes these signals.
    sigset_t signals;
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        // The working files of this run alone: any number of runs at once, by any user, never meet.
        const orv::PrivateFolder work("orvista-map-");
        cleanUpOnSignals(signals, work.path());
        // Its working lists stay in memory: nobody could read them after the run.
        orv::MemoryStore store;
        runMapCommand(options, store, work.path());
    } catch (const CommandError& e) {
        awaitTheSignalsEnd();
        // The text the window's message box would show, after the folder or file it concerns.
        reportError(e.path() + ": " + orv::messageBoxText(e.what()));
        return 1;
    } catch (const std::exception& e) {
        awaitTheSignalsEnd();
        reportError(orv::messageBoxText(e.what()));
        return 1;
    }
    awaitTheSignalsEnd();
    return 0;
}
