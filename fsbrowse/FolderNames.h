#pragma once

// What every system's reading of a folder holds, and the one call through which the reads both systems share
// (FolderReading.cpp) reach it; FolderReadingPosix.cpp and FolderReadingWindows.cpp each make the reading.

#include <memory>
#include <string>
#include <vector>

#include "app/Error.h"

namespace orv::fsbrowse {

// The visible entries of one reading of a folder, folders and files apart, each in nameLess order. `error`
// is the system's code for a folder that could not be read at all.
struct FolderNames {
    int error = 0;
    std::vector<std::string> folders;
    std::vector<std::string> files;
};

// The error of entering or reading `folder` with the system's code `err`: ioError's message, the folder beside.
inline FolderError folderError(const std::string& folder, int err) { return FolderError(folder, ioError(err), err); }

// The folder's reading: inside a SharedFolderReads scope the one already made for that folder, if any.
std::shared_ptr<const FolderNames> folderNamesOf(const std::string& folder);

}  // namespace orv::fsbrowse
