#include "fsbrowse/Place.h"

#include <algorithm>

#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/Volumes.h"

namespace orv::fsbrowse {

Place placeOf(const std::string& path, const std::string& extraRoot) {
    std::vector<std::string> roots = volumeRoots();
    if (!extraRoot.empty() && std::find(roots.begin(), roots.end(), extraRoot) == roots.end())
        roots.push_back(extraRoot);
    Place place;
    place.folder = absoluteFolder(path);
    place.drive = driveAmong(roots, place.folder);
    if (place.folder + "/" == place.drive) place.folder = place.drive;
    return place;
}

}  // namespace orv::fsbrowse
