#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv::fsbrowse {

// The drive box: the volume roots and the selected one.
class DriveComboBox {
public:
    // Takes the current directory's drive.
    DriveComboBox();

    const std::vector<std::string>& drives() const { return drives_; }
    const std::string& drive() const { return drive_; }
    // Selecting another drive fires onChange; the same drive does nothing. The root need not be listed
    // (it is added to the list).
    void setDrive(const std::string& root);
    // Re-read the volume roots (the selection stays).
    void refresh();

    std::function<void()> onChange;

private:
    static std::vector<std::string> shownRoots();
    bool listed(const std::string& root) const;

    std::vector<std::string> drives_;
    std::string drive_;
};

}  // namespace orv::fsbrowse
