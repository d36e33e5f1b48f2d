#pragma once

#include <string>

namespace orv::fsbrowse {

// A folder path made absolute against the current directory, "." and ".." taken by name, in the system's
// form (platform::absolutePath), without a final separator unless it is a root ("/", "C:\").
std::string absoluteFolder(const std::string& path);
// A root's text: `root` made absolute as by absoluteFolder, with a final separator.
std::string asRoot(const std::string& root);
// The path of `name` in `folder`: a "/" between the two unless the folder ends with a separator (a root).
// Always "/", which Windows takes as well: the command's page file and the listed catalogue's folders are
// joined here. The catalogue's walk joins with the system's own separator (its paths are the ones its
// failure notes show), and the read-ahead keeps a join of its own, for POSIX only, where the two agree.
std::string childPath(const std::string& folder, const std::string& name);

}  // namespace orv::fsbrowse
