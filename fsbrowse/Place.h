#pragma once

#include <string>

namespace orv::fsbrowse {

// Where a folder path lies, as the browsing controls compare folders: `folder` is absolute with "." and
// ".." taken by name and no final "/", except a root, which keeps its root text ("/", "/media/usb/");
// `drive` is the root that contains it.
struct Place {
    std::string folder;
    std::string drive;
};

// `extraRoot` (a control's own drive, which need not be a listed volume) counts as a root besides the
// volume roots; empty for none.
Place placeOf(const std::string& path, const std::string& extraRoot);

// The current directory the controls are built on. Throws std::filesystem::filesystem_error when it is
// gone: a control cannot be built on a folder that no longer exists.
std::string currentFolder();

}  // namespace orv::fsbrowse
