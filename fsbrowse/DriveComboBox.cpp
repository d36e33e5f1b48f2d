#include "fsbrowse/DriveComboBox.h"

#include <algorithm>
#include <filesystem>

#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/Place.h"
#include "fsbrowse/Volumes.h"

namespace orv::fsbrowse {

DriveComboBox::DriveComboBox() {
    drives_ = volumeRoots();
    drive_ = driveAmong(drives_, placeOf(std::filesystem::current_path().string(), "").folder);
}

void DriveComboBox::setDrive(const std::string& root) {
    const std::string rootText = asRoot(root);
    if (rootText == drive_) return;
    if (std::find(drives_.begin(), drives_.end(), rootText) == drives_.end()) drives_.push_back(rootText);
    drive_ = rootText;
    if (onChange) onChange();
}

void DriveComboBox::refresh() {
    drives_ = volumeRoots();
    if (std::find(drives_.begin(), drives_.end(), drive_) == drives_.end()) drives_.push_back(drive_);
}

}  // namespace orv::fsbrowse
