#include "fsbrowse/FolderReadAhead.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <sched.h>
#include <unistd.h>

#include "fsbrowse/FolderReadingPosix.h"
#include "fsbrowse/Names.h"

namespace orv::fsbrowse {

namespace {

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

    // How far ahead it reads: folders, and the bytes their readings hold (a single folder may hold more).
    static constexpr std::size_t DefaultMaxAhead = 1024;
    static constexpr std::size_t DefaultMaxHeld = 8 << 20;
    static inline std::atomic<std::size_t> maxAheadSet{DefaultMaxAhead};
    static inline std::atomic<std::size_t> maxHeldSet{DefaultMaxHeld};

private:
    const std::size_t MaxAhead = maxAheadSet.load();
    const std::size_t MaxHeld = maxHeldSet.load();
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
        std::vector<ChainedFolder> chain;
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
    void walk(const std::string& top, std::vector<ChainedFolder>& chain) {
        std::vector<std::string> pending{top};
        std::vector<std::string> links;
        while (!pending.empty()) {
            std::string path = std::move(pending.back());
            pending.pop_back();
            const int fd = openInChain(chain, path, ReadFlags, false);
            if (fd < 0) {
                // Below a folder that cannot be read there is nothing to read ahead.
                if (!put({std::move(path), nullptr, {}, 0})) return;
                continue;
            }
            auto listing = std::make_shared<Listing>();
            std::string fileNames;
            scanFolderInto(fd, *listing, fileNames);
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

std::shared_ptr<const Listing> takeReadAhead(FolderReadAhead::Reader& reader, const std::string& folder, bool& on) {
    return reader.take(folder, on);
}

void setReadAheadBoundsForTests(std::size_t folders, std::size_t bytes) {
    FolderReadAhead::Reader::maxAheadSet = folders != 0 ? folders : FolderReadAhead::Reader::DefaultMaxAhead;
    FolderReadAhead::Reader::maxHeldSet = bytes != 0 ? bytes : FolderReadAhead::Reader::DefaultMaxHeld;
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
    if (!walkMayReadAhead() || folder.empty() || folder.front() != '/') return;
    static const bool worthIt = processorsToSpare();
    if (!worthIt) return;
    try {
        reader_ = std::make_unique<Reader>(folder);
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
