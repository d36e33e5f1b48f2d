#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/MemoryStore.h"

namespace orv {

// The windows' working files, kept as orvista-map keeps them (in memory, so that the structure lists read
// no file back) and still written to the files FolderStore writes, byte for byte and in the same folder, but
// behind the operations, on a thread of their own: a walk's per-folder lists once the walk ends, the
// structure copy once the structure list is made. The folder is asked for when the operation hands its files
// over. A new walk, waitForWriting() and the end of the store wait until everything handed over is on disk.
//
// A write that fails is handed to `reportFailure`, on the writer's thread, with the message the write would
// have thrown in the operation. A walk's lists after the one that failed are left unwritten, as the walk
// writing them itself would have stopped at that folder, and their files removed with the one that failed:
// every list file there is then a whole list of the walk's own.
class WriteBehindStore : public MemoryStore {
public:
    using FailureReport = std::function<void(const std::string& message)>;
    WriteBehindStore(std::function<std::string()> folder, FailureReport reportFailure);
    ~WriteBehindStore() override;
    WriteBehindStore(const WriteBehindStore&) = delete;
    WriteBehindStore& operator=(const WriteBehindStore&) = delete;

    // MakeFileList's list is written at once: the user may open it right after.
    void writeProgramList(std::string_view viewText) override;
    void writeFolderList(const std::string& number, const std::vector<std::string>& entries) override;
    void writeFolderNames(const std::string& number, const std::vector<std::string>& names) override;
    void writeStructureCopy(std::string_view viewText) override;
    void takeStructureCopy(std::string&& viewText) override;
    bool keepsStructureCopy() const override { return true; }
    bool makesStructureCopyBehind() const override { return true; }
    void takeStructureCopyMadeBy(std::function<std::string()>&& make) override;
    // The windows read a walk's lists until the next walk: they are let go when it begins.
    void dropFolderLists() override {}
    void beginFolderLists() override;
    void endFolderLists() override;

    // Returns once everything handed over is written (or failed and was reported).
    void waitForWriting();
    // True while something handed over is still being written.
    bool writing();

private:
    void hand(std::function<void()> job);
    void run();

    std::function<std::string()> folder_;
    FailureReport reportFailure_;
    // The numbers of the lists the walk under way has written, in its order.
    std::vector<std::string> walkNumbers_;

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread writer_;
};

}  // namespace orv
