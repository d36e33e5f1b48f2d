/*
 * Resolves a path to an absolute folder and the root that holds it, and reads the current
 * directory, throwing when that is empty.
 */
#include "fsbrowse/Place.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/Frame.h"
#include "app/Platform.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Names.h"
#include "fsbrowse/Volumes.h"

namespace orv::fsbrowse {

Place placeOf(const std::string& path, const std::string& extraRoot) {
    Place place;
    place.folder = absoluteFolder(path);
    place.drive = driveOf(place.folder, extraRoot);
    // With drive "/media/usb/", folder "/media/usb" becomes "/media/usb/", while "/media/usb/a"
    // stays as it is.
    if (platform::samePath(place.folder + platform::Separator, place.drive)) place.folder = place.drive;
    return place;
}

std::string currentFolder() {
    // Must precede the read, which could otherwise miss a folder change still waiting.
    settleCurrentDirectory();
    std::string folder = currentDirectory();
    if (folder.empty())
        throw std::filesystem::filesystem_error("The current directory is gone",
                                                std::make_error_code(std::errc::no_such_file_or_directory));
    return folder;
}

}  // namespace orv::fsbrowse
