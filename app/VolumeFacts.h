#pragma once

// What the system knows of the volume a folder lies on (fsbrowse/VolumeFacts.h asks the system; the catalogue
// page keeps it for each catalogued folder).

#include <cstdint>
#include <string>

namespace orv {

struct VolumeFacts {
    bool known = false;        // false: the system told nothing (the rest is empty)
    std::string label;         // the file system's label, "" where it has none
    std::string type;          // "ext4", "NTFS", "tmpfs"...
    std::string mountPoint;    // the mount point ("/media/usb") or the drive's root ("D:\")
    std::string serial;        // Windows: the volume serial as "1234-ABCD"; "" elsewhere
    std::string driveType;     // Windows: "fixed", "removable", "network", "cdrom", "ram"; "" elsewhere
    std::uint64_t size = 0;    // bytes
    std::uint64_t free = 0;    // bytes free for the user (df's "Avail")
    bool wholeVolume = false;  // the folder is the volume's own root: the whole disk
};

}  // namespace orv
