/*
 * Keeps one directory descriptor open for the object's whole life and looks names up relative to
 * it, so reads stay with the folder opened even if its path is renamed meanwhile.
 */
#include "cli/CatalogueFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/Error.h"

namespace orv {

OpenFolder::OpenFolder(const std::string& path) : path_(path) {
    handle_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A throw here leaves the destructor unrun, so that one closes only a descriptor really
    // opened.
    if (handle_ < 0) throw ioError(errno);
}

OpenFolder::~OpenFolder() { ::close(static_cast<int>(handle_)); }

void OpenFolder::stat(const std::string& name, std::int64_t& size, std::int64_t& mtime) const {
    const int fd = static_cast<int>(handle_);
    struct stat st {};
    // The second call, on the entry itself, runs only when following it failed, as with a dangling
    // link.
    if (::fstatat(fd, name.c_str(), &st, 0) != 0 && ::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        size = -1;
        mtime = 0;
        return;
    }
    size = static_cast<std::int64_t>(st.st_size);
    mtime = static_cast<std::int64_t>(st.st_mtime);
}

bool OpenFolder::isLink(const std::string& name) const {
    struct stat st {};
    return ::fstatat(static_cast<int>(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

std::int64_t OpenFolder::ownDate() const {
    struct stat st {};
    return ::fstat(static_cast<int>(handle_), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
}

}  // namespace orv
