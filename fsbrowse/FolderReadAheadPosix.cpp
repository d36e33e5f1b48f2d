#include "fsbrowse/FolderReadAhead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <system_error>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Platform.h"
#include "fsbrowse/FolderReadingPosix.h"
#include "fsbrowse/Names.h"

namespace orv::fsbrowse {

namespace {

// A descriptor with one owner, closed when it is let go.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~OwnedFd() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// A folder of the walk as its readers hand it over. Without a listing it is one a reader met trouble with
// (it could not be opened or read): the walk reads it itself, so that what fails, and how, is its own
// doing. With the listing comes the descriptor the reader read the folder by, when it could keep one: the
// walk enters the folder by it, the very folder it got the listing of, instead of opening it a second time.
// The reader sorts the subfolders, which it goes down into; the files' names come as they were read, each
// ended by a NUL, and the walk's thread makes and sorts their list, which shares the work between the
// threads about evenly. A catalogue's walk gets the folder's entries with their figures instead, and the
// folder's own.
struct FolderAhead {
    std::shared_ptr<Listing> listing;
    std::string fileNames;
    bool catalogued = false;
    // Whether the catalogue's look-on was told of the folder's opening: it is told once.
    bool hooked = false;
    unsigned long long device = 0, inode = 0;
    std::int64_t date = 0;
    std::vector<CatalogueEntry> entries;
    HiddenTally hidden;
    std::size_t weight = 0;
    OwnedFd fd;
};

// About what a reading holds in memory.
std::size_t weightOf(const Listing& listing, const std::string& fileNames) {
    std::size_t weight = sizeof(Listing) + fileNames.size();
    for (const auto* names : {&listing.folders, &listing.linkFolders})
        for (const std::string& name : *names) weight += sizeof(std::string) + name.size();
    return weight;
}

std::size_t weightOf(const std::vector<CatalogueEntry>& entries) {
    std::size_t weight = entries.size() * sizeof(CatalogueEntry);
    for (const CatalogueEntry& entry : entries) weight += entry.name.size() + entry.linkTarget.size();
    return weight;
}

std::string joined(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// A folder of the walk, from the reading of its parent, which found it, until the walk has passed it and
// everything below it.
struct Node {
    std::string path;
    // Its place in the walk's order: its row among its siblings after those of its ancestors. The walk goes
    // through the folders in the order of these keys (a folder before the folders below it).
    std::vector<std::uint32_t> key;
    Node* parent = nullptr;
    std::size_t row = 0;
    std::vector<std::unique_ptr<Node>> children;
    enum class State { Waiting, Reading, Read } state = State::Waiting;
    FolderAhead ahead;
    // Its reading could not tell which of its folders are links: the walk asks about each itself and reads on
    // its own from there, so nothing after it is read ahead.
    bool last = false;
    // Known to lie on the walk's own file system, one of the ext family (diskEndsReadingsShort): the folder,
    // and its parent for a folder not yet read. Set by the reading of the folder.
    bool onDisk = false;
    // A catalogue's folder's place on disk, set by its reading, which its children's readings compare theirs
    // with: a folder that is one of its own ancestors is not read.
    unsigned long long device = 0, inode = 0;
};

// Orders the folders waiting to be read: the first in the walk's order on top.
struct LaterInTheWalk {
    bool operator()(const Node* a, const Node* b) const { return b->key < a->key; }
};

}  // namespace

// Reads a walk's folders on a few threads of its own, the first ones in the walk's order first, each folder
// once, and hands them over in the walk's order, at most a bounded number ahead of it.
class FolderReadAhead::Reader {
public:
    // What the readers read of each folder: its names for a browsing walk, without a catalogue; its entries
    // with their figures (the files' too when `files`) for a catalogue's.
    struct Job {
        bool catalogue = false;
        CatalogueChoice choice;
        std::function<void(const std::string&)> beforeOpening;
    };

