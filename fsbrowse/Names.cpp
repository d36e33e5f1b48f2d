#include "fsbrowse/Names.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <system_error>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "app/Platform.h"
#include "fsbrowse/FolderListing.h"

namespace fs = std::filesystem;

namespace orv::fsbrowse {

namespace {

// Windows-1251 upper-case letters and their lower-case bytes: Latin A-Z, Cyrillic А-Я, and the letters of
// the other Cyrillic alphabets the code page holds.
unsigned char lowerCp1251(unsigned char b) {
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<unsigned char>(b + 0x20);
    switch (b) {
    case 0x80: return 0x90;  // Ђ
    case 0x81: return 0x83;  // Ѓ
    case 0x8A: return 0x9A;  // Љ
    case 0x8C: return 0x9C;  // Њ
    case 0x8D: return 0x9D;  // Ќ
    case 0x8E: return 0x9E;  // Ћ
    case 0x8F: return 0x9F;  // Џ
    case 0xA1: return 0xA2;  // Ў
    case 0xA3: return 0xBC;  // Ј
    case 0xA5: return 0xB4;  // Ґ
    case 0xA8: return 0xB8;  // Ё
    case 0xAA: return 0xBA;  // Є
    case 0xAF: return 0xBF;  // Ї
    case 0xB2: return 0xB3;  // І
    case 0xBD: return 0xBE;  // Ѕ
    default: return b;
    }
}

// The order key of one character: its Windows-1251 byte lowercased (0..255), or 256 + the code point.
char32_t orderKeyOf(char32_t c) {
    unsigned char b = 0;
    return cp1251Byte(c, &b) ? lowerCp1251(b) : 256 + c;
}

// The order keys of U+0080..U+07FF, the characters of two-byte sequences, Cyrillic among them.
struct TwoByteKeys {
    std::array<std::uint16_t, 0x800> key{};
    TwoByteKeys() {
        for (char32_t c = 0x80; c < 0x800; ++c) key[c] = static_cast<std::uint16_t>(orderKeyOf(c));
    }
};

const TwoByteKeys& twoByteKeys() {
    static const TwoByteKeys keys;
    return keys;
}

// The code point of a well-formed two-byte sequence at text[i], or 0 when there is none.
char32_t twoByteAt(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0xC2 || b0 > 0xDF || i + 1 >= text.size()) return 0;
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if ((b1 & 0xC0) != 0x80) return 0;
    return (char32_t(b0 & 0x1F) << 6) | (b1 & 0x3F);
}

// Compares the order keys of two names character by character, decoding in place: sorting a folder's names
// then builds no key for each of them. As with whole keys, a name whose key is a prefix of the other's
// comes first.
int compareOrderKeys(std::string_view a, std::string_view b) {
    const auto& twoByte = twoByteKeys().key;
    // The bytes both names begin with give equal keys: the comparison starts at the character where they
    // part. A byte that is no continuation byte starts a character wherever it stands, so backing up to one
    // finds where that character begins in both names alike.
    const auto continues = [](std::string_view s, std::size_t k) {
        return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80;
    };
    const std::size_t common = static_cast<std::size_t>(
        std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin())
            .first -
        a.begin());
    std::size_t from = common;
    if (from > 0 && (continues(a, from) || continues(b, from))) {
        do
            --from;
        while (from > 0 && continues(a, from));
    }
    std::size_t i = from, j = from;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        char32_t ka, kb;
        char32_t cpa = 0, cpb = 0;
        if (ca < 0x80 && cb < 0x80) {
            ka = lowerCp1251(ca);
            kb = lowerCp1251(cb);
            ++i;
            ++j;
        } else if ((cpa = twoByteAt(a, i)) != 0 && (cpb = twoByteAt(b, j)) != 0) {
            ka = twoByte[cpa];
            kb = twoByte[cpb];
            i += 2;
            j += 2;
        } else {
            i += decodeCharacter(a, i, cpa);
            j += decodeCharacter(b, j, cpb);
            ka = orderKeyOf(cpa);
            kb = orderKeyOf(cpb);
        }
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

// Case folding for masks: Latin (ASCII and Latin-1) and Cyrillic.
char32_t foldCase(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0x80) return c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A pairs upper/lower as even/odd, except the ranges below that pair odd/even.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        return (c & 1) ? c : c + 1;
    }
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return (c & 1) ? c : c + 1;
    return c;
}

std::u32string folded(std::string_view text) {
    std::u32string s = utf8ToU32(text);
    for (char32_t& c : s) c = foldCase(c);
    return s;
}

