#include "fsbrowse/FolderPaths.h"

#include "app/Platform.h"

namespace orv::fsbrowse {

std::string absoluteFolder(const std::string& path) { return platform::absolutePath(path); }

std::string asRoot(const std::string& root) {
    std::string text = absoluteFolder(root);
    if (!platform::isSeparator(text.back())) text += platform::Separator;
    return text;
}

std::string childPath(const std::string& folder, const std::string& name) {
    return !folder.empty() && platform::isSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

}  // namespace orv::fsbrowse
