#include "fsbrowse/Names.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/Cp1251.h"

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
        do --from;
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
// The order key of a whole name as bytes that compare as the key sequences do: a key value below 0xFF is
// its own byte, any other (0xFF and the code points past 255) 0xFF followed by three bytes. Made once per
// name, it turns sorting into plain byte comparisons instead of decoding both names in every comparison.
void appendOrderKey(std::string_view name, std::string& key) {
    const auto& twoByte = twoByteKeys().key;
    key.clear();
    std::size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        char32_t k;
        char32_t cp = 0;
        if (c < 0x80) {
            k = lowerCp1251(c);
            ++i;
        } else if ((cp = twoByteAt(name, i)) != 0) {
            k = twoByte[cp];
            i += 2;
        } else {
            i += decodeCharacter(name, i, cp);
            k = orderKeyOf(cp);
        }
        if (k < 0xFF) {
            key += static_cast<char>(k);
        } else {
            const char32_t v = k - 0xFF;
            key += '\xFF';
            key += static_cast<char>((v >> 16) & 0xFF);
            key += static_cast<char>((v >> 8) & 0xFF);
            key += static_cast<char>(v & 0xFF);
        }
    }
}

}  // namespace

bool nameLess(std::string_view a, std::string_view b) {
    const int c = compareOrderKeys(a, b);
    return c != 0 ? c < 0 : a < b;
}

void sortNames(std::vector<std::string>& names) {
    if (names.size() < 2) return;
    // Each name's key made once, all of them in one text: a folder's names cost one allocation, not one each.
    struct Keyed {
        std::size_t begin, end;
        std::string* name;
    };
    // Kept from one call to the next: a walk sorts two lists per folder.
    thread_local std::vector<Keyed> keyed;
    thread_local std::string keys, key;
    keyed.resize(names.size());
    keys.clear();
    for (std::size_t k = 0; k < names.size(); ++k) {
        appendOrderKey(names[k], key);
        keyed[k] = {keys.size(), keys.size() + key.size(), &names[k]};
        keys += key;
    }
    const std::string_view all = keys;
    std::sort(keyed.begin(), keyed.end(), [all](const Keyed& a, const Keyed& b) {
        const int c = all.substr(a.begin, a.end - a.begin).compare(all.substr(b.begin, b.end - b.begin));
        return c != 0 ? c < 0 : *a.name < *b.name;
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (Keyed& k : keyed) sorted.push_back(std::move(*k.name));
    names = std::move(sorted);
    // What one huge folder needed is not held on to for the rest of the run.
    if (keyed.size() > 65536) {
        std::vector<Keyed>().swap(keyed);
        std::string().swap(keys);
    }
}

bool isHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

}  // namespace orv::fsbrowse
