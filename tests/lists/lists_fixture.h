#pragma once

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/Error.h"
#include "app/Frame.h"
#include "app/Platform.h"
#include "app/WorkingStore.h"
#include "support/BrowseForms.h"
#include "support/FileText.h"
#include "support/RunAsNobody.h"
#include "support/SystemForms.h"
#include "support/TempFolder.h"

namespace orv::liststest {

using orvtest::enter;
using orvtest::fsPath;
using orvtest::native;
using orvtest::OnWindows;
using orvtest::separator;

// Two texts name the same folder as the system compares them: case ignored on Windows, where the controls
// each keep their own letter case (the tree lowercases), byte for byte on POSIX.
inline bool sameFolder(const std::string& a, const std::string& b) { return platform::samePath(a, b); }

// One test's own folder tree: a fresh folder (root_, its real path) holding the fixture and a program
// folder "prog/" with its "system/" beside, which ProgramFolder() answers for the test's duration. The
// current directory and the program folder are put back afterwards. Relative names are written with "/",
// paths are in the system's own form.
class ListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(fsPath(at("prog/system")));
        overrideProgramFolderForTests(at("prog") + separator());
    }
    void TearDown() override { overrideProgramFolderForTests(""); }

    std::string at(const std::string& relative) const { return temp_.at(relative); }
    std::string mkdirs(const std::string& relative) const { return temp_.mkdirs(relative); }
    std::string put(const std::string& relative, const std::string& content = "x") const {
        return temp_.put(relative, content);
    }
    // A working file as the program names it: the "/" before "system/" and the name is its own on every
    // system.
    std::string systemFile(const std::string& name) const { return at("prog") + separator() + "system/" + name; }

    static std::string bytesOf(const std::string& path) { return orvtest::readFile(path); }
    static bool exists(const std::string& path) { return std::filesystem::exists(fsPath(path)); }
    static std::string cwd() { return orvtest::currentFolder(); }
    // The system's reason when a file cannot be made because its folder is not there: ENOENT on POSIX,
    // the path not found (3) on Windows.
    static std::string missingFolderReason() { return systemReason(OnWindows ? 3 : ENOENT); }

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
