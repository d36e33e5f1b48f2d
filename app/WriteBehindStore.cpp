#include "app/WriteBehindStore.h"

#include <exception>
#include <memory>
#include <utility>

#include "app/Cp1251.h"
#include "app/FileSystem.h"

namespace orv {

WriteBehindStore::WriteBehindStore(std::function<std::string()> folder, FailureReport reportFailure)
    : folder_(std::move(folder)), reportFailure_(std::move(reportFailure)), writer_([this] { run(); }) {}

WriteBehindStore::~WriteBehindStore() {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        ending_ = true;
    }
    changed_.notify_all();
    // The thread writes what it was handed before it ends: closing the windows loses no list.
    writer_.join();
}

void WriteBehindStore::writeProgramList(std::string_view viewText) {
    FolderStore(folder_()).writeProgramList(viewText);
}

void WriteBehindStore::writeFolderList(const std::string& number, const std::vector<std::string>& entries) {
    walkNumbers_.push_back(number);
    MemoryStore::writeFolderList(number, entries);
}

void WriteBehindStore::writeFolderNames(const std::string& number, const std::vector<std::string>& names) {
    walkNumbers_.push_back(number);
    MemoryStore::writeFolderNames(number, names);
}

void WriteBehindStore::beginFolderLists() {
    // The lists of the walk before are still being read by the writer: the new walk's take their place after.
    waitForWriting();
    MemoryStore::dropFolderLists();
    walkNumbers_.clear();
}

void WriteBehindStore::endFolderLists() {
    if (walkNumbers_.empty()) return;
    // Each list is kept as the text its file reads back as, and that text converts back to the file's bytes.
    hand([this, files = FolderStore(folder_()), numbers = std::move(walkNumbers_)] {
        std::string storage;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            try {
                writeOwnFile(files.folderListFile(numbers[i]), toCp1251(peekFolderList(numbers[i], storage)));
            } catch (...) {
                // The lists from the one that failed on are not this walk's: an earlier walk's list under the
                // same number would stand for this one's.
                for (std::size_t rest = i + 1; rest < numbers.size(); ++rest)
                    removeOwnFile(files.folderListFile(numbers[rest]));
                throw;
            }
        }
    });
    walkNumbers_.clear();
}

void WriteBehindStore::writeStructureCopy(std::string_view viewText) { takeStructureCopy(std::string(viewText)); }

void WriteBehindStore::takeStructureCopy(std::string&& viewText) {
    // The folder is asked for first: when that throws, the text has not been taken.
    FolderStore files(folder_());
    hand([files = std::move(files), text = std::move(viewText)]() mutable { files.writeStructureCopy(text); });
}

void WriteBehindStore::takeStructureCopyMadeBy(std::function<std::string()>&& make) {
    FolderStore files(folder_());
    // The walk's lists the maker reads are let go only by the next walk, which waits for this job.
    hand([files = std::move(files), make = std::move(make)]() mutable { files.writeStructureCopy(make()); });
}

void WriteBehindStore::hand(std::function<void()> job) {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void WriteBehindStore::waitForWriting() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [this] { return jobs_.empty() && !busy_; });
}

bool WriteBehindStore::writing() {
    const std::lock_guard<std::mutex> guard(lock_);
    return !jobs_.empty() || busy_;
}

void WriteBehindStore::run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return !jobs_.empty() || ending_; });
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        guard.unlock();
        bool failed = false;
        std::string failure;
        try {
            job();
        } catch (const std::exception& e) {
            failed = true;
            failure = e.what();
        } catch (...) {
            failed = true;
            failure = "Unknown error";
        }
        job = nullptr;
        if (failed && reportFailure_) reportFailure_(failure);
        guard.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace orv
