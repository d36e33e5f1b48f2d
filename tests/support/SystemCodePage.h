#pragma once

// The system's own Windows-1251 converter, as a second opinion on the program's table: iconv on POSIX,
// MultiByteToWideChar(1251) on Windows (SystemCodePagePosix.cpp, SystemCodePageWindows.cpp).

namespace orvtest {

// False when the system has no converter for the code page.
bool systemConverterAvailable();
// The code point the system gives a Windows-1251 byte; 0 when it gives none (a byte the code page leaves
// undefined).
char32_t systemCodePoint(unsigned char byte);

}  // namespace orvtest
