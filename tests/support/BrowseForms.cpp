/*
 * Gives the tests the platform layer's own separator, tree text and current directory, and changes
 * the test process itself or the disk where a test needs it.
 */
#include "support/BrowseForms.h"

#include <filesystem>
#include <stdexcept>

#include "app/Platform.h"
#include "support/SystemForms.h"

namespace orvtest {

std::string separator() { return std::string(1, orv::platform::Separator); }

std::string treeForm(const std::string& path) { return orv::platform::treeText(path); }

std::string rawForm(const std::string& driveRoot, const std::string& folder) {
    // `folder` must begin with `driveRoot`. For the root "/" and "/home", substr(1) leaves "home"
    // and treeForm gets "//home".
    return treeForm(driveRoot + separator() + folder.substr(driveRoot.size()));
}

std::string currentFolder() { return orv::platform::currentDirectory(); }

void enter(const std::string& path) { std::filesystem::current_path(fsPath(path)); }

bool makeLink(const std::string& target, const std::string& link) {
    if (makeSymbolicLink(target, link)) return true;
    if (!OnWindows) throw std::runtime_error("cannot make the symbolic link " + link);
    return false;
}

}  // namespace orvtest
