// Windows: sizes and dates by name through GetFileAttributesExW (the wide API); a link is a reparse point.

#include "cli/CatalogueFolder.h"

#include <windows.h>

#include "app/Error.h"
#include "app/WideText.h"

namespace orv {

namespace {

std::int64_t unixSeconds(const FILETIME& time) {
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // Dividing while unsigned and subtracting as signed lets dates before 1970 come out negative;
    // 116444736010000000 ticks give 11644473601 - 11644473600 = 1.
    return static_cast<std::int64_t>(ticks / 10000000ull) - 11644473600ll;  // 100 ns since 1601
}

bool attributesOf(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    return ::GetFileAttributesExW(platform::wide(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

}  // namespace

OpenFolder::OpenFolder(const std::string& path) : path_(path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!attributesOf(path, data)) throw ioError(static_cast<int>(::GetLastError()));
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) throw ioError(ERROR_DIRECTORY);
    // The other methods append a bare name to path_, so it must end in a separator: "C:\Data"
    // becomes "C:\Data\", while "C:\" stays as it is.
    if (!path_.empty() && path_.back() != '\\' && path_.back() != '/') path_ += '\\';
}

// Nothing to release: the constructor opens no handle, and each read goes by full path, so it sees
// whatever folder has that path at the time.
OpenFolder::~OpenFolder() = default;

void OpenFolder::stat(const std::string& name, std::int64_t& size, std::int64_t& mtime) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!attributesOf(path_ + name, data)) {
        size = -1;
        mtime = 0;
        return;
    }
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined;
    // high 1 and low 0 make 4294967296 bytes.
    size = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    mtime = unixSeconds(data.ftLastWriteTime);
}

bool OpenFolder::isLink(const std::string& name) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return attributesOf(path_ + name, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::int64_t OpenFolder::ownDate() const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return attributesOf(path_, data) ? unixSeconds(data.ftLastWriteTime) : 0;
}

}  // namespace orv
