// Linux: the volume a folder lies on, as `findmnt -T` and `df` find it: the mount whose mount point is the
// longest one that holds the folder's real path (the last such in the mount table, as a later mount hides
// an earlier one there), its size and free space by statvfs, its label from udev's /dev/disk/by-label.

#include "fsbrowse/VolumeFacts.h"

#include <dirent.h>
#include <sys/statvfs.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "fsbrowse/MountInfoPosix.h"

namespace orv::fsbrowse {

namespace {

std::string realPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : path;
}

bool holds(const std::string& mountPoint, const std::string& path) {
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// udev writes each byte of a label outside its safe set as "\xHH".
std::string unescapeLabel(const std::string& text) {
    const auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && hex(text[i + 2]) >= 0 &&
            hex(text[i + 3]) >= 0) {
            out += static_cast<char>(hex(text[i + 2]) * 16 + hex(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string labelOfDevice(const std::string& byLabelFolder, const std::string& device) {
    if (device.empty() || device[0] != '/') return {};
    const std::string node = realPath(device);
    struct Closer {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, Closer> folder(::opendir(byLabelFolder.c_str()));
    if (!folder) return {};
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (realPath(byLabelFolder + "/" + name) == node) return unescapeLabel(name);
    }
    return {};
}

VolumeFacts volumeFactsOf(const std::string& folder) {
    VolumeFacts facts;
    const std::string path = realPath(folder);
    std::ifstream in("/proc/self/mountinfo");
    std::string line, source;
    bool rootOfItsFileSystem = false;
    while (std::getline(in, line)) {
        // Fields: mount id, parent id, major:minor, root, mount point, options, optional fields, "-", file
        // system type, source, super options.
        std::istringstream fields(line);
        std::string id, parent, devno, root, mountPoint, field;
        if (!(fields >> id >> parent >> devno >> root >> mountPoint)) continue;
        mountPoint = unescapeMountPath(mountPoint);
        if (!holds(mountPoint, path) || mountPoint.size() < facts.mountPoint.size()) continue;
        std::string type, from;
        while (fields >> field && field != "-") {
        }
        if (!(fields >> type >> from)) continue;
        facts.known = true;
        facts.mountPoint = mountPoint;
        facts.type = unescapeMountPath(type);
        source = unescapeMountPath(from);
        // A bind mount of a folder inside a file system shows that folder, not the whole disk.
        rootOfItsFileSystem = root == "/";
    }
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) == 0) {
        facts.known = true;
        facts.size = static_cast<std::uint64_t>(space.f_blocks) * space.f_frsize;
        facts.free = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    }
    if (!facts.mountPoint.empty()) {
        facts.wholeVolume = rootOfItsFileSystem && path == facts.mountPoint;
        facts.label = labelOfDevice("/dev/disk/by-label", source);
    }
    return facts;
}

}  // namespace orv::fsbrowse
