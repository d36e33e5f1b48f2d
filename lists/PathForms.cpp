#include "lists/PathForms.h"

#include <algorithm>

namespace orv {

namespace {
bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }
}  // namespace

// A character is counted at its lead byte, so a stray byte of a malformed name counts as one character
// rather than derailing the count.
std::size_t characterCount(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char b) { return !isContinuationByte(b); }));
}

std::string_view withoutLeadingCharacters(std::string_view utf8, std::size_t cut) {
    std::size_t pos = 0;
    for (std::size_t skipped = 0; skipped < cut; ++skipped) {
        if (pos >= utf8.size()) return {};
        ++pos;
        while (pos < utf8.size() && isContinuationByte(utf8[pos])) ++pos;
    }
    return utf8.substr(pos);
}

std::size_t cutCount(std::string_view baseFolder) {
    const std::size_t length = characterCount(baseFolder);
    return length == 0 ? 0 : length - 1;
}

StructureExtent structureExtent(const SharedState& state, std::size_t mapListLines) {
    StructureExtent extent;
    if (state.WalkCount == 0) return extent;
    const std::size_t recorded = std::min(state.FolderPaths.size(), state.FolderNumbers.size());
    const std::size_t walked = std::min(state.WalkCount, recorded == 0 ? 0 : recorded - 1);
    extent.folders = std::min(mapListLines, walked);
    extent.cut = cutCount(state.WalkBaseFolder);
    return extent;
}

}  // namespace orv
