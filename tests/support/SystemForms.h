#pragma once

// The forms a test expects that differ between the systems: the separator and the roots the program shows,
// paths made from UTF-8 names, what the system hides, and whether it can make a symbolic link. Each system
// answers in its own file (SystemFormsPosix.cpp, SystemFormsWindows.cpp).

#include <filesystem>
#include <string>

namespace orvtest {

// True on Windows, for the few expectations a table cannot hold (a name Windows refuses, and the like).
bool onWindows();
// The separator the program writes between names: "\" on Windows, "/" elsewhere.
std::string separator();
// A relative path written with "/" in the test, with the system's own separator.
std::string native(const std::string& relative);
// The root of the system's first drive as the directory list and the drive box show it: "C:\" or "/".
std::string firstDriveRoot();
// A path as the folder tree shows it: lowercased on Windows, as on disk elsewhere.
std::string treeForm(const std::string& path);
// The folder tree's raw path of a folder below a drive root: the root's text and the names after it, joined
// by the separator, so that the separator stands twice after the root ("c:\\docs\a", "//home/me").
std::string rawForm(const std::string& driveRoot, const std::string& folder);

// The file system's own path of a UTF-8 name: a narrow path takes the ANSI code page on Windows.
std::filesystem::path pathOf(const std::string& utf8);
// A path the file system gave back, as UTF-8.
std::string utf8Of(const std::filesystem::path& path);
// The current directory as the program reads it.
std::string currentFolder();
// Makes `path` the current directory; throws filesystem_error when it cannot.
void enter(const std::string& path);

// The system's own lower case of a character, as a second opinion on the program's table: towlower in the
// C.UTF-8 locale on POSIX, CharLowerBuffW on Windows (which leaves characters beyond U+FFFF as they are).
// False when the system has no such rule at hand.
bool systemLowerCase(char32_t c, char32_t* lower);

// True when the system itself hides the name at `path`: a leading "." on POSIX, the hidden or system
// attribute on Windows (Wine gives every name beginning with "." the hidden attribute, Windows none).
bool hiddenBySystem(const std::string& path);
// Gives the entry at `path` the hidden attribute; POSIX has none (a name is hidden by its leading "."), so
// there it does nothing.
void markHidden(const std::string& path);
// Makes `link` a symbolic link to the folder (or file) `target`, which need not exist; false when the
// system makes none (Wine makes none, Windows only with a privilege or in developer mode). On POSIX a
// failure throws.
bool makeFolderLink(const std::string& target, const std::string& link);
bool makeFileLink(const std::string& target, const std::string& link);

}  // namespace orvtest
