/*
 * Rewrites test paths into the system's form and carries UTF-8 to and from std::filesystem::path;
 * std::u8string makes the library read the bytes as UTF-8 whatever the narrow encoding is.
 */
#include "support/SystemForms.h"

#include "app/Platform.h"

namespace orvtest {

std::string native(std::string path) {
    for (char& c : path)
        if (c == '/') c = orv::platform::Separator;
    return path;
}

std::filesystem::path fsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace orvtest
