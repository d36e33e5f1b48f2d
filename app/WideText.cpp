/*
 * Converts between UTF-8 and UTF-16 by hand, so that no input is refused. wide() turns a byte it
 * cannot decode into U+FFFD and goes on at the next one. narrow() joins surrogate pairs and writes
 * an unpaired one as three bytes, which wide() accepts, so narrow() followed by wide() gives back
 * the same units.
 */
#include "app/WideText.h"

namespace orv::platform {

std::wstring wide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    const auto continuation = [&](std::size_t k) {
        // False past the end too, so a sequence cut short becomes U+FFFD instead of being read
        // beyond the text.
        return k < n && (static_cast<unsigned char>(utf8[k]) & 0xC0) == 0x80;
    };
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0xFFFD;
        std::size_t length = 1;
        if (b0 < 0x80) {
            c = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF && continuation(i + 1)) {
            // C3 A9 gives (3 << 6) | 0x29 = 0xE9. Leads C0 and C1 are left out above, since they
            // could only encode values below 0x80.
            c = (char32_t(b0 & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            length = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
            // Surrogates are deliberately not rejected: ED A0 80 gives 0xD800.
            c = (char32_t(b0 & 0x0F) << 12) | (char32_t(utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            length = 3;
            if (c < 0x800) {  // overlong
                c = 0xFFFD;
                // Steps over the lead byte alone, so E0 80 80 gives three U+FFFD.
                length = 1;
            }
        } else if (b0 >= 0xF0 && b0 <= 0xF4 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            c = (char32_t(b0 & 0x07) << 18) | (char32_t(utf8[i + 1] & 0x3F) << 12) |
                (char32_t(utf8[i + 2] & 0x3F) << 6) | (utf8[i + 3] & 0x3F);
            length = 4;
            // Leads F0 and F4 can still give values too small for four bytes or past the last code
            // point.
            if (c < 0x10000 || c > 0x10FFFF) {
                c = 0xFFFD;
                length = 1;
            }
        }
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, which gives D83D and DE00.
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += length;
    }
    return out;
}

std::string narrow(std::wstring_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 2);
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = static_cast<char16_t>(utf16[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            const char32_t low = static_cast<char16_t>(utf16[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                // The low half is already used; without this step it would be written again as an
                // unpaired one.
                ++i;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace orv::platform
