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

}  // namespace

void trackUnfinishedReplacement(const std::string& name) {
    const std::lock_guard<std::mutex> guard(unfinishedLock);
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
}

}  // namespace orv
