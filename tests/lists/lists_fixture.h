#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/Frame.h"
#include "app/WorkingStore.h"
#include "support/FileText.h"
#include "support/RunAsNobody.h"
#include "support/TempFolder.h"

namespace orv::liststest {

// One test's own folder tree: a fresh folder (root_, its real path) holding the fixture and a program
// folder "prog/" with its "system/" beside, which ProgramFolder() answers for the test's duration. The
// current directory and the program folder are put back afterwards.
class ListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(at("prog/system"));
        overrideProgramFolderForTests(at("prog") + "/");
    }
    void TearDown() override { overrideProgramFolderForTests(""); }

    std::string at(const std::string& relative) const { return temp_.at(relative); }
    std::string mkdirs(const std::string& relative) const { return temp_.mkdirs(relative); }
    std::string put(const std::string& relative, const std::string& content = "x") const {
        return temp_.put(relative, content);
    }
    std::string systemFile(const std::string& name) const { return at("prog/system/" + name); }

    static std::string bytesOf(const std::string& path) { return orvtest::readFile(path); }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    static std::string cwd() { return std::filesystem::current_path().string(); }

    // Runs `body` in a forked child as a user that permissions refuse; what the body returned, nothing
    // when no such user can be had.
    static std::optional<std::string> runRefused(const std::function<std::string()>& body) {
        return orvtest::runAsNobody(body);
    }

    // The working files in the program folder, as ProgramFolder() answers at each use.
    FolderStore store_{[] { return ProgramFolder(); }};

    orvtest::CurrentDirectoryGuard savedCwd_;
    orvtest::TempFolder temp_;
    const std::string root_ = temp_.path();
};

}  // namespace orv::liststest
