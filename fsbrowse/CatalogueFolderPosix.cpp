#include "fsbrowse/CatalogueFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fsbrowse/FolderReadingPosix.h"

namespace orv::fsbrowse {

struct CatalogueFolder::State {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t date = 0;
};

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool isDots(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::string linkText(int fd, const char* name, std::int64_t size) {
    std::string text(static_cast<std::size_t>(size > 0 ? size : 256), '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(fd, name, text.data(), text.size());
        if (n < 0) return std::string();
        if (static_cast<std::size_t>(n) < text.size()) {
            text.resize(static_cast<std::size_t>(n));
            return text;
        }
        // The link changed since it was examined: read it again with room enough.
        text.resize(text.size() * 2);
    }
}

// The entry of `name` in the folder at `fd` from its own status. A link is listed as the link it is, with
// its own figures, and counts as a folder where it leads to one; one that leads nowhere is marked so.
void entryAt(int fd, const char* name, const struct stat& own, CatalogueEntry& entry) {
    entry.name = name;
    entry.size = static_cast<std::int64_t>(own.st_size);
    entry.mtime = static_cast<std::int64_t>(own.st_mtime);
    entry.link = S_ISLNK(own.st_mode);
    entry.dangling = false;
    entry.unexamined = false;
    entry.linkTarget.clear();
    if (entry.link) {
        struct stat target {};
        entry.dangling = ::fstatat(fd, name, &target, 0) != 0;
        entry.folder = !entry.dangling && S_ISDIR(target.st_mode);
        entry.linkTarget = linkText(fd, name, entry.size);
        return;
    }
    entry.folder = S_ISDIR(own.st_mode);
}

}  // namespace

CatalogueFolder::CatalogueFolder(CatalogueFolder&& other) noexcept = default;
CatalogueFolder& CatalogueFolder::operator=(CatalogueFolder&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}
CatalogueFolder::~CatalogueFolder() { close(); }

bool CatalogueFolder::isOpen() const { return state_ && state_->fd >= 0; }

void CatalogueFolder::close() {
    if (isOpen()) {
        ::close(state_->fd);
        state_->fd = -1;
    }
}

namespace {

int describe(int fd, dev_t& device, ino_t& inode, std::int64_t& date) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    device = st.st_dev;
    inode = st.st_ino;
    date = static_cast<std::int64_t>(st.st_mtime);
    return 0;
}

// Keeps a folder just opened (`fd`, or -1 with errno set) in `state`; the error that leaves it closed.
int keepOpened(CatalogueFolder::State& state, int fd) {
    if (fd < 0) return errno;
    const int error = describe(fd, state.device, state.inode, state.date);
    if (error != 0) {
        ::close(fd);
        return error;
    }
    state.fd = fd;
    return 0;
}

}  // namespace

CatalogueFolder CatalogueFolder::openNamed(const std::string& path, int& error) {
    CatalogueFolder folder;
    folder.state_ = std::make_unique<State>();
    error = keepOpened(*folder.state_, ::open(path.c_str(), FolderFlags));
    return folder;
}

CatalogueFolder CatalogueFolder::openSubfolder(const std::string& name, int& error) const {
    CatalogueFolder folder;
    folder.state_ = std::make_unique<State>();
    // O_NOFOLLOW: a folder swapped for a link since its parent was read is not entered. With O_DIRECTORY a
    // link then fails (ELOOP, or ENOTDIR on some systems) and so does a file put in its place.
    error = keepOpened(*folder.state_, ::openat(state_->fd, name.c_str(), FolderFlags | O_NOFOLLOW));
    return folder;
}

std::int64_t CatalogueFolder::date() const { return state_ ? state_->date : 0; }

bool CatalogueFolder::sameFolderAs(const CatalogueFolder& other) const {
    return state_ && other.state_ && state_->device == other.state_->device && state_->inode == other.state_->inode;
}

int readCatalogueEntries(int fd, const CatalogueChoice& choice, std::vector<CatalogueEntry>& entries,
                         HiddenTally& hidden) {
    CatalogueEntry entry;
    bool any = false;
    int unexamined = 0;
    const int error = forEachEntryOf(fd, any, [&](const char* name, unsigned char type) {
        if (isDots(name)) return;
        const bool hiddenName = name[0] == '.';
#if defined(DT_REG)
        // A list of folders alone never asks a file for its figures, unless it is to be counted as hidden.
        if (!choice.files && type == DT_REG && !(hiddenName && !choice.hidden)) return;
#else
        (void)type;
#endif
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return;  // gone meanwhile
            // A folder that may be read but not searched gives its names and no more: each is listed as the
            // reading tells its kind, and the folder counts as not read.
            if (unexamined == 0) unexamined = errno;
            if (hiddenName && !choice.hidden) {
                ++hidden.entries;
                return;
            }
            entry = CatalogueEntry{};
            entry.name = name;
            entry.unexamined = true;
#if defined(DT_DIR)
            entry.folder = type == DT_DIR;
            entry.link = type == DT_LNK;
#endif
            if (!choice.files && !entry.folder) return;
            entries.push_back(entry);
            return;
        }
        if (hiddenName && !choice.hidden) {
            ++hidden.entries;
            if (!S_ISDIR(st.st_mode)) hidden.bytes += static_cast<std::int64_t>(st.st_size);
            return;
        }
        if (!choice.files && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) return;
        entryAt(fd, name, st, entry);
        if (!choice.files && !entry.folder) return;
        entries.push_back(entry);
    });
    return error != 0 ? error : unexamined;
}

int CatalogueFolder::read(const CatalogueChoice& choice, std::vector<CatalogueEntry>& entries,
                          HiddenTally& hidden) const {
    return readCatalogueEntries(state_->fd, choice, entries, hidden);
}

std::optional<CatalogueFolder> CatalogueReadAhead::take(const std::string& path, std::vector<CatalogueEntry>& entries,
                                                        HiddenTally& hidden, bool& announced) {
    CatalogueAhead ahead;
    const bool read = takeCatalogueReadAhead(*readers_, path, ahead);
    announced = ahead.hooked;
    if (!read) return std::nullopt;
    CatalogueFolder folder;
    folder.state_ = std::make_unique<CatalogueFolder::State>();
    folder.state_->fd = ahead.fd;
    folder.state_->device = static_cast<dev_t>(ahead.device);
    folder.state_->inode = static_cast<ino_t>(ahead.inode);
    folder.state_->date = ahead.date;
    entries = std::move(ahead.entries);
    hidden = ahead.hidden;
    return folder;
}

std::size_t foldersToKeepOpen() {
    constexpr std::size_t Most = 128, Fewest = 2;
    return std::clamp<std::size_t>(freeDescriptors() / 4, Fewest, Most);
}

bool CatalogueFolder::look(const std::string& name, CatalogueEntry& entry) const {
    struct stat st {};
    if (::fstatat(state_->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    entryAt(state_->fd, name.c_str(), st, entry);
    return true;
}

}  // namespace orv::fsbrowse

namespace orv::fsbrowse {

int CatalogueFolder::openFile(const std::string& name, int& error) const {
    // Non-blocking, so that a name that became a FIFO meanwhile is not waited on; the type is checked on
    // what was opened.
    const int fd = ::openat(state_->fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace orv::fsbrowse