    Reader(const std::string& folder, std::size_t threads) : Reader(folder, threads, Job()) {}

    Reader(const std::string& folder, std::size_t threads, Job job) : job_(std::move(job)) {
        root_ = std::make_unique<Node>();
        root_->path = folder;
        cursor_ = root_.get();
        // The walk's own folder is opened as it was named, also when it is a link, once for all the readers,
        // each going down from its own copy of this descriptor.
        rootFd_ = ::open(folder.c_str(), ReadFlags);
        if (rootFd_ < 0) {
            root_->state = Node::State::Read;
            heldCount_ = 1;
            return;
        }
        root_->onDisk = !job_.catalogue && diskEndsReadingsShort(rootFd_);
        waiting_.push(root_.get());
        threads_.reserve(threads);
        for (std::size_t i = 0; i < threads; ++i) {
            {
                const std::lock_guard lock(mutex_);
                ++readersLeft_;
            }
            try {
                threads_.emplace_back(&Reader::run, this);
            } catch (const std::system_error&) {
                {
                    const std::lock_guard lock(mutex_);
                    --readersLeft_;
                }
                if (threads_.empty()) {
                    ::close(rootFd_);
                    throw;
                }
                break;  // fewer readers read it too
            }
        }
    }

    ~Reader() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
        parked_.notify_all();
        for (std::thread& thread : threads_) thread.join();
        if (rootFd_ >= 0) ::close(rootFd_);
    }

    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Takes the reading of `folder` when it is the next one read ahead and has a listing. False with `on`
    // cleared when `folder` is not the next one: the walk has left the order read ahead, which then stops
    // for good.
    std::shared_ptr<const Listing> take(const std::string& folder, bool& on, int& fd) {
        fd = -1;
        FolderAhead ahead;
        if (!next(folder, ahead)) {
            on = false;
            return nullptr;
        }
        on = true;
        if (!ahead.listing) return nullptr;
        fd = ahead.fd.release();
        return filesOf(ahead);
    }

    // Stops reading ahead for good and closes every descriptor the readers hold, those of the folders held
    // ready too: the walk needs one of them.
    void giveBack() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
        parked_.notify_all();
        for (std::thread& thread : threads_) thread.join();
        threads_.clear();
        const std::lock_guard lock(mutex_);
        cursor_ = nullptr;
        waiting_ = {};
        root_.reset();
        if (rootFd_ >= 0) ::close(rootFd_);
        rootFd_ = -1;
    }

    // take for a catalogue's walk: false when the walk has left the order read ahead; true with
    // `ahead.catalogued` false when its reader met trouble with the folder.
    bool takeCatalogued(const std::string& folder, FolderAhead& ahead) { return next(folder, ahead); }

    // Makes the files' list of a browsing walk's reading from the names as they were read.
    static std::shared_ptr<const Listing> filesOf(FolderAhead& ahead) {
        std::vector<std::string>& files = ahead.listing->files;
        for (std::size_t start = 0; start < ahead.fileNames.size();) {
            const std::size_t end = ahead.fileNames.find('\0', start);
            files.emplace_back(ahead.fileNames, start, end - start);
            start = end + 1;
        }
        sortNames(files);
        return ahead.listing;
    }

    // How far ahead it reads: folders, and the bytes their readings hold (a single folder may hold more).
    static constexpr std::size_t DefaultMaxAhead = 1024;
    static constexpr std::size_t DefaultMaxHeld = 8 << 20;
    static inline std::atomic<std::size_t> maxAheadSet{DefaultMaxAhead};
    static inline std::atomic<std::size_t> maxHeldSet{DefaultMaxHeld};

private:
public:
    // The readers' share of the descriptors the process may still open; the walk's own opens and everything
    // else keep the other half. Each folder held ready holds its descriptor open: they take half the share,
    // the readers' chains the other half.
    static std::size_t readersShare() { return freeDescriptors() / 2; }
    static std::size_t descriptorsToHold(std::size_t share) { return std::max<std::size_t>(share / 2, 1); }

private:
    const std::size_t MaxAhead = std::min(maxAheadSet.load(), descriptorsToHold(readersShare()));
    const std::size_t MaxHeld = maxHeldSet.load();

