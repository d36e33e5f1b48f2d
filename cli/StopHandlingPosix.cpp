// POSIX: SIGINT, SIGTERM and SIGHUP are blocked in every thread and taken by one thread of their own.

#include "cli/StopHandling.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "app/FileSystem.h"

namespace orv::cli {

namespace {

sigset_t stopSignals;

// Set once a signal has been taken: whatever the run does after that (an error from a file just removed),
// it leaves the ending to the signal.
std::atomic<bool> stopping{false};

}  // namespace

void prepareForStops() {
    // Blocked before any thread exists, so that every thread inherits the mask and only the waiting one
    // takes these signals.
    sigemptyset(&stopSignals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, s);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
}

// The waiting thread removes the run's working files and then lets the signal end the process as it would
// have: a script that stops a run finds nothing of it left behind.
void cleanUpOnStop(const std::string& workFolder) {
    const sigset_t signals = stopSignals;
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

void awaitTheStopsEnd() {
    if (!stopping) return;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace orv::cli
