#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Volumes.h"

namespace orv::fsbrowse {

// The folder tree's order key: each character lowercased within Windows-1251 and taken as its byte; a
// character Windows-1251 cannot hold is not lowercased and sorts after every byte, by code point.
// Ties are broken by the name's own bytes. Every list of the program uses this one order.
bool nameLess(std::string_view a, std::string_view b);
void sortNames(std::vector<std::string>& names);

// A name beginning with "." is hidden.
bool isHiddenName(std::string_view name);

// Masks: one or more patterns separated by ";" ("*.jpg;" is "*.jpg"), "*" any run, "?" one character, case
// ignored (Unicode-aware for Cyrillic), "*.*" every name.
bool matchesMask(std::string_view name, std::string_view mask);

// A folder path made absolute against the current directory, "." and ".." taken by name, without a final
// "/" unless it is "/" itself.
std::string absoluteFolder(const std::string& path);
// A root's text: `root` made absolute as by absoluteFolder, with a final "/".
std::string asRoot(const std::string& root);

}  // namespace orv::fsbrowse
