#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/SharedState.h"

namespace orv {

// The path arithmetic of the structure lists. Lengths are counted in characters (code points of the UTF-8
// text), never in bytes, since folder names hold Cyrillic letters.

std::size_t characterCount(std::string_view utf8);
// The text without its first `cut` characters; empty when it has `cut` characters or fewer.
std::string_view withoutLeadingCharacters(std::string_view utf8, std::size_t cut);
// The cut count of a base folder text: its length in characters minus one (0 for an empty text).
std::size_t cutCount(std::string_view baseFolder);
// A file line of the full structure: the folder path, the separator ("/", on Windows "\") and the name,
// joined without looking whether the path already ends with one (at a root this gives "//name", "c:\\name").
std::string fileLine(std::string_view folderPath, std::string_view name);

// How much of the last walk a structure list takes.
struct StructureExtent {
    std::size_t folders = 0;  // entries 1..folders of FolderPaths and FolderNumbers
    std::size_t cut = 0;      // characters cut from the front of each line
};
// `mapListLines` is the list's line count at the click, normally the walk's folder count. The walk's own
// data win where the list or BaseFolder no longer match it: never more folders than the last complete walk
// visited (none before one), and the cut taken from the walk's base folder when BaseFolder holds another
// text (edited by the user, or set to FolderPaths[1] by an earlier structure list).
StructureExtent structureExtent(const SharedState& state, std::size_t mapListLines);

}  // namespace orv
