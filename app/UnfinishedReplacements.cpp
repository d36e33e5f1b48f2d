#include "app/UnfinishedReplacements.h"

#include <mutex>
#include <set>

#include "app/FileSystem.h"

namespace orv {

namespace {

std::mutex unfinishedLock;
std::set<std::string>& unfinished() {
    static std::set<std::string> names;
    return names;
}
// Set once a stop has removed the files: the run goes on until the stop ends the process, and a new file
// it makes by then (the page, begun after the walk) is removed as soon as it is tracked, since nothing else
// would remove it.
bool stopped = false;

}  // namespace

void trackUnfinishedReplacement(const std::string& name) {
    const std::lock_guard<std::mutex> guard(unfinishedLock);
    if (stopped)
        removeUnfinishedFile(name);
    else
        unfinished().insert(name);
}

void untrackUnfinishedReplacement(const std::string& name) {
    const std::lock_guard<std::mutex> guard(unfinishedLock);
    unfinished().erase(name);
}

void removeUnfinishedReplacements() noexcept {
    const std::lock_guard<std::mutex> guard(unfinishedLock);
    for (const std::string& name : unfinished()) removeUnfinishedFile(name);
    unfinished().clear();
    stopped = true;
}

}  // namespace orv