    // The next reading when it is that of `folder`; false, and no more reading ahead, when it is not.
    bool next(const std::string& folder, FolderAhead& ahead) {
        // The folders the walk has passed go after the lock: the readers need it meanwhile.
        std::vector<std::unique_ptr<Node>> passed;
        std::unique_lock lock(mutex_);
        if (cursor_ != nullptr && cursor_->state != Node::State::Read) {
            walkWaits_ = true;
            // The folder the walk waits for is read whatever the bounds: a reader waiting for room takes it,
            // or one of those kept back while the folders come from the caches.
            if (readersWaiting_ > 0) room_.notify_all();
            if (parkedCount_ > 0 && cursor_->state == Node::State::Waiting) parked_.notify_one();
            ready_.wait(lock, [this] { return cursor_->state == Node::State::Read || broken_ || readersLeft_ == 0; });
            walkWaits_ = false;
        }
        if (cursor_ == nullptr || cursor_->state != Node::State::Read || cursor_->path != folder) {
            stopped_ = true;
            room_.notify_all();
            parked_.notify_all();
            return false;
        }
        ahead = std::move(cursor_->ahead);
        --heldCount_;
        held_ -= ahead.weight;
        passCursor(passed);
        if (readersWaiting_ > 0 && heldCount_ <= MaxAhead / 2 && held_ <= MaxHeld / 2) room_.notify_all();
        return true;
    }

    // Moves the walk on to its next folder, handing over to `passed` those it has passed with all below them.
    void passCursor(std::vector<std::unique_ptr<Node>>& passed) {
        Node* node = cursor_;
        if (node->last) {
            cursor_ = nullptr;
            return;
        }
        if (!node->children.empty()) {
            cursor_ = node->children.front().get();
            return;
        }
        while (node->parent != nullptr) {
            Node* parent = node->parent;
            const std::size_t row = node->row;
            passed.push_back(std::move(parent->children[row]));
            if (row + 1 < parent->children.size()) {
                cursor_ = parent->children[row + 1].get();
                return;
            }
            node = parent;
        }
        cursor_ = nullptr;
    }

    void run() noexcept {
        yieldToTheWalk();
        const bool enters = !job_.catalogue && ownCurrentDirectory();
        std::vector<ChainedFolder> chain;
        try {
            const int fd = ::dup(rootFd_);
            if (fd < 0) throw std::system_error(errno, std::generic_category());
            chain.push_back({root_->path, fd});
            work(chain, enters);
        } catch (...) {
            // Whatever was not read ahead, the walk reads itself.
            const std::lock_guard lock(mutex_);
            broken_ = true;
        }
        closeChain(chain);
        const std::lock_guard lock(mutex_);
        --readersLeft_;
        ready_.notify_one();
        room_.notify_all();
        parked_.notify_all();
    }

    // Where the folders are cached, reading them is work for the processors like the walk's own: at the same
    // priority the readers take turns with the walk's thread, which then waits for a processor while folders
    // lie ready. A little lower, the walk comes first, and the readers still keep ahead of it; much lower (ten
    // steps), they fell behind and the walk waited for them instead. Where the folders are not cached they
    // mostly wait for the disk, and their priority changes little.
    static void yieldToTheWalk() {
#if defined(__linux__)
        constexpr int Lower = 4;
        const auto self = static_cast<id_t>(::gettid());
        errno = 0;
        const int now = ::getpriority(PRIO_PROCESS, self);
        if (errno == 0) ::setpriority(PRIO_PROCESS, self, std::min(now + Lower, 19));
#endif
    }

