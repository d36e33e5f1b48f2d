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
        std::fprintf(stderr, "orvista-map: %s\n\n%s", e.what(), UsageText);
        return 2;
    }
    if (options.help) {
        std::fputs(UsageText, stdout);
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
    } catch (const std::exception& e) {
        awaitTheSignalsEnd();
        // The text the window's message box would show.
        std::fprintf(stderr, "%s\n", orv::messageBoxText(e.what()).c_str());
        return 1;
    }
    awaitTheSignalsEnd();
    return 0;
}
