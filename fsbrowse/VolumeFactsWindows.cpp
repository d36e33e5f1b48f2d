// Windows: the volume a folder lies on, as the system names it: its root (GetVolumePathNameW, a drive's root
// or a mounted folder), label, serial and file system (GetVolumeInformationW), size and the space free for
// this user (GetDiskFreeSpaceExW) and the kind of drive (GetDriveTypeW).

#include "fsbrowse/VolumeFacts.h"

#include <windows.h>

#include <cstdio>

#include "app/Platform.h"
#include "app/WideText.h"

namespace orv::fsbrowse {

namespace {

std::string withFinalSeparator(std::string path) {
    if (path.empty() || !platform::isSeparator(path.back())) path += '\\';
    return path;
}

const char* driveTypeName(UINT type) {
    switch (type) {
    case DRIVE_REMOVABLE: return "removable";
    case DRIVE_FIXED: return "fixed";
    case DRIVE_REMOTE: return "network";
    case DRIVE_CDROM: return "cdrom";
    case DRIVE_RAMDISK: return "ram";
    default: return "";
    }
}

}  // namespace

std::string labelOfDevice(const std::string&, const std::string&) { return {}; }

VolumeFacts volumeFactsOf(const std::string& folder) {
    VolumeFacts facts;
    const std::wstring path = platform::wide(withFinalSeparator(folder));
    wchar_t root[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(path.c_str(), root, MAX_PATH + 1)) return facts;
    facts.known = true;
    facts.mountPoint = platform::narrow(root);
    wchar_t label[MAX_PATH + 1] = {}, fileSystem[MAX_PATH + 1] = {};
    DWORD serial = 0, longestName = 0, flags = 0;
    if (::GetVolumeInformationW(root, label, MAX_PATH + 1, &serial, &longestName, &flags, fileSystem, MAX_PATH + 1)) {
        facts.label = platform::narrow(label);
        facts.type = platform::narrow(fileSystem);
        char text[16];
        std::snprintf(text, sizeof text, "%04lX-%04lX", static_cast<unsigned long>(serial >> 16),
                      static_cast<unsigned long>(serial & 0xFFFF));
        facts.serial = text;
    }
    ULARGE_INTEGER freeForUser{}, total{}, totalFree{};
    if (::GetDiskFreeSpaceExW(path.c_str(), &freeForUser, &total, &totalFree)) {
        facts.size = total.QuadPart;
        facts.free = freeForUser.QuadPart;
    }
    facts.driveType = driveTypeName(::GetDriveTypeW(root));
    facts.wholeVolume = platform::samePath(withFinalSeparator(folder), facts.mountPoint);
    return facts;
}

}  // namespace orv::fsbrowse
