#include "fsbrowse/FolderReading.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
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
    // The walk's reading ahead, while the walk keeps to its order; and whether `folder` is its reading, which
    // the walk then enters by its path (the reader's descriptor is not the walk's to keep).
    FolderReadAhead::Reader* readAhead = nullptr;
    bool listingReadAhead = false;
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

void closeChain(std::vector<OpenFolder>& chain) {
    for (const OpenFolder& f : chain) ::close(f.fd);
    chain.clear();
}

// Opens an absolute folder: relative to its parent when the parent is the chain's last open folder, else by
// its whole path; it becomes the chain's last. Returns the descriptor (owned by the chain) or -1 with errno
// set.
int openInChain(std::vector<OpenFolder>& chain, const std::string& folder) {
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
// and entries of unknown type cost a further look-up. The folders go to the listing, and each file to
// file(name), for the caller to keep as it likes; the file names are not sorted.
template <class File>
void scanFolderAt(int fd, Listing& listing, File&& file) {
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
        if (kind == EntryKind::Folder)
            listing.folders.emplace_back(name);
        else if (kind == EntryKind::File)
            file(name);
    });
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

// chdir, also for a path longer than the system takes in one piece, which a walk that opens each folder
// relative to its parent reaches: that one is gone down a folder at a time. Returns 0 or the errno.
int changeFolder(const std::string& path) {
    if (::chdir(path.c_str()) == 0) return 0;
    if (errno != ENAMETOOLONG || path.empty() || path.front() != '/') return errno;
#if defined(O_PATH)
    constexpr int Flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int Flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    int fd = ::open("/", Flags);
    for (std::size_t start = 1; fd >= 0 && start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            const int next = ::openat(fd, path.substr(start, end - start).c_str(), Flags);
            const int error = errno;
            ::close(fd);
            fd = next;
            errno = error;
        }
        start = end + 1;
    }
    if (fd < 0) return errno;
    const int status = ::fchdir(fd);
    const int error = errno;
    ::close(fd);
    return status == 0 ? 0 : error;
}

