#include "app/Cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace orv {

namespace {

// Code points of the bytes 0x80..0xFF. 0x98 has no character in the code page; it stands for U+0098 so that
// every byte read from a file survives a read and a write unchanged.
constexpr std::array<char16_t, 128> HighBytes = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr char32_t ReplacementCharacter = 0xFFFD;

// The reverse table covers every code point up to the highest one in the code page (U+2122), so a lookup
// is one index; 0 marks a code point the code page cannot hold.
struct ReverseTable {
    static constexpr char32_t Limit = 0x2200;
    std::array<unsigned char, Limit> bytes{};
    ReverseTable() {
        for (unsigned i = 0; i < HighBytes.size(); ++i) bytes[HighBytes[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

const ReverseTable& reverseTable() {
    static const ReverseTable table;
    return table;
}

// The UTF-8 form of each high byte's character, ready to append.
struct HighUtf8Table {
    std::array<std::array<char, 4>, 128> text{};
    std::array<unsigned char, 128> length{};
    HighUtf8Table() {
        for (unsigned i = 0; i < HighBytes.size(); ++i) {
            std::string s;
            appendUtf8(s, HighBytes[i]);
            length[i] = static_cast<unsigned char>(s.size());
            for (std::size_t k = 0; k < s.size(); ++k) text[i][k] = s[k];
        }
    }
};

const HighUtf8Table& highUtf8Table() {
    static const HighUtf8Table table;
    return table;
}

// Decodes one well-formed UTF-8 sequence at p (n bytes available). Returns its length, or 0 when the bytes
// at p do not start one (overlong forms, surrogates and values above U+10FFFF are not well formed).
std::size_t decodeUtf8(const unsigned char* p, std::size_t n, char32_t& cp) {
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return i < n && p[i] >= lo && p[i] <= hi;
    };
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (!cont(1)) return 0;
        cp = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
        if (!cont(1, lo, hi) || !cont(2)) return 0;
        cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
        if (!cont(1, lo, hi) || !cont(2) || !cont(3)) return 0;
        cp = (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) | (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

// Writes "&#N;" for cp into `text`, which has room for it; returns its length.
std::size_t writeReference(char* text, char32_t cp) {
    char digits[12];
    std::size_t n = 0;
    std::uint32_t v = cp;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    std::size_t length = 0;
    text[length++] = '&';
    text[length++] = '#';
    while (n > 0) text[length++] = digits[--n];
    text[length++] = ';';
    return length;
}

// The conversion itself, for every writer: each byte read gives at most one byte written, except where a
// reference stands for a character. Before writing one, `room(out, length + bytes left to read)` is asked for
// that much room at `out` and returns where to write (the same place, or the same place in a larger buffer).
template <class Room>
char* convert(std::string_view utf8, char* out, bool referenceBreaks, Room&& room) {
    const auto& bytes = reverseTable().bytes;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    const auto reference = [&](char32_t cp, std::size_t taken) {
        char text[16];
        const std::size_t length = writeReference(text, cp);
        out = room(out, length + (n - i - taken));
        std::memcpy(out, text, length);
        out += length;
        i += taken;
    };
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80 && !referenceBreaks) {
            // A run of ASCII, most of a page whose link targets are percent-encoded, goes across eight bytes
            // at a time as far as it fills them, then a byte at a time: the short runs between the words of
            // a name are not worth a call.
            for (std::uint64_t word; i + 8 <= n; i += 8, out += 8) {
                std::memcpy(&word, p + i, 8);
                if ((word & 0x8080808080808080ULL) != 0) break;
                std::memcpy(out, &word, 8);
            }
            while (i < n && p[i] < 0x80) *out++ = static_cast<char>(p[i++]);
            continue;
        }
        if (b < 0x80) {
            if (b == '\r' || b == '\n') {  // a CR or LF inside a line
                reference(b, 1);
            } else {
                *out++ = static_cast<char>(b);
                ++i;
            }
            continue;
        }
        // Two-byte sequences, Cyrillic among them, decoded in place: a table lookup per pair.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
            const char32_t cp = (char32_t(b & 0x1F) << 6) | (p[i + 1] & 0x3F);
            if (bytes[cp] != 0) {
                *out++ = static_cast<char>(bytes[cp]);
                i += 2;
            } else {
                reference(cp, 2);
            }
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(p + i, n - i, cp);
        if (len == 0) {
            reference(ReplacementCharacter, 1);
        } else if (cp < ReverseTable::Limit && bytes[cp] != 0) {
            *out++ = static_cast<char>(bytes[cp]);
            i += len;
        } else {
            reference(cp, len);
        }
    }
    return out;
}

void encodeInto(std::string& out, std::string_view utf8, bool referenceBreaks) {
    // Room for one byte a byte read, made larger only when a reference needs more.
    const std::size_t at = out.size();
    out.resize(at + utf8.size());
    char* end = convert(utf8, out.data() + at, referenceBreaks, [&out](char* to, std::size_t needed) {
        const std::size_t written = static_cast<std::size_t>(to - out.data());
        if (written + needed > out.size()) out.resize(std::max(written + needed, out.size() + out.size() / 2));
        return out.data() + written;
    });
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string encode(std::string_view utf8, bool referenceBreaks) {
    std::string out;
    out.reserve(utf8.size() + utf8.size() / 8);
    encodeInto(out, utf8, referenceBreaks);
    return out;
}

// Reads "&#N;" at p (n bytes available) in the form the writer produces: decimal digits, no leading zero.
// Returns the reference's length and sets cp, or 0 when the text there is no reference to turn back.
std::size_t readReference(const unsigned char* p, std::size_t n, char32_t& cp) {
    if (n < 4 || p[1] != '#' || p[2] < '1' || p[2] > '9') return 0;
    std::uint32_t value = 0;
    std::size_t i = 2;
    while (i < n && p[i] >= '0' && p[i] <= '9') {
        if (i - 2 >= 7)  // above U+10FFFF already
            return 0;
        value = value * 10 + (p[i] - '0');
        ++i;
    }
    if (i >= n || p[i] != ';') return 0;
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    const char32_t c = value;
    if (cp1251Byte(c, nullptr)) return 0;      // a character the file could hold itself was written literally
    if (c == 0x2028 || c == 0x2029) return 0;  // a line break inside a line: the line's own form keeps it a reference
    cp = c;
    return i + 1;
}

}  // namespace

bool cp1251Byte(char32_t cp, unsigned char* byte) {
    unsigned char b = 0;
    if (cp < 0x80) {
        b = static_cast<unsigned char>(cp);
    } else {
        if (cp >= ReverseTable::Limit) return false;
        b = reverseTable().bytes[cp];
        if (b == 0) return false;
    }
    if (byte) *byte = b;
    return true;
}

char32_t cp1251CodePoint(unsigned char byte) { return byte < 0x80 ? char32_t(byte) : char32_t(HighBytes[byte - 0x80]); }

std::string toCp1251(std::string_view utf8) { return encode(utf8, false); }

char* writeCp1251(char* out, std::string_view utf8) {
    return convert(utf8, out, false, [](char* to, std::size_t) { return to; });
}

void toCp1251InSlices(std::string_view utf8, const std::function<void(std::string_view bytes)>& sink) {
    // Each slice ends before an ASCII byte, which no UTF-8 sequence holds, so no character is cut in two and
    // a malformed sequence at a slice's end reads as it does in the whole text.
    constexpr std::size_t SliceSize = 1 << 20;
    std::string bytes;
    bytes.reserve(SliceSize + SliceSize / 8);
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = std::min(start + SliceSize, utf8.size());
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
        bytes.clear();
        encodeInto(bytes, utf8.substr(start, end - start), false);
        sink(bytes);
        start = end;
    }
}

std::string lineToCp1251(std::string_view utf8) { return encode(utf8, true); }

std::string fromCp1251(std::string_view bytes) {
    const HighUtf8Table& high = highUtf8Table();
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = i;
        while (run < n && p[run] < 0x80 && p[run] != '&') ++run;
        if (run > i) {
            out.append(bytes.data() + i, run - i);
            i = run;
            if (i == n) break;
        }
        if (p[i] == '&') {
            char32_t cp = 0;
            const std::size_t len = readReference(p + i, n - i, cp);
            if (len == 0) {
                out += '&';
                ++i;
            } else {
                appendUtf8(out, cp);
                i += len;
            }
            continue;
        }
        const unsigned k = p[i] - 0x80u;
        out.append(high.text[k].data(), high.length[k]);
        ++i;
    }
    return out;
}

std::u32string utf8ToU32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(p + i, n - i, cp);
        if (len == 0) {
            out += ReplacementCharacter;
            ++i;
        } else {
            out += cp;
            i += len;
        }
    }
    return out;
}

std::string u32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) appendUtf8(out, cp);
    return out;
}

std::size_t decodeCharacter(std::string_view utf8, std::size_t pos, char32_t& cp) {
    const std::size_t len =
        decodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()) + pos, utf8.size() - pos, cp);
    if (len != 0) return len;
    cp = ReplacementCharacter;
    return 1;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = ReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace orv
