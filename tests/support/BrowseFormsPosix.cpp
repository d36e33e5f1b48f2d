#include "support/BrowseForms.h"

#include <clocale>
#include <cwctype>
#include <filesystem>

namespace orvtest {

bool hiddenBySystem(const std::string& path) {
    return std::filesystem::path(path).filename().string().starts_with('.');
}

void markHidden(const std::string&) {}

namespace {

// Unicode's simple lower case of the letters of the scripts Windows-1251 holds (Basic Latin and Cyrillic),
// where the C library has no UTF-8 locale to ask.
char32_t unicodeLowerCase(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0x410 && c <= 0x42F)) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x490) return 0x491;
    return c;
}

}  // namespace

bool systemLowerCase(char32_t c, char32_t* lower) {
    static const bool available = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    *lower = available ? static_cast<char32_t>(std::towlower(static_cast<wint_t>(c))) : unicodeLowerCase(c);
    return true;
}

}  // namespace orvtest