    // A reader with a current directory of its own enters a folder it reads by the descriptor it hands the
    // walk (where looking into the folder on the way has not told already), so that the walk need not move
    // the whole process into every folder as it comes to it. The system's answer is the one the walk would
    // get.
    static bool ownCurrentDirectory() {
#if defined(__linux__)
        return ::unshare(CLONE_FS) == 0;
#else
        return false;
#endif
    }

    // Whether a reader may read `node`: not after a folder whose reading ends the reading ahead.
    bool beforeTheEnd(const Node* node) const { return !end_ || node->key < *end_; }

    void work(std::vector<ChainedFolder>& chain, bool enters) {
        // While every reader reads, the folders come from the disk, where asking the caches first is a
        // further system call for each of them: only every so many readings ask, to see the caches come back.
        constexpr std::size_t AskEvery = 16;
        std::size_t readings = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            Node* node = nullptr;
            for (;;) {
                if (stopped_ || broken_) return;
                if (!waiting_.empty() && beforeTheEnd(waiting_.top())) {
                    node = waiting_.top();
                    if (node == cursor_) break;
                    if (heldCount_ < MaxAhead && held_ < MaxHeld) {
                        if (reading_ < allowed_) break;
                        ++parkedCount_;
                        parked_.wait(lock);
                        --parkedCount_;
                        continue;
                    }
                } else if (reading_ == 0) {
                    return;  // nothing left to read, and no reading under way that could find more
                }
                ++readersWaiting_;
                if (walkWaits_) ready_.notify_one();
                room_.wait(lock);
                --readersWaiting_;
            }
            waiting_.pop();
            node->state = Node::State::Reading;
            ++reading_;
            const bool ask = allowed_ != AllReaders || readings++ % AskEvery == 0;
            lock.unlock();
            std::vector<std::string> subfolders;
            bool cached = true;
            // The node is this reader's alone until finish hands it over: its reading sets its onDisk unlocked.
            FolderAhead ahead = read(*node, chain, enters, subfolders, ask ? &cached : nullptr);
            // Made before taking the lock, which the walk and the other readers wait for meanwhile.
            std::vector<std::unique_ptr<Node>> children = childrenOf(*node, subfolders);
            lock.lock();
            --reading_;
            if (ask) countReading(cached);
            finish(*node, std::move(ahead), std::move(children));
        }
    }

    // Reads `node` on this reader's own chain of descriptors: each folder opened relative to its parent.
    // With `cached`, *cached is cleared when the folder was not found in the kernel's caches alone; with
    // `enters`, the reader enters the folder as well (ownCurrentDirectory).
    FolderAhead read(Node& node, std::vector<ChainedFolder>& chain, bool enters, std::vector<std::string>& subfolders,
                     bool* cached) {
        if (job_.catalogue) return readCatalogued(node, chain, subfolders, cached);
        const bool root = &node == root_.get();
        // A folder below one on the disk's own file system is looked into as it is opened: the folder is then
        // known to be on that file system too, and to be searchable, which is what entering it asks there.
        bool lookedInto = false;
        const int fd =
            root ? chain.front().fd
                 : openInChain(chain, node.path, ReadFlags, false, cached, node.onDisk ? &lookedInto : nullptr);
        if (!root) node.onDisk = lookedInto;
        // Below a folder that cannot be read there is nothing to read ahead.
        if (fd < 0) return {};
        auto listing = std::make_shared<Listing>();
        std::string fileNames;
        scanFolderInto(fd, *listing, fileNames, node.onDisk);
        if (listing->error != 0) return {};
        // The walk's own folder it opens and enters itself.
        if (!root) listing->entered = lookedInto || (enters && ::fchdir(fd) == 0);
        if (listing->linksKnown) {
            std::vector<std::string> links = listing->linkFolders;
            std::sort(links.begin(), links.end());
            for (const std::string& name : listing->folders)
                if (!std::binary_search(links.begin(), links.end(), name)) subfolders.push_back(name);
        }
        const std::size_t weight = weightOf(*listing, fileNames);
        FolderAhead ahead;
        ahead.listing = std::move(listing);
        ahead.fileNames = std::move(fileNames);
        ahead.weight = weight;
        ahead.fd = handed(node, chain, fd, subfolders.empty());
        return ahead;
    }

    // The descriptor a folder was read by, for the walk to take. The walk's own folder it opens as it named
    // it. A folder with nothing below it to read goes from the reader's chain to the walk as it is; one the
    // reader goes on down from it keeps, and the walk gets a copy (none when the process has no descriptor
    // to spare: it opens the folder itself).
    OwnedFd handed(const Node& node, std::vector<ChainedFolder>& chain, int fd, bool leaf) const {
        if (&node == root_.get()) return job_.catalogue ? OwnedFd(::dup(fd)) : OwnedFd();
        if (!leaf) return OwnedFd(::dup(fd));
        chain.pop_back();
        return OwnedFd(fd);
    }

    // A catalogue's reading of `node`: the folder's own figures and its entries with theirs. A folder that
    // cannot be opened, examined or read to its end, and one that is one of its own ancestors, the walk opens
    // and reads itself, and meets the trouble as its own.
    FolderAhead readCatalogued(Node& node, std::vector<ChainedFolder>& chain, std::vector<std::string>& subfolders,
                               bool* cached) {
        FolderAhead ahead;
        const bool root = &node == root_.get();
        if (!root && job_.beforeOpening) {
            job_.beforeOpening(node.path);
            ahead.hooked = true;
        }
        const int fd = root ? chain.front().fd : openInChain(chain, node.path, ReadFlags, false, cached);
        if (fd < 0) return ahead;
        struct stat own {};
        if (::fstat(fd, &own) != 0) return ahead;
        // The node is this reader's alone; its ancestors' places were set before their children were made.
        node.device = static_cast<unsigned long long>(own.st_dev);
        node.inode = static_cast<unsigned long long>(own.st_ino);
        for (const Node* up = node.parent; up != nullptr; up = up->parent)
            if (up->device == node.device && up->inode == node.inode) return ahead;
        if (readCatalogueEntries(fd, job_.choice, ahead.entries, ahead.hidden) != 0) {
            ahead.entries.clear();
            ahead.hidden = {};
            return ahead;
        }
        for (const CatalogueEntry& entry : ahead.entries)
            if (entry.folder && !entry.link) subfolders.push_back(entry.name);
        sortNames(subfolders);
        ahead.catalogued = true;
        ahead.device = node.device;
        ahead.inode = node.inode;
        ahead.date = static_cast<std::int64_t>(own.st_mtime);
        ahead.weight = weightOf(ahead.entries);
        ahead.fd = handed(node, chain, fd, subfolders.empty());
        return ahead;
    }

    // Folders in the kernel's caches are work for the processors alone: readers beyond their number only take
    // turns with each other and with the walk, and the one reading the folder the walk waits for gets a
    // smaller share. Folders on the disk are mostly waited for, and the disk serves several requests in
    // flight sooner than one after the other: there every reader reads. One folder from the disk lets all of
    // them read; a run of folders from the caches brings them back to one per processor. A catalogue's
    // readers examine every entry, work that outweighs its walk's many times over: they all read, cached or
    // not (with one per processor its walk took a fifth longer, waiting for nearly every folder).
    void countReading(bool cached) {
        constexpr std::size_t CachedRun = 64;
        if (!cached) {
            cachedRun_ = 0;
            if (allowed_ != AllReaders) {
                allowed_ = AllReaders;
                if (parkedCount_ > 0) parked_.notify_all();
            }
        } else if (allowed_ != warmReaders_ && ++cachedRun_ >= CachedRun) {
            allowed_ = warmReaders_;
        }
    }

    // The folders `node`'s reading found, in the walk's order. Only their parent's path and key are read,
    // which no other thread changes.
    static std::vector<std::unique_ptr<Node>> childrenOf(Node& node, const std::vector<std::string>& subfolders) {
        std::vector<std::unique_ptr<Node>> children;
        children.reserve(subfolders.size());
        for (const std::string& name : subfolders) {
            auto child = std::make_unique<Node>();
            child->path = joined(node.path, name);
            child->key.reserve(node.key.size() + 1);
            child->key = node.key;
            child->key.push_back(static_cast<std::uint32_t>(children.size()));
            child->parent = &node;
            child->row = children.size();
            child->onDisk = node.onDisk;
            children.push_back(std::move(child));
        }
        return children;
    }

    // Hands over the reading of `node` and puts the folders it found in line to be read.
    void finish(Node& node, FolderAhead ahead, std::vector<std::unique_ptr<Node>> children) {
        if (ahead.listing && !ahead.listing->linksKnown) {
            node.last = true;
            end_ = node.key;
        }
        held_ += ahead.weight;
        ++heldCount_;
        node.ahead = std::move(ahead);
        node.state = Node::State::Read;
        for (const std::unique_ptr<Node>& child : children) waiting_.push(child.get());
        node.children = std::move(children);
        if (&node == cursor_ && walkWaits_) ready_.notify_one();
        if (readersWaiting_ > 0) room_.notify_all();
    }

    const Job job_;
    std::mutex mutex_;
    std::condition_variable ready_;   // the walk waits for its next folder
    std::condition_variable room_;    // readers wait for room, or for folders to read
    std::condition_variable parked_;  // readers beyond those reading wait to be let read
    std::unique_ptr<Node> root_;
    int rootFd_ = -1;
    Node* cursor_ = nullptr;  // the walk's next folder; nullptr once there is none
    std::priority_queue<Node*, std::vector<Node*>, LaterInTheWalk> waiting_;
    std::optional<std::vector<std::uint32_t>> end_;
    std::size_t held_ = 0;       // bytes of the readings ready and not taken
    std::size_t heldCount_ = 0;  // and their number
    std::size_t reading_ = 0;
    std::size_t readersWaiting_ = 0;
    // How many may read at once, and those waiting for that; the walk's first folders are taken as cached.
    static constexpr std::size_t AllReaders = static_cast<std::size_t>(-1);
    const std::size_t warmReaders_ = job_.catalogue ? AllReaders : platform::processorCount();
    std::size_t allowed_ = warmReaders_;
    std::size_t cachedRun_ = 0;
    std::size_t parkedCount_ = 0;
    bool walkWaits_ = false;
    bool stopped_ = false;
    bool broken_ = false;
    std::vector<std::thread> threads_;
    std::size_t readersLeft_ = 0;
};

