#pragma once

// Windows only: the system's UTF-16 texts and the program's UTF-8. A name on disk may hold an unpaired
// surrogate, which no strict conversion carries; here it travels as its three-byte form (as WTF-8 does), so
// that every name the system lists reaches the same file again when it is handed back.

#include <string>
#include <string_view>

namespace orv::platform {

std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace orv::platform
