// POSIX: SIGINT, SIGTERM and SIGHUP are blocked in every thread and taken by one thread of their own; SIGPIPE
// is blocked too, so that a broken pipe shows as a failed write in the thread that wrote.

#include "cli/StopHandling.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// The thread that waits for a stop, and what it removes. A plain POSIX thread: a std::thread left in a
// static would end the program if it were still joinable when the statics go.
pthread_t waiter;
bool waiting = false;
// Set by endStopHandling before it wakes the thread with one of the signals it waits for.
std::atomic<bool> ending{false};
struct Work {
    sigset_t signals;
    std::string folder;
};

void* waitForAStop(void* argument) {
    Work* work = static_cast<Work*>(argument);
    for (;;) {
        siginfo_t info{};
        const int signal = ::sigwaitinfo(&work->signals, &info);
        if (signal < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // endStopHandling's call to leave, sent by this process (a signal from anyone else is a stop).
        if (ending && info.si_pid == ::getpid()) break;
        // The thread removes the run's working files and then lets the signal end the process as it would
        // have: a script that stops a run finds nothing of it left behind.
        stopping = true;
        orv::removeUnfinishedReplacements();
        orv::removeTree(work->folder);
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        std::raise(signal);
    }
    delete work;
    return nullptr;
}

}  // namespace

void prepareForStops() {
    // Blocked before any thread exists, so that every thread inherits the mask and only the waiting one
    // takes these signals.
    sigemptyset(&stopSignals);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopSignals, s);
    sigset_t blocked = stopSignals;
    sigaddset(&blocked, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

void cleanUpOnStop(const std::string& workFolder) {
    if (waiting) return;
    Work* work = new Work{stopSignals, workFolder};
    if (::pthread_create(&waiter, nullptr, waitForAStop, work) != 0) {
        delete work;
        return;
    }
    waiting = true;
}

void awaitTheStopsEnd() {
    if (!stopping) return;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

void endAsABrokenPipeWould() {
    // A SIGPIPE blocked while it was raised waits in the thread that wrote: this one, which wrote the page.
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) != 0 || sigismember(&pending, SIGPIPE) != 1) return;
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGPIPE);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // A process that ignores SIGPIPE goes on to report the failed write.
}

void endStopHandling() {
    if (!waiting) return;
    waiting = false;
    ending = true;
    // Any of the signals it waits for, sent to it alone, tells it to leave; a stop it is taking ends the
    // process meanwhile.
    if (::pthread_kill(waiter, SIGTERM) == 0) ::pthread_join(waiter, nullptr);
}

}  // namespace orv::cli