std::shared_ptr<const Listing> takeReadAhead(FolderReadAhead::Reader& reader, const std::string& folder, bool& on,
                                             int& fd) {
    return reader.take(folder, on, fd);
}

void giveBackDescriptors(FolderReadAhead::Reader& reader) { reader.giveBack(); }

void setReadAheadBoundsForTests(std::size_t folders, std::size_t bytes) {
    FolderReadAhead::Reader::maxAheadSet = folders != 0 ? folders : FolderReadAhead::Reader::DefaultMaxAhead;
    FolderReadAhead::Reader::maxHeldSet = bytes != 0 ? bytes : FolderReadAhead::Reader::DefaultMaxHeld;
}

namespace {

// The readers: four per processor the process may run on, eight at most, and one where there is a single
// processor. A folder that is not in the cache is mostly waited for, and the disk serves several requests in
// flight sooner than the same ones one after the other: with the cache dropped, eight readers walked a tree
// in about 0.7 of the time two took, on two processors. Where the folders are cached, only one reader per
// processor reads (countReading); one processor alone gets one reader, so that the walk keeps it.
std::size_t countReaderThreads() {
    constexpr std::size_t PerProcessor = 4, MaxReaders = 8;
    const std::size_t processors = platform::processorCount();
    if (processors <= 1) return 1;
    return std::min(processors * PerProcessor, MaxReaders);
}

std::size_t readerThreads() {
    static const std::size_t count = countReaderThreads();
    return count;
}

// The readers the descriptors free allow: each keeps a chain of its own open, of some folders at least.
// None where the share is too small to be worth it: the walk reads every folder itself.
std::size_t readerThreadsFor(std::size_t share) {
    constexpr std::size_t ChainEach = 8;
    return std::min(readerThreads(), share / 2 / ChainEach);
}

}  // namespace

