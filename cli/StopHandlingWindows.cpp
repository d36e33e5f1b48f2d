// Windows: Ctrl+C, Ctrl+Break and the console closing arrive as console control events, on a thread the
// system starts for them.

#include "cli/StopHandling.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "app/FileSystem.h"

namespace orv::cli {

namespace {

std::mutex lock;
std::string folderToRemove;
std::atomic<bool> stopping{false};
// Set under the lock once main is about to return: an event taken after it finds nothing to do.
bool ended = false;

BOOL WINAPI onControl(DWORD) {
    // Held while the files go, so that main does not return meanwhile.
    const std::lock_guard<std::mutex> guard(lock);
    if (ended) return FALSE;
    stopping = true;
    orv::removeUnfinishedReplacements();
    if (!folderToRemove.empty()) orv::removeTree(folderToRemove);
    // Not handled: the system goes on to end the process as the event would have.
    return FALSE;
}

}  // namespace

void prepareForStops() {}

void cleanUpOnStop(const std::string& workFolder) {
    {
        const std::lock_guard<std::mutex> guard(lock);
        folderToRemove = workFolder;
    }
    ::SetConsoleCtrlHandler(onControl, TRUE);
}

void awaitTheStopsEnd() {
    if (!stopping) return;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// No signal: a write into a pipe whose reader has gone fails, and the run reports it.
void endAsABrokenPipeWould() {}

void endStopHandling() {
    ::SetConsoleCtrlHandler(onControl, FALSE);
    // An event already being taken ends the process while it holds the lock.
    const std::lock_guard<std::mutex> guard(lock);
    ended = true;
}

}  // namespace orv::cli
