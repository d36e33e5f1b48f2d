#pragma once

// A folder open for the reads of its entries' sizes and dates, each system its own way
// (CatalogueFolderPosix.cpp, CatalogueFolderWindows.cpp; the build picks one).

#include <cstdint>
#include <string>

namespace orv {

class OpenFolder {
public:
    // Throws orv::ioError with the system's code when the folder cannot be opened.
    explicit OpenFolder(const std::string& path);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    // The entry's size and date (seconds since 1970) as a link leads to them; for a link that leads nowhere,
    // its own. A name gone since the folder was read gets size -1.
    void stat(const std::string& name, std::int64_t& size, std::int64_t& mtime) const;
    bool isLink(const std::string& name) const;
    std::int64_t ownDate() const;

private:
    std::string path_;
    std::intptr_t handle_ = -1;
};

}  // namespace orv
