#include "app/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Error.h"
#include "app/UnfinishedReplacements.h"

namespace orv {

namespace {

// Owns a descriptor so that every error path closes it.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now and reports whether the system accepted the data.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        // Linux releases the descriptor also when close is interrupted: EINTR is no loss.
        return ::close(fd) == 0 || errno == EINTR;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string baseOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

// Six characters that differ from call to call and from process to process.
std::string uniqueSuffix() {
    static std::atomic<unsigned long long> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    unsigned long long x = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(::getpid()) << 20) ^ (counter++ * 0x9E3779B97F4A7C15ull);
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix += digits[x % 36];
        x /= 36;
    }
    return suffix;
}

// What stands under the name now: nothing, a regular file (its mode returned), a symbolic link, or
// something no file may be written over. errno holds the reason when false.
bool mayReplace(const std::string& fileName, mode_t& keptMode, bool& keepMode) {
    keepMode = false;
    struct stat info {};
    if (::lstat(fileName.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR;  // creating the new file tells the real reason
    if (S_ISREG(info.st_mode)) {
        // The rename would never look at the file's own permission: a file its user may not write is refused
        // as opening it for writing would refuse it. As the effective user, so that root writes it, as a
        // shell's ">" does for root.
        if (::faccessat(AT_FDCWD, fileName.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return false;
        keptMode = info.st_mode & 07777;
        keepMode = true;
        return true;
    }
    if (S_ISLNK(info.st_mode)) return true;
    errno = S_ISDIR(info.st_mode) ? EISDIR : 0;
    return false;
}

}  // namespace

void removeUnfinishedFile(const std::string& name) noexcept { ::unlink(name.c_str()); }

struct FileReplacement::Handle {
    std::string target;
    std::string temporary;
    WriteErrors errors = WriteErrors::WholeText;
    Descriptor file;
    bool committed = false;

    // The error of the step that failed, errno read at once.
    Error creating(int err) const {
        if (errors == WriteErrors::LineByLine) return err == 0 ? inOutError(5) : ioError(err);
        return err == 0 ? cannotCreateFile(target, NotARegularFile) : cannotCreateFile(target, err);
    }
    // Thrown here: the whole-text write's error carries the system's code, which a copy as Error would lose.
    [[noreturn]] void throwWriting(int err) const {
        if (errors == WriteErrors::LineByLine) throw ioError(err != 0 ? err : EIO);
        throw streamWriteError(err);
    }
};

FileReplacement::FileReplacement(const std::string& fileName, WriteErrors errors) : handle_(new Handle) {
    Handle& h = *handle_;
    h.target = fileName;
    h.errors = errors;
    mode_t keptMode = 0;
    bool keepMode = false;
    if (fileName.empty()) throw h.creating(ENOENT);
    if (!mayReplace(fileName, keptMode, keepMode)) throw h.creating(errno);

    // The new file stands beside the old one, so that renaming it is one step on one file system. A name
    // too long to carry a suffix gives a short one of its own.
    const std::string folder = folderOf(fileName);
    const std::string base = baseOf(fileName);
    for (int attempt = 0;; ++attempt) {
        const std::string suffix = ".orv-" + uniqueSuffix();
        h.temporary = folder + "." + (base.size() + suffix.size() < 250 ? base : std::string("page")) + suffix;
        h.file.reset(::open(h.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (h.file.get() >= 0) {
            trackUnfinishedReplacement(h.temporary);
            break;
        }
        if (errno != EEXIST || attempt >= 100) {
            const int err = errno;
            h.temporary.clear();
            throw h.creating(err);
        }
    }
    // A file replaced keeps who may read it.
    if (keepMode) (void)::fchmod(h.file.get(), keptMode);
}

FileReplacement::~FileReplacement() {
    if (!handle_->committed && !handle_->temporary.empty()) {
        handle_->file.reset(-1);
        ::unlink(handle_->temporary.c_str());
        untrackUnfinishedReplacement(handle_->temporary);
    }
}

void FileReplacement::write(std::string_view bytes) {
    if (!writeAll(handle_->file.get(), bytes)) handle_->throwWriting(errno);
}

void FileReplacement::commit() {
    Handle& h = *handle_;
    // The data on disk before the name moves: a crash after the rename never shows a file cut short.
    if (::fsync(h.file.get()) != 0 && errno != EINVAL) h.throwWriting(errno);
    // A delayed write error shows only here.
    if (!h.file.close()) h.throwWriting(errno);
    mode_t keptMode = 0;
    bool keepMode = false;
    // Something else may have taken the name while the file was written.
    if (!mayReplace(h.target, keptMode, keepMode) || ::rename(h.temporary.c_str(), h.target.c_str()) != 0)
        throw h.creating(errno);
    h.committed = true;
    untrackUnfinishedReplacement(h.temporary);
    // The rename itself reaches the disk with its folder; a folder that cannot be synced loses nothing.
    const std::string folder = folderOf(h.target);
    Descriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) (void)::fsync(dir.get());
}

namespace {

// The magic number of the /proc file system (linux/magic.h).
constexpr long ProcFileSystem = 0x9fa0;

// Where a name the user gave for the page ends.
struct OutputPlace {
    enum Kind { Replace, WriteThrough, Descriptor } kind = Replace;
    std::string path;  // the file to replace, or the name to open
    int descriptor = -1;  // a descriptor of this process open for writing
};

bool allDigits(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Follows the name as the system would open it, one symbolic link at a time, each folder on the way made
// canonical: a link's target is known by the real folder it lies in, and a name inside /proc (which
// /dev/stdout and /dev/fd/N reach) is never a place to rename anything in. Throws the error opening the
// name would give.
OutputPlace placeOfOutput(const std::string& fileName) {
    std::string name = fileName;
    for (int links = 0;; ++links) {
        if (links > 40) throw cannotCreateFile(fileName, ELOOP);
        const std::string folder = folderOf(name);
        const std::string base = baseOf(name);
        if (base.empty() || base == "." || base == "..") throw cannotCreateFile(fileName, EISDIR);
        char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
        if (real == nullptr) throw cannotCreateFile(fileName, errno);
        std::string canonical = real;
        std::free(real);
        struct statfs system {};
        if (::statfs(canonical.c_str(), &system) == 0 && system.f_type == ProcFileSystem) {
            // A descriptor of this very process is taken as it stands, as the shell would hand it over:
            // reopening it would truncate a file appended to, and a socket cannot be reopened at all.
            if (canonical == "/proc/" + std::to_string(::getpid()) + "/fd" && allDigits(base)) {
                const int fd = std::atoi(base.c_str());
                const int flags = ::fcntl(fd, F_GETFL);
                if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return {OutputPlace::Descriptor, name, fd};
            }
            return {OutputPlace::WriteThrough, name, -1};
        }
        if (canonical.back() != '/') canonical += '/';
        const std::string path = canonical + base;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT) throw cannotCreateFile(fileName, errno);
            // Nothing there yet: made there, as a shell makes it, also at the end of a dangling link.
            return {OutputPlace::Replace, links == 0 ? fileName : path, -1};
        }
        if (S_ISLNK(info.st_mode)) {
            std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
            const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
            if (n < 0) throw cannotCreateFile(fileName, errno);
            target.resize(static_cast<std::size_t>(n));
            name = !target.empty() && target.front() == '/' ? target : canonical + target;
            continue;
        }
        // The name as given where no link was followed: the messages then name the file as the user did.
        if (S_ISREG(info.st_mode)) return {OutputPlace::Replace, links == 0 ? fileName : path, -1};
        if (S_ISDIR(info.st_mode)) throw cannotCreateFile(fileName, EISDIR);
        // A disk's own device is no place for a page, whoever asks.
        if (S_ISBLK(info.st_mode)) throw cannotCreateFile(fileName, NotARegularFile);
        return {OutputPlace::WriteThrough, path, -1};
    }
}

}  // namespace

struct NamedOutput::Handle {
    std::string name;
    std::string replaced;
    std::unique_ptr<FileReplacement> replacement;
    Descriptor stream;
};

NamedOutput::NamedOutput(const std::string& fileName) : handle_(new Handle) {
    Handle& h = *handle_;
    h.name = fileName;
    if (fileName.empty()) throw cannotCreateFile(fileName, ENOENT);
    const OutputPlace place = placeOfOutput(fileName);
    switch (place.kind) {
    case OutputPlace::Replace:
        h.replacement = std::make_unique<FileReplacement>(place.path);
        h.replaced = place.path;
        break;
    case OutputPlace::Descriptor:
        h.stream.reset(::fcntl(place.descriptor, F_DUPFD_CLOEXEC, 3));
        if (h.stream.get() < 0) throw cannotCreateFile(fileName, errno);
        break;
    case OutputPlace::WriteThrough:
        // As a shell's ">" opens it: a FIFO waits here for its reader.
        for (;;) {
            h.stream.reset(::open(place.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666));
            if (h.stream.get() >= 0 || errno != EINTR) break;
        }
        if (h.stream.get() < 0) throw cannotCreateFile(fileName, errno);
        break;
    }
}

NamedOutput::~NamedOutput() = default;

const std::string& NamedOutput::replacedFile() const { return handle_->replaced; }

void NamedOutput::write(std::string_view bytes) {
    Handle& h = *handle_;
    if (h.replacement) return h.replacement->write(bytes);
    if (!writeAll(h.stream.get(), bytes)) throw streamWriteError(errno);
}

void NamedOutput::commit() {
    Handle& h = *handle_;
    if (h.replacement) return h.replacement->commit();
    // A device or a pipe has nothing to sync; a file behind a descriptor is the shell's to keep.
    if (!h.stream.close()) throw streamWriteError(errno);
}

// Written over from its start and then cut to the length written, rather than opened with O_TRUNC: the
// result is the same, but ext4 flushes a file emptied by truncation on close, which made a tree walk that
// rewrites thousands of per-folder lists wait on the disk for seconds. A new file renamed over the list would
// be whole or absent by itself, but ext4 flushes a file renamed over another just the same (a walk's 10,000
// lists rewritten: 1 s in place, 10 to 17 s renamed). So the list is written in place and, when the write
// fails, removed: what stands under its name is the whole list or nothing, never a list cut short or empty.
// O_NONBLOCK: a FIFO of that name would otherwise wait for a reader forever before fstat could refuse it.
void writeOwnFile(const std::string& fileName, std::string_view bytes) {
    Descriptor file(::open(fileName.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
    if (file.get() < 0 && errno == ENXIO)  // a FIFO nobody reads
        throw cannotCreateFile(fileName, NotARegularFile);
    if (file.get() < 0) throw cannotCreateFile(fileName, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw cannotCreateFile(fileName, errno);
    if (!S_ISREG(info.st_mode)) throw cannotCreateFile(fileName, NotARegularFile);
    const auto length = static_cast<off_t>(bytes.size());
    // What was there before must not show through behind the part that was written.
    const bool written = writeAll(file.get(), bytes) &&
                         (info.st_size <= length || ::ftruncate(file.get(), length) == 0) && file.close();
    if (!written) {
        const int err = errno;
        file.reset(-1);
        removeOwnFile(fileName);
        throw streamWriteError(err);
    }
}

void removeOwnFile(const std::string& fileName) noexcept { ::unlink(fileName.c_str()); }

std::string readRegularFile(const std::string& fileName) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    Descriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) throw cannotOpenFile(fileName, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw cannotOpenFile(fileName, errno);
    if (S_ISDIR(info.st_mode)) throw cannotOpenFile(fileName, EISDIR);
    // /dev/zero never ends, a FIFO may never end: only a regular file has a size to read to.
    if (!S_ISREG(info.st_mode)) throw cannotOpenFile(fileName, NotARegularFile);
    std::string bytes;
    if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(file.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw streamReadError();
        if (n == 0) break;
        bytes.append(chunk, static_cast<std::size_t>(n));
        // A file that gave all its size in a short read is at its end: a small list (a walk reads them by the
        // ten thousand) is read with one call instead of two. Files that tell no size (those under /proc)
        // are read until the system says the end.
        if (static_cast<std::size_t>(n) < sizeof chunk && info.st_size > 0 &&
            bytes.size() >= static_cast<std::size_t>(info.st_size))
            break;
    }
    return bytes;
}

bool isSymbolicLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool isWritableFolder(const std::string& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool makeFolders(const std::string& folder) {
    std::string path;
    std::size_t start = 0;
    while (start <= folder.size()) {
        std::size_t slash = folder.find('/', start);
        if (slash == std::string::npos) slash = folder.size();
        path = folder.substr(0, slash);
        start = slash + 1;
        if (path.empty()) continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string makePrivateFolder(const std::string& prefix) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    if (base.back() != '/') base += '/';
    std::string pattern = base + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw cannotCreateFile(pattern, errno);
    return pattern + "/";
}

namespace {

// Empties the folder open as `dirFd` (the descriptor is taken over), never leaving it through a link.
void emptyFolder(int dirFd) {
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (::unlinkat(dirFd, name.c_str(), 0) == 0) continue;
        const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            emptyFolder(sub);
            ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
        }
    }
    ::closedir(dir);
}

}  // namespace

bool removeTree(const std::string& folder) noexcept {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return errno == ENOENT;
        emptyFolder(fd);
        if (::rmdir(folder.c_str()) == 0 || errno == ENOENT) return true;
    }
    return false;
}

FolderLock::FolderLock(const std::string& lockFile) {
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    handle_ = fd;
}

FolderLock::~FolderLock() {
    if (held()) ::close(static_cast<int>(handle_));
}

}  // namespace orv
