#pragma once

#include <string>

namespace orv::fsbrowse {

// A folder path made absolute against the current directory, "." and ".." taken by name, without a final
// "/" unless it is "/" itself.
std::string absoluteFolder(const std::string& path);
// A root's text: `root` made absolute as by absoluteFolder, with a final "/".
std::string asRoot(const std::string& root);

}  // namespace orv::fsbrowse