Listing readListing(const std::string& folder) {
    SharedReading& shared = sharedReading();
    if (shared.scopes > 0 && !folder.empty() && folder.front() == '/') {
        const int fd = openInChain(shared.chain, folder);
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

// The folders of a walk as its reader ahead hands them over. A folder without a listing is one the reader
// met trouble with (it could not be opened or read): the walk reads it itself, so that what fails, and how,
// is its own doing. The walk enters every folder itself, when it comes to it. The reader sorts the
// subfolders, which it goes down into; the files' names come as they were read, each ended by a NUL, and the
// walk's thread makes and sorts their list, which shares the work between the two threads about evenly.
struct FolderAhead {
    std::string path;
    std::shared_ptr<Listing> listing;
    std::string fileNames;
    std::size_t weight = 0;
};

// About what a reading holds in memory.
std::size_t weightOf(const Listing& listing, const std::string& fileNames) {
    std::size_t weight = sizeof(Listing) + fileNames.size();
    for (const auto* names : {&listing.folders, &listing.linkFolders})
        for (const std::string& name : *names) weight += sizeof(std::string) + name.size();
    return weight;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

}  // namespace

// Reads a walk's folders on a thread of its own and hands them over in the walk's order, at most a bounded
// number ahead of it.
class FolderReadAhead::Reader {
public:
    explicit Reader(std::string folder) : thread_(&Reader::run, this, std::move(folder)) {}

    ~Reader() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        room_.notify_one();
        thread_.join();
    }

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Takes the reading of `folder` when it is the next one read ahead and has a listing. False with `on`
    // cleared when `folder` is not the next one: the walk has left the order read ahead, which then stops
    // for good.
    std::shared_ptr<const Listing> take(const std::string& folder, bool& on) {
        FolderAhead ahead;
        if (!next(folder, ahead)) {
            on = false;
            return nullptr;
        }
        on = true;
        if (!ahead.listing) return nullptr;
        std::vector<std::string>& files = ahead.listing->files;
        for (std::size_t start = 0; start < ahead.fileNames.size();) {
            const std::size_t end = ahead.fileNames.find('\0', start);
            files.emplace_back(ahead.fileNames, start, end - start);
            start = end + 1;
        }
        sortNames(files);
        return ahead.listing;
    }

private:
    // How far ahead it reads: folders, and the bytes their readings hold (a single folder may hold more).
    static constexpr std::size_t MaxAhead = 1024;
    static constexpr std::size_t MaxHeld = 8 << 20;
    static constexpr std::size_t WakeAt = 256;

    // The next reading when it is that of `folder`; false, and no more reading ahead, when it is not.
    bool next(const std::string& folder, FolderAhead& ahead) {
        std::unique_lock lock(mutex_);
        if (queue_.empty() && !finished_) {
            // Woken once a few are ready rather than for each: the two threads then hand over in batches.
            walkWaits_ = true;
            ready_.wait(lock,
                        [this] { return finished_ || queue_.size() >= WakeAt || (!queue_.empty() && readerWaits_); });
            walkWaits_ = false;
        }
        if (queue_.empty() || queue_.front().path != folder) {
            stopped_ = true;
            std::deque<FolderAhead>().swap(queue_);
            held_ = 0;
            room_.notify_one();
            return false;
        }
        ahead = std::move(queue_.front());
        held_ -= ahead.weight;
        queue_.pop_front();
        if (readerWaits_ && queue_.size() <= MaxAhead / 2 && held_ <= MaxHeld / 2) room_.notify_one();
        return true;
    }

    void run(const std::string& folder) noexcept {
        std::vector<OpenFolder> chain;
        try {
            walk(folder, chain);
        } catch (...) {
            // Whatever it did not hand over, the walk reads itself.
        }
        closeChain(chain);
        const std::lock_guard lock(mutex_);
        finished_ = true;
        ready_.notify_one();
    }

    // The walk's own order: pre-order, subfolders in their listing's order, links and hidden folders left
    // out, `top` opened also when it is a link. Each folder is opened relative to its parent on this
    // thread's own chain of descriptors.
    void walk(const std::string& top, std::vector<OpenFolder>& chain) {
        std::vector<std::string> pending{top};
        std::vector<std::string> links;
        while (!pending.empty()) {
            std::string path = std::move(pending.back());
            pending.pop_back();
            const int fd = openInChain(chain, path);
            if (fd < 0) {
                // Below a folder that cannot be read there is nothing to read ahead.
                if (!put({std::move(path), nullptr, {}, 0})) return;
                continue;
            }
            auto listing = std::make_shared<Listing>();
            std::string fileNames;
            scanFolderAt(fd, *listing,
                         [&fileNames](const char* name) { fileNames.append(name, std::strlen(name) + 1); });
            if (listing->error != 0) {
                if (!put({std::move(path), nullptr, {}, 0})) return;
                continue;
            }
            const bool linksKnown = listing->linksKnown;
            if (linksKnown) {
                links = listing->linkFolders;
                std::sort(links.begin(), links.end());
                for (auto name = listing->folders.rbegin(); name != listing->folders.rend(); ++name)
                    if (!std::binary_search(links.begin(), links.end(), *name)) pending.push_back(joined(path, *name));
            }
            const std::size_t weight = weightOf(*listing, fileNames);
            if (!put({std::move(path), std::move(listing), std::move(fileNames), weight})) return;
            // The walk asks about each link itself where the listing could not tell: it reads on its own.
            if (!linksKnown) return;
        }
    }

    // Waits for room; false once the walk no longer wants any.
    bool put(FolderAhead ahead) {
        std::unique_lock lock(mutex_);
        while (!stopped_ && (queue_.size() >= MaxAhead || held_ >= MaxHeld)) {
            readerWaits_ = true;
            if (walkWaits_) ready_.notify_one();
            room_.wait(lock);
            readerWaits_ = false;
        }
        if (stopped_) return false;
        held_ += ahead.weight;
        queue_.push_back(std::move(ahead));
        if (walkWaits_ && queue_.size() >= WakeAt) ready_.notify_one();
        return true;
    }

    std::mutex mutex_;
    std::condition_variable ready_;  // the walk waits for readings
    std::condition_variable room_;   // the reader waits for room
    std::deque<FolderAhead> queue_;
    std::size_t held_ = 0;
    bool walkWaits_ = false;
    bool readerWaits_ = false;
    bool finished_ = false;
    bool stopped_ = false;
    std::thread thread_;  // last: it starts once everything it uses is there
};

namespace {

std::shared_ptr<const Listing> listingOf(const std::string& folder) {
    SharedReading& shared = sharedReading();
    // A relative path names another folder once the current directory moves: it is never shared.
    if (shared.scopes == 0 || folder.empty() || folder.front() != '/')
        return std::make_shared<const Listing>(readListing(folder));
    if (!shared.listing || shared.folder != folder) {
        std::shared_ptr<const Listing> ahead;
        if (shared.readAhead != nullptr) {
            bool on = false;
            ahead = shared.readAhead->take(folder, on);
            if (!on) shared.readAhead = nullptr;
        }
        shared.listingReadAhead = ahead != nullptr;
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
        if (::chdir(path.c_str()) != 0) throw ioError(errno);
        return;
    }
    if (!shared.entered.empty() && shared.entered == path) return;
    // A folder read ahead is entered by its path: its descriptor stayed with the reader, whose system calls
    // are the walk's slowest part, while this thread has time to spare. A path too long for one call is gone
    // down a folder at a time.
    if (shared.listingReadAhead && shared.folder == path) {
        shared.entered.clear();
        if (const int error = changeFolder(path); error != 0) throw ioError(error);
        shared.entered = path;
        return;
    }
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
        shared.listingReadAhead = false;
        shared.folder.clear();
        shared.entered.clear();
        closeChain(shared.chain);
    }
}

namespace {

// Two threads cost more processor time than one: they only gain where they can run at once.
bool processorsToSpare() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 1;
#endif
    return std::thread::hardware_concurrency() != 1;
}

}  // namespace

FolderReadAhead::FolderReadAhead(const std::string& folder) {
    SharedReading& shared = sharedReading();
    if (shared.scopes == 0 || shared.readAhead != nullptr || folder.empty() || folder.front() != '/') return;
    static const bool worthIt = processorsToSpare();
    if (!worthIt) return;
    try {
        reader_ = std::make_unique<Reader>(folder);
    } catch (const std::system_error&) {
        return;  // no thread to be had: the walk reads each folder as it comes to it
    }
    shared.readAhead = reader_.get();
}

FolderReadAhead::~FolderReadAhead() {
    if (!reader_) return;
    SharedReading& shared = sharedReading();
    if (shared.readAhead == reader_.get()) shared.readAhead = nullptr;
    reader_.reset();
}

}  // namespace orv::fsbrowse