// "*" any run, "?" exactly one character; both sides already folded.
bool globMatch(const std::u32string& name, const std::u32string& pattern) {
    size_t n = 0, p = 0;
    size_t starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

struct Pattern {
    bool everyName;  // "*.*": as on Windows, also a name without a dot
    std::u32string folded;
};

// The non-empty patterns of a mask, in order; a mask without any is "*.*".
std::vector<Pattern> patternsOf(std::string_view mask) {
    std::vector<Pattern> patterns;
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(';', start);
        if (end == std::string_view::npos) end = mask.size();
        std::string_view text = mask.substr(start, end - start);
        if (!text.empty()) patterns.push_back({text == "*.*", folded(text)});
        start = end + 1;
    }
    if (patterns.empty()) patterns.push_back({true, U"*.*"});
    return patterns;
}

bool matchesPattern(const std::u32string& foldedName, const Pattern& pattern) {
    return pattern.everyName || globMatch(foldedName, pattern.folded);
}


// The reading shared by the reads inside a SharedFolderReads scope: the last folder read on this thread.
struct SharedReading {
    int scopes = 0;
    std::string folder;
    std::shared_ptr<const Listing> listing;
};

SharedReading& sharedReading() {
    thread_local SharedReading shared;
    return shared;
}

std::shared_ptr<const Listing> listingOf(const std::string& folder) {
    SharedReading& shared = sharedReading();
    // A relative path names another folder once the current directory moves: it is never shared.
    if (shared.scopes == 0 || !platform::isAbsolute(folder))
        return std::make_shared<const Listing>(readListing(folder));
    if (!shared.listing || shared.folder != folder) {
        shared.listing = std::make_shared<const Listing>(readListing(folder));
        shared.folder = folder;
    }
    return shared.listing;
}

}  // namespace

bool nameLess(std::string_view a, std::string_view b) {
    const int c = compareOrderKeys(a, b);
    return c != 0 ? c < 0 : a < b;
}

void sortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return nameLess(a, b); });
}

bool isHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

bool matchesMask(std::string_view name, std::string_view mask) {
    const std::u32string foldedName = folded(name);
    for (const Pattern& pattern : patternsOf(mask))
        if (matchesPattern(foldedName, pattern)) return true;
    return false;
}

std::string absoluteFolder(const std::string& path) {
    return platform::absolutePath(path);
}

std::string asRoot(const std::string& root) {
    std::string text = absoluteFolder(root);
    if (!platform::isSeparator(text.back())) text += platform::Separator;
    return text;
}

void enterFolder(const std::string& path) {
    if (const int error = platform::changeDirectory(path)) throw ioError(error);
}

std::vector<std::string> readSubfolders(const std::string& folder) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    return listing->folders;
}

std::vector<std::string> readSubfolders(const std::string& folder, FolderIdentity& identity) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    if (listing->identityError != 0) throw ioError(listing->identityError);
    identity = listing->identity;
    return listing->folders;
}

std::vector<std::string> readFiles(const std::string& folder, const std::string& mask) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    const std::vector<std::string>& files = listing->files;
    const std::vector<Pattern> patterns = patternsOf(mask);
    // "*.*" takes every name as it is: the names are folded only for a pattern that looks at them.
    std::vector<std::u32string> foldedNames;
    if (std::any_of(patterns.begin(), patterns.end(), [](const Pattern& p) { return !p.everyName; })) {
        foldedNames.reserve(files.size());
        for (const std::string& f : files) foldedNames.push_back(folded(f));
    }
    std::vector<std::string> listed;
    std::vector<std::size_t> runEnds;
    for (const Pattern& pattern : patterns) {
        if (pattern.everyName) {
            listed.insert(listed.end(), files.begin(), files.end());
        } else {
            for (size_t i = 0; i < files.size(); ++i)
                if (globMatch(foldedNames[i], pattern.folded)) listed.push_back(files[i]);
        }
        runEnds.push_back(listed.size());
    }
    // The list is one sorted list, whatever pattern found a name: each pattern's names come in order, and
    // merging them keeps a name that two patterns found twice, side by side.
    for (std::size_t k = 1; k < runEnds.size(); ++k)
        std::inplace_merge(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(runEnds[k - 1]),
                           listed.begin() + static_cast<std::ptrdiff_t>(runEnds[k]),
                           [](const std::string& a, const std::string& b) { return nameLess(a, b); });
    return listed;
}

SharedFolderReads::SharedFolderReads() {
    ++sharedReading().scopes;
}

SharedFolderReads::~SharedFolderReads() {
    SharedReading& shared = sharedReading();
    if (--shared.scopes == 0) {
        shared.listing.reset();
        shared.folder.clear();
    }
}

}  // namespace orv::fsbrowse
