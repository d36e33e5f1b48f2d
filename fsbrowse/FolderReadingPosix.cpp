#include "fsbrowse/FolderReading.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif
#include <unistd.h>

#include "app/Error.h"
#include "fsbrowse/FolderNames.h"
#include "fsbrowse/Names.h"

namespace fs = std::filesystem;

namespace orv::fsbrowse {

namespace {

// What kind of entry a listing keeps; anything else (a device, a pipe, a broken link) is in neither list.
enum class EntryKind { Folder, File, Other };

// One reading of a folder; `error` is the errno of a folder that could not be opened at all. Entries whose
// type cannot be read are left out, and an entry that cannot be read ends the listing, as a failing FindNext
// does.
struct Listing : FolderNames {
    // The folders that are symbolic links, as this reading found them; linksKnown is false when some
    // folder's entry did not tell whether it is one.
    std::vector<std::string> linkFolders;
    bool linksKnown = true;
};

void keep(Listing& listing, std::string name, EntryKind kind) {
    if (kind == EntryKind::Folder)
        listing.folders.push_back(std::move(name));
    else if (kind == EntryKind::File)
        listing.files.push_back(std::move(name));
}

// The reading shared by the reads inside a SharedFolderReads scope: the last folder read on this thread,
// and, on Linux and the like, the folders open on the way down to it.
struct OpenFolder {
    std::string path;
    int fd;
};

struct SharedReading {
    int scopes = 0;
    std::string folder;
    std::shared_ptr<const Listing> listing;
    // A walk goes down one level at a time: each folder is opened relative to its parent's descriptor, which
    // is still open here, instead of looking up its whole path again. The last one is the folder last read.
    std::vector<OpenFolder> chain;
    // The folder the process was last moved into inside the scope ("" when unknown): a walk enters each
    // folder from the directory list and again from the file list.
    std::string entered;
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

void closeChain(SharedReading& shared) {
    for (const OpenFolder& f : shared.chain) ::close(f.fd);
    shared.chain.clear();
}

// Opens an absolute folder inside a scope: relative to its parent when the parent is the chain's last open
// folder, else by its whole path; it becomes the chain's last. Returns the descriptor (owned by the chain)
// or -1 with errno set.
int openInChain(SharedReading& shared, const std::string& folder) {
    std::vector<OpenFolder>& chain = shared.chain;
    while (!chain.empty() && !isAncestor(chain.back().path, folder)) {
        ::close(chain.back().fd);
        chain.pop_back();
    }
    int fd = -1;
    const std::size_t slash = folder.rfind('/');
    if (!chain.empty() && slash != std::string::npos && slash + 1 < folder.size() &&
        (chain.back().path == std::string_view(folder).substr(0, slash) || (slash == 0 && chain.back().path == "/"))) {
        fd = ::openat(chain.back().fd, folder.c_str() + slash + 1, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) return -1;
    if (chain.size() >= MaxOpenFolders) {
        ::close(chain.front().fd);
        chain.erase(chain.begin());
    }
    chain.push_back({folder, fd});
    return fd;
}

// Calls entry(name, type) for every entry of the folder open at `fd`, which stays open. Returns 0, or the
// errno of the read that failed and whether any entry came before it.
#if defined(__linux__)
template <class Entry>
int forEachEntry(int fd, bool& any, Entry&& entry) {
    // getdents64 on the descriptor itself: no second descriptor for a directory stream.
    alignas(8) static thread_local char buffer[32768];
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
    }
}
#else
template <class Entry>
int forEachEntry(int fd, bool& any, Entry&& entry) {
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
// and entries of unknown type cost a further look-up.
Listing readListingAt(int fd) {
    Listing listing;
    bool visible = false;
    bool any = false;
    const int error = forEachEntry(fd, any, [&](const char* name, unsigned char type) {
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
        keep(listing, name, kind);
    });
    // A folder whose very first entry cannot be read fails as a whole, like one that cannot be opened.
    if (error != 0 && !visible) listing.error = error;
    sortNames(listing.folders);
    sortNames(listing.files);
    return listing;
}

Listing readListing(const std::string& folder) {
    SharedReading& shared = sharedReading();
    if (shared.scopes > 0 && !folder.empty() && folder.front() == '/') {
        const int fd = openInChain(shared, folder);
        if (fd < 0) {
            Listing listing;
            listing.error = errno;
            return listing;
        }
        return readListingAt(fd);
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        Listing listing;
        listing.error = errno;
        return listing;
    }
    Listing listing = readListingAt(fd);
    ::close(fd);
    return listing;
}

std::shared_ptr<const Listing> listingOf(const std::string& folder) {
    SharedReading& shared = sharedReading();
    // A relative path names another folder once the current directory moves: it is never shared.
    if (shared.scopes == 0 || folder.empty() || folder.front() != '/')
        return std::make_shared<const Listing>(readListing(folder));
    if (!shared.listing || shared.folder != folder) {
        shared.listing = std::make_shared<const Listing>(readListing(folder));
        shared.folder = folder;
    }
    return shared.listing;
}

}  // namespace

std::shared_ptr<const FolderNames> folderNamesOf(const std::string& folder) { return listingOf(folder); }

void enterFolder(const std::string& path) {
    SharedReading& shared = sharedReading();
    if (shared.scopes == 0) {
        if (::chdir(path.c_str()) != 0) throw ioError(errno);
        return;
    }
    if (!shared.entered.empty() && shared.entered == path) return;
    // The folder just read is still open: entering it by its descriptor looks up no path.
    if (!shared.chain.empty() && shared.chain.back().path == path) {
        if (::fchdir(shared.chain.back().fd) != 0) throw ioError(errno);
        shared.entered = path;
        return;
    }
    shared.entered.clear();
    if (::chdir(path.c_str()) != 0) throw ioError(errno);
    if (!path.empty() && path.front() == '/') shared.entered = path;
}

std::vector<std::string> readSubfolders(const std::string& folder, std::vector<bool>& links, bool& linksKnown) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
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

unsigned long long sharedReadsGeneration() {
    const SharedReading& shared = sharedReading();
    return shared.scopes > 0 ? shared.generation : 0;
}

std::vector<std::string> readSubfolders(const std::string& folder, FolderIdentity& identity) {
    const std::shared_ptr<const Listing> listing = listingOf(folder);
    if (listing->error != 0) throw ioError(listing->error);
    // Asked for here only, not by every reading: a walk would pay a system call per folder for nothing.
    // Inside a scope the folder just read is still open and is examined itself.
    const SharedReading& shared = sharedReading();
    struct stat st {};
    if (shared.scopes > 0 && !shared.chain.empty() && shared.chain.back().path == folder) {
        if (::fstat(shared.chain.back().fd, &st) != 0) throw ioError(errno);
    } else {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw ioError(errno);
        const int status = ::fstat(fd, &st);
        const int error = errno;
        ::close(fd);
        if (status != 0) throw ioError(error);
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
        shared.listing.reset();
        shared.folder.clear();
        shared.entered.clear();
        closeChain(shared);
    }
}

}  // namespace orv::fsbrowse
