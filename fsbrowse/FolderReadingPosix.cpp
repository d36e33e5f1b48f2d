#include "fsbrowse/FolderReading.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <linux/openat2.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#endif
#include <unistd.h>

#include "app/Error.h"
#include "fsbrowse/FolderNames.h"
#include "fsbrowse/FolderReadingPosix.h"
#include "fsbrowse/Names.h"

namespace orv::fsbrowse {

namespace {

// What kind of entry a listing keeps; anything else (a device, a pipe, a broken link) is in neither list.
enum class EntryKind { Folder, File, Other };

// The reading shared by the reads inside a SharedFolderReads scope: the last folder read on this thread,
// and the folders open on the way down to it.
struct SharedReading {
    int scopes = 0;
    std::string folder;
    std::shared_ptr<const Listing> listing;
    // The walk's reading ahead, while the walk keeps to its order.
    FolderReadAhead::Reader* readAhead = nullptr;
    // A walk goes down one level at a time: each folder is opened relative to its parent's descriptor, which
    // is still open here, instead of looking up its whole path again. The last one is the folder last read or
    // entered.
    std::vector<ChainedFolder> chain;
    // The folder the process was last moved into inside the scope ("" when unknown): a walk enters each
    // folder from the directory list and again from the file list.
    std::string entered;
    // Whether the folder just read ahead could be entered, as its reader found (Listing::entered), by the
    // descriptor that became the chain's last.
    bool enteredAhead = false;
    // The folder entered last when the process is not in it yet ("" when it is). A folder that its reader
    // found could be entered, the walk enters without a system call of its own; the process moves into the
    // last of them only when the current directory is needed. Moving a whole process into every folder of a
    // walk cost about a tenth of a warm walk's time.
    std::string pending;
    // Counts the outermost scopes opened on this thread.
    unsigned long long generation = 0;
};

SharedReading& sharedReading() {
    thread_local SharedReading shared;
    return shared;
}

// A symbolic link counts as what it leads to; a broken one, or one whose target cannot be examined, is none.
EntryKind kindAt(int folderFd, const char* name) {
    struct stat st {};
    if (::fstatat(folderFd, name, &st, 0) != 0) return EntryKind::Other;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    return EntryKind::Other;
}

bool isAncestor(const std::string& ancestor, const std::string& path) {
    if (path.size() <= ancestor.size() || path.compare(0, ancestor.size(), ancestor) != 0) return false;
    return ancestor.back() == '/' || path[ancestor.size()] == '/';
}

// Deep enough for any walk to go down from its parents, low enough to leave descriptors to the rest.
constexpr std::size_t MaxOpenFolders = 64;

std::atomic<void (*)(const std::string&)> folderOpenHook{nullptr};
std::atomic<bool (*)(const std::string&)> cacheAnswerHook{nullptr};

// Opens a folder by its whole path, following symbolic links as any lookup of the path does; a path longer
// than the system takes in one piece, which a walk going down by descriptors reaches, is gone down a folder
// at a time. Returns the descriptor or -1 with errno set.
int openByPath(const std::string& path, int flags) {
    const int whole = ::open(path.c_str(), flags);
    if (whole >= 0 || errno != ENAMETOOLONG || path.empty() || path.front() != '/') return whole;
    int fd = ::open("/", PassFlags);
    for (std::size_t start = 1; fd >= 0 && start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            const bool last = path.find_first_not_of('/', end) == std::string::npos;
            const int next = ::openat(fd, path.substr(start, end - start).c_str(), last ? flags : PassFlags);
            const int error = errno;
            ::close(fd);
            fd = next;
            errno = error;
        }
        start = end + 1;
    }
    return fd;
}

void addToChain(std::vector<ChainedFolder>& chain, std::string path, int fd) {
    // The first folder stays open: the rest of the walk lies below it and is found again from it.
    if (chain.size() >= MaxOpenFolders) {
        ::close(chain[1].fd);
        chain.erase(chain.begin() + 1);
    }
    chain.push_back({std::move(path), fd});
}

// Calls entry(name, type) for every entry of the folder open at `fd`, which stays open. Returns 0, or the
// errno of the read that failed and whether any entry came before it.
#if defined(__linux__)
template <class Entry>
int forEachEntry(int fd, bool& any, Entry&& entry, bool endsShort = false) {
    // getdents64 on the descriptor itself: no second descriptor for a directory stream.
    alignas(8) static thread_local char buffer[32768];
    // Room for any one entry: its fixed part and a name of 255 bytes with its NUL, rounded up.
    constexpr long AnyEntry = 512;
    any = false;
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n < 0) return errno;
        if (n == 0) return 0;
        for (long pos = 0; pos < n;) {
            const auto* d = reinterpret_cast<const struct dirent64*>(buffer + pos);
            pos += d->d_reclen;
            entry(d->d_name, d->d_type);
            any = true;
        }
        // The next reading would only say that the folder ended: a system call for each folder of a walk.
        if (endsShort && n + AnyEntry <= static_cast<long>(sizeof buffer)) return 0;
    }
}
#else
template <class Entry>
int forEachEntry(int fd, bool& any, Entry&& entry, bool = false) {
    any = false;
    const int own = ::dup(fd);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (dir == nullptr) {
        const int error = errno;
        if (own >= 0) ::close(own);
        return error;
    }
    int error = 0;
    for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) {
            error = errno;
            break;
        }
        entry(d->d_name, d->d_type);
        any = true;
    }
    ::closedir(dir);
    return error;
}
#endif

