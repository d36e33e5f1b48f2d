/*
 * Works out how many walked folders a structure list takes and how many leading bytes their paths
 * lose.
 */
#include "lists/PathForms.h"

#include <algorithm>

namespace orv {

std::string_view withoutLeadingBytes(std::string_view text, std::size_t cut) {
    return cut >= text.size() ? std::string_view() : text.substr(cut);
}

// Base "/a/" gives 2, so "/a/b" is cut to "/b".
std::size_t cutCount(std::string_view baseFolder) { return baseFolder.empty() ? 0 : baseFolder.size() - 1; }

StructureExtent structureExtent(const SharedState& state, std::size_t mapListLines) {
    StructureExtent extent;
    if (state.WalkCount == 0) return extent;
    const std::size_t recorded = std::min(state.FolderPaths.size(), state.FolderNumbers.size());
    // Entry 0 holds no folder, so four entries mean three folders; testing for 0 keeps the
    // subtraction from wrapping.
    const std::size_t walked = std::min(state.WalkCount, recorded == 0 ? 0 : recorded - 1);
    extent.folders = std::min(mapListLines, walked);
    extent.cut = cutCount(state.WalkBaseFolder);
    return extent;
}

}  // namespace orv
