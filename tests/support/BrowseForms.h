#pragma once

// What the browsing controls' and the lists' tests expect that differs between the systems, beside
// SystemForms.h: the folder tree's forms, the current directory, what the system hides, the system's own
// lower case. Each system answers in its own file (BrowseFormsPosix.cpp, BrowseFormsWindows.cpp).

#include <string>

namespace orvtest {

// The separator the program writes between names: "\" on Windows, "/" elsewhere.
std::string separator();
// A path as the folder tree shows it: lowercased on Windows, as on disk elsewhere.
std::string treeForm(const std::string& path);
// The folder tree's raw path of a folder below a drive root: the root's text and the names after it, joined
// by the separator, so that the separator stands twice after the root ("c:\\docs\a", "//home/me").
std::string rawForm(const std::string& driveRoot, const std::string& folder);

// The current directory as the program reads it.
std::string currentFolder();
// Makes `path` the current directory; throws filesystem_error when it cannot.
void enter(const std::string& path);

// True when the system itself hides the entry at `path`: a leading "." on POSIX, the hidden or system
// attribute on Windows (Wine gives every name beginning with "." the hidden attribute, Windows none).
bool hiddenBySystem(const std::string& path);
// Gives the entry at `path` the hidden attribute; POSIX has none (a name is hidden by its leading "."), so
// there it does nothing.
void markHidden(const std::string& path);
// A symbolic link at `link` to `target` (which need not exist), as makeSymbolicLink makes it; false where
// the system makes none (Windows without the privilege, Wine). On POSIX a failure throws.
bool makeLink(const std::string& target, const std::string& link);

// The system's own lower case of a character, as a second opinion on the program's table: towlower in the
// C.UTF-8 locale on POSIX (Unicode's simple rule for Latin and Cyrillic where the C library has no such
// locale), CharLowerBuffW on Windows (which leaves characters beyond U+FFFF as they are). False when the
// system has no such rule at hand.
bool systemLowerCase(char32_t c, char32_t* lower);

}  // namespace orvtest
