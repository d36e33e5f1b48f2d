#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/WorkingStore.h"

namespace orv {

// The working files of a run that keeps them to itself (orvista-map), held in memory instead of files that
// would be removed unread at the run's end. Each list is kept as the text a file of its bytes reads back as,
// so every operation sees exactly what the folder store gives it. The structure copy is written for the
// user of the windows to look at; here nobody could, and it is dropped.
class MemoryStore : public WorkingStore {
public:
    void writeProgramList(std::string_view viewText) override;
    void writeFolderList(const std::string& number, const std::vector<std::string>& entries) override;
    void writeFolderNames(const std::string& number, const std::vector<std::string>& names) override;
    std::string readFolderList(const std::string& number) override;
    std::string_view peekFolderList(const std::string& number, std::string& storage) override;
    bool peeksFromAnyThread() const override { return true; }
    void dropFolderLists() override;
    void writeStructureCopy(std::string_view viewText) override;
    bool keepsStructureCopy() const override { return false; }

    // The program list's bytes, for tests.
    const std::string& programList() const { return programList_; }

private:
    struct Span {
        std::uint32_t block = Absent;
        std::uint32_t offset = 0;
        std::size_t size = 0;
        static constexpr std::uint32_t Absent = UINT32_MAX;
    };
    void keep(const std::string& number, std::string_view text);
    const Span* find(const std::string& number) const;

    std::string programList_;
    // Every per-folder list one after another: a walk writes one small list per folder, by the hundred
    // thousand.
    std::vector<std::string> blocks_;
    // A walk numbers its folders S, S + 1, ...: those numbers index a table; any other name a map.
    std::vector<Span> numbered_;
    std::unordered_map<std::string, Span> named_;
    std::string scratch_;
};

}  // namespace orv
