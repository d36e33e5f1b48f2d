#include "fsbrowse/DriveComboBox.h"

#include <algorithm>

#include "app/Platform.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/Names.h"
#include "fsbrowse/Place.h"
#include "fsbrowse/Volumes.h"

namespace orv::fsbrowse {

DriveComboBox::DriveComboBox() {
    drives_ = shownRoots();
    drive_ = platform::treeText(driveAmong(drives_, placeOf(currentFolder(), "").folder));
    // A drive the system's list leaves out (one made after it was read, as Wine does for a drive added while
    // it runs) is still the one the program is on: the box shows it, as it does after a refresh.
    if (!listed(drive_)) drives_.push_back(drive_);
}

void DriveComboBox::setDrive(const std::string& root) {
    const std::string rootText = platform::treeText(asRoot(root));
    if (platform::samePath(rootText, drive_)) return;
    if (!listed(rootText)) drives_.push_back(rootText);
    drive_ = rootText;
    if (onChange) onChange();
}

// The drive box shows drive letters in lowercase on Windows.
std::vector<std::string> DriveComboBox::shownRoots() {
    std::vector<std::string> roots = volumeRoots();
    for (std::string& root : roots) root = platform::treeText(root);
    return roots;
}

bool DriveComboBox::listed(const std::string& root) const {
    return std::any_of(drives_.begin(), drives_.end(),
                       [&root](const std::string& d) { return platform::samePath(d, root); });
}

void DriveComboBox::refresh() {
    drives_ = shownRoots();
    if (!listed(drive_)) drives_.push_back(drive_);
}

}  // namespace orv::fsbrowse