// One pass over the folder open at `fd`: the type comes with each entry on most file systems, so only links
// and entries of unknown type cost a further look-up. The folders go to the listing, and each file to
// file(name), for the caller to keep as it likes; the file names are not sorted.
template <class File>
void scanFolderAt(int fd, Listing& listing, File&& file, bool endsShort = false) {
    bool visible = false;
    bool any = false;
    const int error = forEachEntry(
        fd, any,
        [&](const char* name, unsigned char type) {
            if (name[0] == '.') {  // hidden, and "." and ".." with them
                if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) visible = true;
                return;
            }
            visible = true;
            EntryKind kind = EntryKind::Other;
            switch (type) {
            case DT_DIR: kind = EntryKind::Folder; break;
            case DT_REG: kind = EntryKind::File; break;
            case DT_LNK:
                kind = kindAt(fd, name);
                if (kind == EntryKind::Folder) listing.linkFolders.emplace_back(name);
                break;
            case DT_UNKNOWN:
                kind = kindAt(fd, name);
                if (kind == EntryKind::Folder) listing.linksKnown = false;
                break;
            default: break;
            }
            if (kind == EntryKind::Folder)
                listing.folders.emplace_back(name);
            else if (kind == EntryKind::File)
                file(name);
        },
        endsShort);
    // A folder whose very first entry cannot be read fails as a whole, like one that cannot be opened.
    if (error != 0 && !visible) listing.error = error;
    sortNames(listing.folders);
}

Listing readListingAt(int fd) {
    Listing listing;
    scanFolderAt(fd, listing, [&listing](const char* name) { listing.files.emplace_back(name); });
    sortNames(listing.files);
    return listing;
}

// After an open that failed for want of descriptors: the walk's readers give theirs back, for good, and the
// open is to be tried again. False when there were none to give back, or the open failed otherwise.
bool tookBackDescriptors(SharedReading& shared) {
    if ((errno != EMFILE && errno != ENFILE) || shared.readAhead == nullptr) return false;
    giveBackDescriptors(*shared.readAhead);
    shared.readAhead = nullptr;
    return true;
}

// openInChain on the walk's chain. When no descriptor is left for it, the readers give theirs back first;
// then the chain lets go of the folders between its top and its last, which it opens again, each from its
// parent, when the walk comes back up to them.
int openInSharedChain(SharedReading& shared, const std::string& folder, int flags, bool reuse) {
    constexpr int Tries = 4;
    int fd = -1;
    for (int tried = 0; tried < Tries; ++tried) {
        fd = openInChain(shared.chain, folder, flags, reuse);
        if (fd >= 0 || tookBackDescriptors(shared)) {
            if (fd >= 0) return fd;
            continue;
        }
        if (errno != EMFILE && errno != ENFILE) return fd;
        // As addToChain lets go of a folder past its bound: the top and the last stay.
        if (shared.chain.size() < 3) return fd;
        const int error = errno;
        const auto from = shared.chain.begin() + 1, to = shared.chain.end() - 1;
        for (auto at = from; at != to; ++at) ::close(at->fd);
        shared.chain.erase(from, to);
        errno = error;
    }
    return fd;
}