std::size_t freeDescriptors() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    constexpr std::size_t Plenty = std::size_t{1} << 20;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > Plenty) return Plenty;
    const auto max = static_cast<std::size_t>(limit.rlim_cur);
    std::size_t open = 0;
    // Where the system lists the process's descriptors, they are counted from the list (less the one that
    // reads it); elsewhere each possible one is asked after.
    if (DIR* listed = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(listed))
            if (entry->d_name[0] != '.') ++open;
        ::closedir(listed);
        open = open > 0 ? open - 1 : 0;
    } else {
        for (int fd = 0; fd < static_cast<int>(max); ++fd)
            if (::fcntl(fd, F_GETFD) != -1) ++open;
    }
    return max > open ? max - open : 0;
}

CatalogueReadAhead::CatalogueReadAhead(const std::string& folder, const CatalogueChoice& choice,
                                       std::function<void(const std::string& path)> beforeOpening) {
    readers_ = std::make_unique<Readers>();
    const std::size_t threads = readerThreadsFor(FolderReadAhead::Reader::readersShare());
    if (threads == 0) return;  // no descriptors to spare: the walk reads each folder as it comes to it
    try {
        readers_->reader = std::make_unique<FolderReadAhead::Reader>(
            folder, threads, FolderReadAhead::Reader::Job{true, choice, std::move(beforeOpening)});
    } catch (const std::system_error&) {
        // no thread to be had: the walk reads each folder as it comes to it
    }
}

