#include "app/MemoryStore.h"

#include <algorithm>
#include <cerrno>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "app/TextList.h"

namespace orv {

void MemoryStore::writeProgramList(std::string_view viewText) { programList_ = toCp1251(viewText); }

void MemoryStore::writeFolderList(const std::string& number, const std::vector<std::string>& entries) {
    // Kept as it will be read: the text a file of the list's bytes gives back. A list written again (a
    // second walk reusing the number) takes the new text; the old one stays unused.
    const std::string text = textOfFileBytes(entriesToCp1251(entries));
    // Blocks of a fixed size rather than one growing text: no block is ever copied, and at most one is
    // partly empty.
    constexpr std::size_t BlockSize = 1 << 20;
    if (blocks_.empty() || blocks_.back().size() + text.size() > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(BlockSize, text.size()));
    }
    spans_[number] = {blocks_.size() - 1, blocks_.back().size(), text.size()};
    blocks_.back() += text;
}

std::string MemoryStore::readFolderList(const std::string& number) {
    const auto found = spans_.find(number);
    if (found == spans_.end()) throw cannotOpenFile("system/" + number + ".txt", ENOENT);
    const Span& span = found->second;
    return blocks_[span.block].substr(span.offset, span.size);
}

void MemoryStore::writeStructureCopy(std::string_view) {}

}  // namespace orv