Listing readListing(const std::string& folder) {
    SharedReading& shared = sharedReading();
    if (shared.scopes > 0 && !folder.empty() && folder.front() == '/') {
        const int fd = openInSharedChain(shared, folder, ReadFlags, false);
        if (fd < 0) {
            Listing listing;
            listing.error = errno;
            return listing;
        }
        return readListingAt(fd);
    }
    const int fd = ::open(folder.c_str(), ReadFlags);
    if (fd < 0) {
        Listing listing;
        listing.error = errno;
        return listing;
    }
    Listing listing = readListingAt(fd);
    ::close(fd);
    return listing;
}

}  // namespace

void closeChain(std::vector<ChainedFolder>& chain) {
    for (const ChainedFolder& f : chain) ::close(f.fd);
    chain.clear();
}

namespace {

#if defined(__linux__) && defined(SYS_openat2) && defined(RESOLVE_CACHED)
// Whether the kernel opens by its caches alone when asked; cleared for good where it cannot.
std::atomic<bool> cachedOpensWork{true};

// openat2 of `name` in the folder open at `dirFd`, resolved as `resolve` asks.
int openAt2(int dirFd, const char* name, int flags, std::uint64_t resolve) {
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = resolve;
    return static_cast<int>(::syscall(SYS_openat2, dirFd, name, &how, sizeof how));
}
#endif

// openat of `name`, the last part of `path`, clearing `cached` when the name was not found in the kernel's
// caches without going to the disk. The kernel is asked first to open by its caches alone; where that fails
// the name is opened as usual, and any answer but a descriptor counts as not known to be cached. A test's
// answer, where one is set, stands for the kernel's.
int openAtTellingCached(int dirFd, const char* name, const std::string& path, int flags, bool& cached) {
    if (const auto answer = cacheAnswerHook.load()) {
        if (!answer(path)) cached = false;
        return ::openat(dirFd, name, flags);
    }
#if defined(__linux__) && defined(SYS_openat2) && defined(RESOLVE_CACHED)
    if (cachedOpensWork.load(std::memory_order_relaxed)) {
        const int fd = openAt2(dirFd, name, flags, RESOLVE_CACHED);
        if (fd >= 0) return fd;
        if (errno == ENOSYS || errno == EINVAL || errno == E2BIG || errno == EPERM)
            cachedOpensWork.store(false, std::memory_order_relaxed);
    }
#endif
    cached = false;
    return ::openat(dirFd, name, flags);
}

// The folder `name` in the folder open at `dirFd`, looked up together with "." in it, so that a descriptor
// back says the folder may be searched too; through no symbolic link and onto no other file system, and by
// the kernel's caches alone where `cached` asks so (cleared when it would have to go to the disk). -1 where
// it cannot be opened so, or the system cannot be asked.
int openLookedInto(int dirFd, const std::string& name, int flags, bool* cached) {
#if defined(__linux__) && defined(SYS_openat2) && defined(RESOLVE_CACHED)
    if (cacheAnswerHook.load() != nullptr || !cachedOpensWork.load(std::memory_order_relaxed)) return -1;
    const std::string inside = name + "/.";
    constexpr std::uint64_t Within = RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV;
    if (cached != nullptr) {
        const int fd = openAt2(dirFd, inside.c_str(), flags, Within | RESOLVE_CACHED);
        if (fd >= 0 || errno != EAGAIN) return fd;
        *cached = false;
    }
    return openAt2(dirFd, inside.c_str(), flags, Within);
#else
    (void)dirFd, (void)name, (void)flags, (void)cached;
    return -1;
#endif
}

}  // namespace

bool diskEndsReadingsShort(int fd) {
#if defined(__linux__)
    // The ext file systems read a folder on until the caller's buffer is full or the folder ends, and ask
    // nothing more of a folder entered than of one looked into.
    constexpr long ExtFamily = 0xEF53;
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && static_cast<long>(fs.f_type) == ExtFamily;
#else
    (void)fd;
    return false;
#endif
}

