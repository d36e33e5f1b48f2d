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

BOOL WINAPI onControl(DWORD) {
    stopping = true;
    std::string folder;
    {
        const std::lock_guard<std::mutex> guard(lock);
        folder = folderToRemove;
    }
    orv::removeUnfinishedReplacements();
    if (!folder.empty()) orv::removeTree(folder);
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

}  // namespace orv::cli
