// Linux: the volume roots are "/" and the mount points of user volumes, read from the mount table.

#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Volumes.h"
#include "fsbrowse/MountInfoPosix.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

namespace orv::fsbrowse {

std::string unescapeMountPath(const std::string& text) {
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(text[i + 1]) && octal(text[i + 2]) && octal(text[i + 3])) {
            out += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

bool isUserVolume(const std::string& mountPoint) {
    for (const char* base : {"/media", "/run/media", "/mnt"}) {
        std::string b = base;
        if (mountPoint == b || mountPoint.compare(0, b.size() + 1, b + "/") == 0) return true;
    }
    return false;
}

std::vector<std::string> readVolumeRoots() {
    std::vector<std::string> roots{"/"};
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // Fields: mount id, parent id, major:minor, root, mount point, ...
        std::istringstream fields(line);
        std::string id, parent, devno, root, mountPoint;
        if (!(fields >> id >> parent >> devno >> root >> mountPoint)) continue;
        mountPoint = unescapeMountPath(mountPoint);
        if (!isUserVolume(mountPoint)) continue;
        std::string rootText = mountPoint + "/";
        if (std::find(roots.begin(), roots.end(), rootText) == roots.end()) roots.push_back(rootText);
    }
    return roots;
}

bool rootContains(const std::string& root, const std::string& absolutePath) {
    if (absolutePath.compare(0, root.size(), root) == 0) return true;
    return absolutePath.size() + 1 == root.size() && root.compare(0, absolutePath.size(), absolutePath) == 0;
}

// The roots as the mount table has them now; the caller holds rootsLock().
// The controls ask on every change of folder, a walk once per folder: the table is read again only when the
// kernel reports a mount or unmount, by a priority event on an open mountinfo.
std::mutex& rootsLock() {
    static std::mutex lock;
    return lock;
}

const std::vector<std::string>& currentRoots() {
    static int watch = -1;
    static std::vector<std::string> roots;
    // Inside a walk the table is not asked again: once per SharedFolderReads scope.
    static unsigned long long readInScope = 0;
    const unsigned long long scope = sharedReadsGeneration();
    if (scope != 0 && scope == readInScope && watch >= 0) return roots;
    readInScope = scope;
    bool stale = watch < 0;
    if (watch < 0) watch = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (watch >= 0 && !stale) {
        pollfd p{watch, POLLPRI, 0};
        stale = ::poll(&p, 1, 0) != 0;
    }
    if (stale || watch < 0) roots = readVolumeRoots();
    return roots;
}

}  // namespace

std::vector<std::string> volumeRoots() {
    std::lock_guard<std::mutex> guard(rootsLock());
    return currentRoots();
}

std::string driveAmong(const std::vector<std::string>& roots, const std::string& absolutePath) {
    std::string best = "/";
    for (const std::string& root : roots)
        if (root.size() > best.size() && rootContains(root, absolutePath)) best = root;
    return best;
}

std::string driveOf(const std::string& absolutePath) {
    std::lock_guard<std::mutex> guard(rootsLock());
    return driveAmong(currentRoots(), absolutePath);
}

std::string driveOf(const std::string& absolutePath, const std::string& extraRoot) {
    std::lock_guard<std::mutex> guard(rootsLock());
    std::string drive = driveAmong(currentRoots(), absolutePath);
    // As if it were listed last: it wins only by being longer.
    if (extraRoot.size() > drive.size() && rootContains(extraRoot, absolutePath)) drive = extraRoot;
    return drive;
}

}  // namespace orv::fsbrowse