int openInChain(std::vector<ChainedFolder>& chain, const std::string& folder, int flags, bool reuse, bool* cached,
                bool* searchable) {
    if (searchable != nullptr) *searchable = false;
    while (!chain.empty() && !isAncestor(chain.back().path, folder) && !(reuse && chain.back().path == folder)) {
        ::close(chain.back().fd);
        chain.pop_back();
    }
    if (!chain.empty() && chain.back().path == folder) return chain.back().fd;
    if (chain.empty()) {
        if (cached != nullptr) *cached = false;
        const int fd = openByPath(folder, flags);
        if (fd >= 0) addToChain(chain, folder, fd);
        return fd;
    }
    std::size_t start = chain.back().path.size();
    while (start < folder.size()) {
        if (folder[start] == '/') {
            ++start;
            continue;
        }
        std::size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        std::string path = folder.substr(0, end);
        if (const auto hook = folderOpenHook.load()) hook(path);
        const bool last = folder.find_first_not_of('/', end) == std::string::npos;
        const std::string name = folder.substr(start, end - start);
        const int nameFlags = (last ? flags : PassFlags) | O_NOFOLLOW;
        int fd = -1;
        if (last && searchable != nullptr) {
            fd = openLookedInto(chain.back().fd, name, nameFlags, cached);
            *searchable = fd >= 0;
        }
        // Not looked into (it may not be searched, or lies on another file system): opened as any other.
        if (fd < 0)
            fd = cached != nullptr ? openAtTellingCached(chain.back().fd, name.c_str(), path, nameFlags, *cached)
                                   : ::openat(chain.back().fd, name.c_str(), nameFlags);
        if (fd < 0) return -1;
        addToChain(chain, std::move(path), fd);
        start = end;
    }
    return chain.back().fd;
}

bool takeIntoChain(std::vector<ChainedFolder>& chain, const std::string& folder, int fd) {
    while (!chain.empty() && !isAncestor(chain.back().path, folder) && chain.back().path != folder) {
        ::close(chain.back().fd);
        chain.pop_back();
    }
    if (!chain.empty() && chain.back().path == folder) {
        ::close(fd);
        return false;
    }
    addToChain(chain, folder, fd);
    return true;
}

int forEachEntryOf(int fd, bool& any, const std::function<void(const char* name, unsigned char type)>& entry) {
    return forEachEntry(fd, any, entry);
}

void scanFolderInto(int fd, Listing& listing, std::string& fileNames, bool endsShort) {
    scanFolderAt(
        fd, listing, [&fileNames](const char* name) { fileNames.append(name, std::strlen(name) + 1); }, endsShort);
}

bool walkMayReadAhead() {
    const SharedReading& shared = sharedReading();
    return shared.scopes > 0 && shared.readAhead == nullptr;
}

void setWalkReadAhead(FolderReadAhead::Reader* reader) { sharedReading().readAhead = reader; }

FolderReadAhead::Reader* walkReadAhead() { return sharedReading().readAhead; }

namespace {

std::shared_ptr<const Listing> listingOf(const std::string& folder) {
    SharedReading& shared = sharedReading();
    // A relative path names another folder once the current directory moves: it is never shared.
    if (shared.scopes == 0 || folder.empty() || folder.front() != '/') {
        settleCurrentDirectory();
        return std::make_shared<const Listing>(readListing(folder));
    }
    if (!shared.listing || shared.folder != folder) {
        std::shared_ptr<const Listing> ahead;
        shared.enteredAhead = false;
        if (shared.readAhead != nullptr) {
            bool on = false;
            int fd = -1;
            ahead = takeReadAhead(*shared.readAhead, folder, on, fd);
            if (!on) shared.readAhead = nullptr;
            if (fd >= 0) shared.enteredAhead = takeIntoChain(shared.chain, folder, fd) && ahead && ahead->entered;
        }
        shared.listing = ahead ? std::move(ahead) : std::make_shared<const Listing>(readListing(folder));
        shared.folder = folder;
    }
    return shared.listing;
}

}  // namespace

std::shared_ptr<const FolderNames> folderNamesOf(const std::string& folder) { return listingOf(folder); }

