#include "support/SystemForms.h"

#include <clocale>
#include <cwctype>

#include "app/Platform.h"

namespace fs = std::filesystem;

namespace orvtest {

bool onWindows() { return false; }
std::string separator() { return "/"; }
std::string native(const std::string& relative) { return relative; }
std::string firstDriveRoot() { return "/"; }
std::string treeForm(const std::string& path) { return path; }
std::string rawForm(const std::string& driveRoot, const std::string& folder) {
    return driveRoot + "/" + folder.substr(driveRoot.size());
}

fs::path pathOf(const std::string& utf8) { return fs::path(utf8); }
std::string utf8Of(const fs::path& path) { return path.string(); }
std::string currentFolder() { return orv::platform::currentDirectory(); }
void enter(const std::string& path) { fs::current_path(path); }

bool systemLowerCase(char32_t c, char32_t* lower) {
    static const bool available = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    if (!available) return false;
    *lower = static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
    return true;
}

bool hiddenBySystem(const std::string& path) { return fs::path(path).filename().string().starts_with('.'); }

void markHidden(const std::string&) {}

bool makeFolderLink(const std::string& target, const std::string& link) {
    fs::create_directory_symlink(target, link);
    return true;
}

bool makeFileLink(const std::string& target, const std::string& link) {
    fs::create_symlink(target, link);
    return true;
}

}  // namespace orvtest
