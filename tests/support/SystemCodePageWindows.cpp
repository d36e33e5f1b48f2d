/*
 * Asks Windows itself about code page 1251, one byte per call, and turns a byte it refuses into 0.
 */
#include "support/SystemCodePage.h"

#include <windows.h>

namespace orvtest {

bool systemConverterAvailable() { return ::IsValidCodePage(1251) != 0; }

char32_t systemCodePoint(unsigned char byte) {
    const char in = static_cast<char>(byte);
    wchar_t out = 0;
    if (::MultiByteToWideChar(1251, MB_ERR_INVALID_CHARS, &in, 1, &out, 1) != 1) return 0;
    return static_cast<char32_t>(static_cast<char16_t>(out));
}

}  // namespace orvtest
