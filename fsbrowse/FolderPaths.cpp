#include "fsbrowse/FolderPaths.h"

#include "app/Platform.h"
#include "fsbrowse/FolderReading.h"

namespace orv::fsbrowse {

std::string absoluteFolder(const std::string& path) {
    // A relative path is taken against the folder a walk entered last.
    if (path.empty() || !platform::isSeparator(path.front())) settleCurrentDirectory();
    return platform::absolutePath(path);
}

std::string asRoot(const std::string& root) {
    std::string text = absoluteFolder(root);
    if (!platform::isSeparator(text.back())) text += platform::Separator;
    return text;
}

std::string childPath(const std::string& folder, const std::string& name) {
    return !folder.empty() && platform::isSeparator(folder.back()) ? folder + name : folder + "/" + name;
}

}  // namespace orv::fsbrowse
