#include "support/BrowseForms.h"

#include <clocale>
#include <cwctype>
#include <filesystem>

namespace orvtest {

bool hiddenBySystem(const std::string& path) {
    return std::filesystem::path(path).filename().string().starts_with('.');
}

void markHidden(const std::string&) {}

bool systemLowerCase(char32_t c, char32_t* lower) {
    static const bool available = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    if (!available) return false;
    *lower = static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
    return true;
}

}  // namespace orvtest
