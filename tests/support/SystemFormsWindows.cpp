#include "support/SystemForms.h"

#include <windows.h>

#include "app/Platform.h"
#include "app/WideText.h"

namespace fs = std::filesystem;

namespace orvtest {

bool onWindows() { return true; }
std::string separator() { return "\\"; }

std::string native(const std::string& relative) {
    std::string path = relative;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string firstDriveRoot() { return "C:\\"; }
std::string treeForm(const std::string& path) { return orv::platform::treeText(path); }
std::string rawForm(const std::string& driveRoot, const std::string& folder) {
    return treeForm(driveRoot + "\\" + folder.substr(driveRoot.size()));
}

fs::path pathOf(const std::string& utf8) { return fs::path(orv::platform::wide(utf8)); }
std::string utf8Of(const fs::path& path) { return orv::platform::narrow(path.native()); }
std::string currentFolder() { return orv::platform::currentDirectory(); }
void enter(const std::string& path) { fs::current_path(pathOf(path)); }

bool systemLowerCase(char32_t c, char32_t* lower) {
    *lower = c;
    if (c < 0x10000) {
        wchar_t unit = static_cast<wchar_t>(c);
        ::CharLowerBuffW(&unit, 1);
        *lower = static_cast<char32_t>(static_cast<char16_t>(unit));
    }
    return true;
}

bool hiddenBySystem(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(orv::platform::wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

void markHidden(const std::string& path) {
    const std::wstring w = orv::platform::wide(path);
    ::SetFileAttributesW(w.c_str(), ::GetFileAttributesW(w.c_str()) | FILE_ATTRIBUTE_HIDDEN);
}

namespace {

bool makeLink(const std::string& target, const std::string& link, DWORD kind) {
    const std::wstring to = orv::platform::wide(target), at = orv::platform::wide(link);
    ::CreateSymbolicLinkW(at.c_str(), to.c_str(), kind | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Wine answers success and makes nothing: the link counts once the system shows it.
    const DWORD attributes = ::GetFileAttributesW(at.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

bool makeFolderLink(const std::string& target, const std::string& link) {
    return makeLink(target, link, SYMBOLIC_LINK_FLAG_DIRECTORY);
}

bool makeFileLink(const std::string& target, const std::string& link) { return makeLink(target, link, 0); }

}  // namespace orvtest
