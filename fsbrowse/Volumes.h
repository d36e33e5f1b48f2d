#pragma once

#include <string>
#include <vector>

namespace orv::fsbrowse {

// Volume roots, each ending with "/": "/" first, then the mount points of user volumes under /media,
// /run/media and /mnt, in mount order.
std::vector<std::string> volumeRoots();
// The drive of an absolute path: the longest listed root that contains it ("/" at least).
std::string driveOf(const std::string& absolutePath);
// The same with `extraRoot` counted as a root besides the listed ones ("" for none), without copying the list.
std::string driveOf(const std::string& absolutePath, const std::string& extraRoot);

// The drive among `roots` that contains an absolute path: the longest root that is a prefix of it at a
// path-component boundary ("/media/usb" lies on "/media/usb/"), "/" at least.
std::string driveAmong(const std::vector<std::string>& roots, const std::string& absolutePath);

}  // namespace orv::fsbrowse
