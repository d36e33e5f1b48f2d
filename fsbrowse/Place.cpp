#include "fsbrowse/Place.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/Frame.h"
#include "app/Platform.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/Names.h"
#include "fsbrowse/Volumes.h"

namespace orv::fsbrowse {

Place placeOf(const std::string& path, const std::string& extraRoot) {
    std::vector<std::string> roots = volumeRoots();
    if (!extraRoot.empty() && std::find(roots.begin(), roots.end(), extraRoot) == roots.end())
        roots.push_back(extraRoot);
    Place place;
    place.folder = absoluteFolder(path);
    place.drive = driveAmong(roots, place.folder);
    if (platform::samePath(place.folder + platform::Separator, place.drive)) place.folder = place.drive;
    return place;
}

std::string currentFolder() {
    std::string folder = currentDirectory();
    if (folder.empty())
        throw std::filesystem::filesystem_error("The current directory is gone",
                                                std::make_error_code(std::errc::no_such_file_or_directory));
    return folder;
}

}  // namespace orv::fsbrowse
