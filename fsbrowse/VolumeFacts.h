#pragma once

// What the system knows of the volume a folder lies on, for a catalogue kept while the disk sits on a shelf:
// each system its own way (VolumeFactsPosix.cpp: statvfs and the mount table; VolumeFactsWindows.cpp:
// GetVolumeInformationW, GetDiskFreeSpaceExW, GetDriveTypeW; the build picks one).

#include <string>

#include "app/VolumeFacts.h"

namespace orv::fsbrowse {

using orv::VolumeFacts;

// The facts of the volume `folder` (absolute) lies on. Nothing known when the system cannot say.
VolumeFacts volumeFactsOf(const std::string& folder);

// Linux: the label of `device` among the links of `byLabelFolder` (as /dev/disk/by-label, where udev
// writes a blank and other bytes of a label as "\x20"): the link that leads to the same device node.
std::string labelOfDevice(const std::string& byLabelFolder, const std::string& device);

}  // namespace orv::fsbrowse
