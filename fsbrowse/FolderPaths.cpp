#include "fsbrowse/FolderPaths.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace orv::fsbrowse {

namespace {

// An absolute path already in its normal form: no empty, "." or ".." component and no final "/". The
// controls pass such paths almost always, a walk twice per folder; they need no parsing.
bool isNormalAbsolute(std::string_view path) {
#if defined(__unix__) || defined(__APPLE__)
    if (path.empty() || path.front() != '/') return false;
    if (path.size() == 1) return true;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return false;
        start = end + 1;
    }
    return true;
#else
    (void)path;
    return false;  // drive letters and both separators: always the general way
#endif
}

}  // namespace

std::string absoluteFolder(const std::string& path) {
    if (isNormalAbsolute(path)) return path;
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) p = fs::path(path);
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    // A path beginning with "//" names the same folder as with one "/" on Linux.
    while (text.size() > 1 && text[0] == '/' && text[1] == '/') text.erase(0, 1);
    return text;
}

std::string asRoot(const std::string& root) {
    std::string text = absoluteFolder(root);
    if (text.back() != '/') text += '/';
    return text;
}

}  // namespace orv::fsbrowse