CatalogueReadAhead::~CatalogueReadAhead() = default;

bool CatalogueReadAhead::giveBackDescriptors() {
    if (!readers_->reader) return false;
    readers_->reader.reset();
    return true;
}

bool takeCatalogueReadAhead(CatalogueReadAhead::Readers& readers, const std::string& folder, CatalogueAhead& out) {
    out = CatalogueAhead{};
    if (!readers.reader) return false;
    FolderAhead ahead;
    if (!readers.reader->takeCatalogued(folder, ahead)) {
        // Out of the order read ahead: the readers stop, and the walk reads the rest itself.
        readers.reader.reset();
        return false;
    }
    out.hooked = ahead.hooked;
    if (!ahead.catalogued) return false;
    out.fd = ahead.fd.release();
    out.device = ahead.device;
    out.inode = ahead.inode;
    out.date = ahead.date;
    out.entries = std::move(ahead.entries);
    out.hidden = ahead.hidden;
    return out.fd >= 0;
}

FolderReadAhead::FolderReadAhead(const std::string& folder) {
    if (!walkMayReadAhead() || folder.empty() || folder.front() != '/') return;
    const std::size_t threads = readerThreadsFor(Reader::readersShare());
    if (threads == 0) return;  // no descriptors to spare: the walk reads each folder as it comes to it
    try {
        reader_ = std::make_unique<Reader>(folder, threads);
    } catch (const std::system_error&) {
        return;  // no thread to be had: the walk reads each folder as it comes to it
    }
    setWalkReadAhead(reader_.get());
}

FolderReadAhead::~FolderReadAhead() {
    if (!reader_) return;
    if (walkReadAhead() == reader_.get()) setWalkReadAhead(nullptr);
    reader_.reset();
}

}  // namespace orv::fsbrowse
