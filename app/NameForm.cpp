#include "app/NameForm.h"

#include <cstdint>

#include "app/Cp1251.h"

namespace orv {

namespace {

constexpr char32_t StrayByteBase = 0xDC00;  // a stray byte b stands for U+DC00 + b (b is 0x80..0xFF)

bool isLineBreak(char32_t cp) { return cp == '\r' || cp == '\n' || cp == 0x2028 || cp == 0x2029; }

std::string reference(std::uint32_t value) { return "&#" + std::to_string(value) + ";"; }

void appendReference(std::string& out, std::uint32_t value) { out += reference(value); }

// The character at name[i]: its length, and in `stray` whether it is a byte that starts no UTF-8 sequence.
std::size_t characterAt(std::string_view name, std::size_t i, char32_t& cp, bool& stray) {
    const std::size_t length = decodeCharacter(name, i, cp);
    stray = length == 1 && static_cast<unsigned char>(name[i]) >= 0x80;
    return length;
}

// A well-formed two-byte sequence at name[i]: a character below U+0800, never a line break and never a byte
// of its own, so every form takes it as it stands.
bool isTwoByteCharacter(std::string_view name, std::size_t i) {
    const auto b = static_cast<unsigned char>(name[i]);
    return b >= 0xC2 && b <= 0xDF && i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80;
}

// The end of the run from name[i] that a form takes as it stands: ASCII it does not change (`changes` tells
// which) and well-formed two-byte characters, Cyrillic among them, which is nearly every name whole.
template <class Changes>
std::size_t plainRunEnd(std::string_view name, std::size_t i, Changes changes) {
    while (i < name.size()) {
        const auto b = static_cast<unsigned char>(name[i]);
        if (b >= 0x80) {
            if (!isTwoByteCharacter(name, i)) break;
            i += 2;
            continue;
        }
        if (changes(b)) break;
        ++i;
    }
    return i;
}

}  // namespace

std::size_t lineReferenceAt(std::string_view text, std::size_t pos, std::string* bytes) {
    const std::size_t n = text.size();
    if (pos + 3 >= n || text[pos] != '&' || text[pos + 1] != '#') return 0;
    std::uint32_t value = 0;
    std::size_t i = pos + 2;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        if (i - pos - 2 >= 7)  // above U+10FFFF already
            return 0;
        value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
        ++i;
    }
    if (i == pos + 2 || i >= n || text[i] != ';' || value == 0 || value > 0x10FFFF) return 0;
    const bool strayByte = value >= StrayByteBase + 0x80 && value <= StrayByteBase + 0xFF;
    if (!strayByte && value >= 0xD800 && value <= 0xDFFF) return 0;  // no character and no byte: it stays text
    if (bytes) {
        bytes->clear();
        if (strayByte)
            *bytes += static_cast<char>(value - StrayByteBase);
        else
            appendUtf8(*bytes, value);
    }
    return i + 1 - pos;
}

void appendNameAsLine(std::string& out, std::string_view name) {
    const std::size_t n = name.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run =
            plainRunEnd(name, i, [](unsigned char b) { return b == '&' || b == '\r' || b == '\n'; });
        out.append(name.data() + i, run - i);
        i = run;
        if (i == n) break;
        char32_t cp = 0;
        bool stray = false;
        const std::size_t length = characterAt(name, i, cp, stray);
        if (stray)
            appendReference(out, StrayByteBase + static_cast<unsigned char>(name[i]));
        else if (isLineBreak(cp))
            appendReference(out, cp);
        else if (cp == '&' && lineReferenceAt(name, i) != 0)
            appendReference(out, '&');
        else
            out.append(name.data() + i, length);
        i += length;
    }
}

std::string nameToLine(std::string_view name) {
    std::string line;
    line.reserve(name.size());
    appendNameAsLine(line, name);
    return line;
}

std::string lineToName(std::string_view line) {
    std::size_t amp = line.find('&');
    if (amp == std::string_view::npos) return std::string(line);
    std::string name(line.substr(0, amp));
    std::string bytes;
    while (amp < line.size()) {
        const std::size_t length = lineReferenceAt(line, amp, &bytes);
        if (length == 0) {
            name += '&';
            ++amp;
        } else {
            name += bytes;
            amp += length;
        }
        const std::size_t next = line.find('&', amp);
        const std::size_t end = next == std::string_view::npos ? line.size() : next;
        name.append(line.data() + amp, end - amp);
        amp = end;
    }
    return name;
}

namespace {

// The page text of a name, its pieces handed to `out.append` as UTF-8: the same rules whatever the page's
// coding, which is the sink's concern alone. A piece never ends inside a character.
template <class Out>
void putPageText(Out& out, std::string_view name) {
    const std::size_t n = name.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = plainRunEnd(name, i, [](unsigned char b) {
            return b == '&' || b == '<' || b == '>' || b == '"' || b == '\'' || b == '\r' || b == '\n';
        });
        out.append(name.substr(i, run - i));
        i = run;
        if (i == n) break;
        char32_t cp = 0;
        bool stray = false;
        const std::size_t length = characterAt(name, i, cp, stray);
        if (stray) {
            out.append("\xEF\xBF\xBD");  // U+FFFD
        } else if (isLineBreak(cp)) {
            out.append(reference(cp));
        } else {
            switch (cp) {
            case '&': out.append("&amp;"); break;
            case '<': out.append("&lt;"); break;
            case '>': out.append("&gt;"); break;
            case '"': out.append("&quot;"); break;
            case '\'': out.append("&#39;"); break;
            default: out.append(name.substr(i, length));
            }
        }
        i += length;
    }
}

struct Utf8Text {
    std::string& text;
    void append(std::string_view piece) { text.append(piece); }
};

// Each piece goes into Windows-1251 as it comes: the page's bytes without a UTF-8 copy of them.
struct Cp1251Bytes {
    char* end;
    void append(std::string_view piece) { end = writeCp1251(end, piece); }
};

}  // namespace

void appendPageText(std::string& out, std::string_view name) {
    Utf8Text text{out};
    putPageText(text, name);
}

char* writePageTextCp1251(char* out, std::string_view name) {
    Cp1251Bytes bytes{out};
    putPageText(bytes, name);
    return bytes.end;
}

std::string nameToPageText(std::string_view name) {
    std::string text;
    text.reserve(name.size() + name.size() / 8);
    appendPageText(text, name);
    return text;
}

}  // namespace orv