void enterFolder(const std::string& path) {
    SharedReading& shared = sharedReading();
    if (shared.scopes == 0) {
        if (::chdir(path.c_str()) != 0) throw folderError(path, errno);
        return;
    }
    if (!shared.entered.empty() && shared.entered == path) return;
    // A relative path names another folder once the current directory moves: it takes no part in the chain.
    if (path.empty() || path.front() != '/') {
        settleCurrentDirectory();
        shared.entered.clear();
        if (::chdir(path.c_str()) != 0) throw folderError(path, errno);
        return;
    }
    shared.entered.clear();
    // The folder just read ahead, entered by its reader by the very descriptor the walk would enter it by.
    if (shared.enteredAhead && shared.folder == path && !shared.chain.empty() && shared.chain.back().path == path) {
        shared.pending = path;
        shared.entered = path;
        return;
    }
    // Entered by a descriptor of the chain: the folder just read as it is (also one read ahead, by the
    // descriptor its reader read it by), any other one gone down to from its parent, never through a link.
    shared.enteredAhead = false;
    const int fd = openInSharedChain(shared, path, PassFlags, true);
    if (fd < 0 || ::fchdir(fd) != 0) throw folderError(path, errno);
    shared.pending.clear();
    shared.entered = path;
}

namespace {

// Moves the process into the folder whose entering waited, by the chain's descriptor of it (opened again
// from its parent when the chain has moved on since). Returns 0, or the errno of the failing step.
int movePending(SharedReading& shared) {
    if (shared.pending.empty()) return 0;
    const std::string folder = std::exchange(shared.pending, std::string());
    shared.enteredAhead = false;
    const int fd = openInSharedChain(shared, folder, PassFlags, true);
    if (fd >= 0 && ::fchdir(fd) == 0) return 0;
    const int error = errno;
    shared.entered.clear();
    return error;
}

}  // namespace

void settleCurrentDirectory() {
    SharedReading& shared = sharedReading();
    if (shared.pending.empty()) return;
    const std::string folder = shared.pending;
    if (const int error = movePending(shared)) throw folderError(folder, error);
}

std::vector<std::string> readSubfolders(const std::string& folder, std::vector<bool>& links, bool& linksKnown) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw folderError(folder, listing->error);
    links.assign(listing->folders.size(), false);
    linksKnown = listing->linksKnown;
    for (const std::string& link : listing->linkFolders) {
        const auto at = std::lower_bound(listing->folders.begin(), listing->folders.end(), link,
                                         [](const std::string& a, const std::string& b) { return nameLess(a, b); });
        if (at != listing->folders.end() && *at == link)
            links[static_cast<std::size_t>(at - listing->folders.begin())] = true;
    }
    return listing->folders;
}

void setFolderOpenHookForTests(void (*hook)(const std::string&)) { folderOpenHook.store(hook); }

void setCacheAnswerForTests(bool (*cached)(const std::string& folder)) { cacheAnswerHook.store(cached); }

unsigned long long sharedReadsGeneration() {
    const SharedReading& shared = sharedReading();
    return shared.scopes > 0 ? shared.generation : 0;
}

std::vector<std::string> readSubfolders(const std::string& folder, FolderIdentity& identity) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw folderError(folder, listing->error);
    // Asked for here only, not by every reading: a walk would pay a system call per folder for nothing.
    // Inside a scope the folder just read is still open and is examined itself.
    const SharedReading& shared = sharedReading();
    struct stat st {};
    if (shared.scopes > 0 && !shared.chain.empty() && shared.chain.back().path == folder) {
        if (::fstat(shared.chain.back().fd, &st) != 0) throw folderError(folder, errno);
    } else {
        const int fd = ::open(folder.c_str(), ReadFlags);
        if (fd < 0) throw folderError(folder, errno);
        const int status = ::fstat(fd, &st);
        const int error = errno;
        ::close(fd);
        if (status != 0) throw folderError(folder, error);
    }
    identity = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return listing->folders;
}

SharedFolderReads::SharedFolderReads() {
    SharedReading& shared = sharedReading();
    if (shared.scopes++ == 0) {
        ++shared.generation;
        shared.entered.clear();
    }
}

SharedFolderReads::~SharedFolderReads() {
    SharedReading& shared = sharedReading();
    if (--shared.scopes == 0) {
        // Where that fails, the folder entered last has gone or changed since the walk entered it: the process
        // stays in the folder it was moved into before.
        movePending(shared);
        shared.enteredAhead = false;
        shared.listing.reset();
        shared.folder.clear();
        shared.entered.clear();
        closeChain(shared.chain);
    }
}

}  // namespace orv::fsbrowse
