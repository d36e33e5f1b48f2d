#include "app/MemoryStore.h"

#include <algorithm>
#include <cerrno>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "app/NameForm.h"
#include "app/Platform.h"
#include "app/TextList.h"

namespace orv {

namespace {

// The number a list name stands for, when it is a plain decimal of a size a walk can reach; -1 otherwise.
long long tableIndex(const std::string& number) {
    constexpr long long Limit = 1LL << 28;
    if (number.empty() || number.size() > 9 || (number[0] == '0' && number.size() > 1)) return -1;
    long long value = 0;
    for (const char c : number) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value < Limit ? value : -1;
}

// Whether a file of this text's Windows-1251 bytes reads back as the very same text: so for text that holds
// only ASCII (no lone CR or LF) and two-byte characters. A character the code page cannot hold goes to the
// file as a reference and comes back as itself; line forms hold no reference that reading would turn back.
bool readsBackUnchanged(std::string_view lines) {
    for (const char ch : lines) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0xE0 || b == 0xC0 || b == 0xC1) return false;
    }
    return true;
}

}  // namespace

void MemoryStore::writeProgramList(std::string_view viewText) { programList_ = toCp1251(viewText); }

void MemoryStore::keep(const std::string& number, std::string_view text) {
    // Blocks of a fixed size rather than one growing text: no block is ever copied, and at most one is
    // partly empty. A list written again (a second walk reusing the number) takes the new text; the old one
    // stays unused.
    constexpr std::size_t BlockSize = 4 << 20;
    if (blocks_.empty() || blocks_.back().size() + text.size() > blocks_.back().capacity()) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(BlockSize, text.size()));
        platform::adviseLargeBuffer(blocks_.back().data(), blocks_.back().capacity());
    }
    const Span span{static_cast<std::uint32_t>(blocks_.size() - 1), static_cast<std::uint32_t>(blocks_.back().size()),
                    text.size()};
    blocks_.back() += text;
    const long long index = tableIndex(number);
    if (index < 0) {
        named_[number] = span;
        return;
    }
    const auto at = static_cast<std::size_t>(index);
    if (at >= numbered_.size()) numbered_.resize(std::max(at + 1, numbered_.size() * 2));
    numbered_[at] = span;
}

const MemoryStore::Span* MemoryStore::find(const std::string& number) const {
    const long long index = tableIndex(number);
    if (index < 0) {
        const auto found = named_.find(number);
        return found == named_.end() ? nullptr : &found->second;
    }
    const auto at = static_cast<std::size_t>(index);
    return at < numbered_.size() && numbered_[at].block != Span::Absent ? &numbered_[at] : nullptr;
}

void MemoryStore::writeFolderList(const std::string& number, const std::vector<std::string>& entries) {
    // Kept as it will be read: the text a file of the list's bytes gives back.
    keep(number, textOfFileBytes(entriesToCp1251(entries)));
}

void MemoryStore::writeFolderNames(const std::string& number, const std::vector<std::string>& names) {
    scratch_.clear();
    for (const std::string& name : names) {
        appendNameAsLine(scratch_, name);
        scratch_ += CRLF;
    }
    if (readsBackUnchanged(scratch_)) {
        keep(number, scratch_);
        return;
    }
    keep(number, textOfFileBytes(toCp1251(scratch_)));
}

std::string MemoryStore::readFolderList(const std::string& number) {
    std::string storage;
    return std::string(peekFolderList(number, storage));
}

std::string_view MemoryStore::peekFolderList(const std::string& number, std::string&) {
    const Span* span = find(number);
    if (span == nullptr) throw cannotOpenFile("system/" + number + ".txt", ENOENT);
    return std::string_view(blocks_[span->block]).substr(span->offset, span->size);
}

void MemoryStore::dropFolderLists() {
    std::vector<std::string>().swap(blocks_);
    std::vector<Span>().swap(numbered_);
    std::unordered_map<std::string, Span>().swap(named_);
    std::string().swap(scratch_);
}

void MemoryStore::writeStructureCopy(std::string_view) {}

}  // namespace orv
