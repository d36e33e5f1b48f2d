#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/SharedState.h"

namespace orv {

// The path arithmetic of the structure lists. The walk's paths and its base folder are the names' bytes as
// the disk holds them, so lengths are counted in bytes: a cut by characters would misread a name whose first
// byte is no UTF-8 lead byte, and take it with the separator before it.

// The text without its first `cut` bytes; empty when it has `cut` bytes or fewer.
std::string_view withoutLeadingBytes(std::string_view text, std::size_t cut);
// The cut count of a base folder: its length minus one (0 for an empty text).
std::size_t cutCount(std::string_view baseFolder);

// How much of the last walk a structure list takes.
struct StructureExtent {
    std::size_t folders = 0;  // entries 1..folders of FolderPaths and FolderNumbers
    std::size_t cut = 0;      // bytes cut from the front of each path
};
// `mapListLines` is the list's line count at the click, normally the walk's folder count. The walk's own
// data win where the list no longer matches it: never more folders than the last complete walk visited
// (none before one). The cut is always the walk's base folder's: BaseFolder may hold another text by now,
// edited by the user or set to FolderPaths[1] by an earlier structure list.
StructureExtent structureExtent(const SharedState& state, std::size_t mapListLines);

}  // namespace orv
