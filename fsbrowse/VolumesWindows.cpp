// Windows: the drives the system lists (GetLogicalDriveStringsW), each root "C:\"; the drive of a path is
// its own root, a drive letter or a network share.

#include "fsbrowse/Volumes.h"

#include <windows.h>

#include "app/Platform.h"
#include "app/WideText.h"

namespace orv::fsbrowse {

namespace {

// The length of a path's root: 3 for "C:\", that of "\\server\share\" for a network path, 0 for none.
std::size_t rootLength(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && platform::isSeparator(path[2]) ? 3 : 2;
    if (path.size() >= 2 && platform::isSeparator(path[0]) && platform::isSeparator(path[1])) {
        std::size_t separators = 0;
        for (std::size_t i = 2; i < path.size(); ++i)
            if (platform::isSeparator(path[i]) && ++separators == 2) return i + 1;
        return path.size();
    }
    return 0;
}

}  // namespace

std::vector<std::string> volumeRoots() {
    std::vector<std::string> roots;
    std::wstring buffer(256, L'\0');
    DWORD n = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n > buffer.size()) {
        buffer.assign(n + 1, L'\0');
        n = ::GetLogicalDriveStringsW(static_cast<DWORD>(buffer.size()), buffer.data());
    }
    for (std::size_t start = 0; start < n;) {
        const std::size_t end = buffer.find(L'\0', start);
        if (end == start || end == std::wstring::npos) break;
        roots.push_back(platform::narrow(std::wstring_view(buffer).substr(start, end - start)));
        start = end + 1;
    }
    return roots;
}

// The list of roots does not decide: every absolute path names its own drive, in its own letter case.
std::string driveAmong(const std::vector<std::string>&, const std::string& absolutePath) {
    std::string root = absolutePath.substr(0, rootLength(absolutePath));
    if (root.size() == 2 || (!root.empty() && !platform::isSeparator(root.back()))) root += '\\';
    return root.empty() ? platform::firstRoot() : root;
}

std::string driveOf(const std::string& absolutePath) { return driveAmong({}, absolutePath); }

std::string driveOf(const std::string& absolutePath, const std::string&) { return driveAmong({}, absolutePath); }

}  // namespace orv::fsbrowse
