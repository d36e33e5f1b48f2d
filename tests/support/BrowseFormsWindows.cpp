/*
 * Asks Windows about hidden entries and lower case, through wide calls, so that names outside the
 * ANSI code page work.
 */
#include "support/BrowseForms.h"

#include <windows.h>

#include "app/WideText.h"

namespace orvtest {

bool hiddenBySystem(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(orv::platform::wide(path).c_str());
    // A failed query returns a value with all bits set, which would pass the mask, so it is ruled
    // out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

void markHidden(const std::string& path) {
    const std::wstring w = orv::platform::wide(path);
    ::SetFileAttributesW(w.c_str(), ::GetFileAttributesW(w.c_str()) | FILE_ATTRIBUTE_HIDDEN);
}

bool systemLowerCase(char32_t c, char32_t* lower) {
    *lower = c;
    if (c < 0x10000) {
        wchar_t unit = static_cast<wchar_t>(c);
        ::CharLowerBuffW(&unit, 1);
        *lower = static_cast<char32_t>(static_cast<char16_t>(unit));
    }
    return true;
}

}  // namespace orvtest
