#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/WorkingStore.h"

namespace orv {

// The working files of a run that keeps them to itself (orvista-map), held in memory instead of files that
// would be removed unread at the run's end. Each list is kept as the text a file of its bytes reads back as,
// so every operation sees exactly what the folder store gives it, and reading it costs a copy. The
// structure copy is written for the user of the windows to look at; here nobody could, and it is dropped.
class MemoryStore : public WorkingStore {
public:
    void writeProgramList(std::string_view viewText) override;
    void writeFolderList(const std::string& number, const std::vector<std::string>& entries) override;
    std::string readFolderList(const std::string& number) override;
    void writeStructureCopy(std::string_view viewText) override;
    bool keepsStructureCopy() const override { return false; }

    // The program list's bytes, for tests.
    const std::string& programList() const { return programList_; }

private:
    struct Span {
        std::size_t block;
        std::size_t offset;
        std::size_t size;
    };
    std::string programList_;
    // Every per-folder list one after another: a walk writes one small list per folder, by the hundred
    // thousand.
    std::vector<std::string> blocks_;
    std::unordered_map<std::string, Span> spans_;
};

}  // namespace orv
