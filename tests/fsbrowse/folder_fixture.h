#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/BrowseForms.h"
#include "support/ErrorMessage.h"
#include "support/RunAsNobody.h"
#include "support/SystemForms.h"
#include "support/TempFolder.h"

namespace orv::fsbrowse::test {

using orvtest::enter;
using orvtest::fsPath;
using orvtest::messageOf;
using orvtest::native;
using orvtest::OnWindows;

// A fresh folder of the test's own (root_, its real path), removed afterwards; the current directory is
// put back as it was. Relative names are written with "/", paths are in the system's own form.
class TempFolderTest : public ::testing::Test {
protected:
    std::string at(const std::string& relative) const { return temp_.at(relative); }
    std::string mkdirs(const std::string& relative) const { return temp_.mkdirs(relative); }
    std::string touch(const std::string& relative) const { return temp_.put(relative); }
    static std::string cwd() { return orvtest::currentFolder(); }

    // What reading a folder that is not there says: ENOENT is "File not found" on POSIX, while Windows'
    // search reports the path not found (3), "Invalid filename". Entering it is "File not found" on both.
    static std::string readingMissingMessage() { return OnWindows ? "Invalid filename" : "File not found"; }
    // What entering a file as a folder says: Windows reports the folder name invalid (267), which has no text
    // of its own.
    static std::string fileAsFolderMessage() { return OnWindows ? "I/O error 267" : "Invalid filename"; }

    // Runs `body`, with its expectations, as a user that a folder of mode 000 refuses. False when no such
    // user can be had.
    static bool runRefused(const std::function<void()>& body) {
        const auto failed = orvtest::runAsNobody([&] {
            body();
            return std::string(::testing::Test::HasFailure() ? "failed" : "");
        });
        if (!failed) return false;
        EXPECT_EQ(*failed, "") << "the part run as nobody failed";
        return true;
    }

    orvtest::CurrentDirectoryGuard savedCwd_;
    orvtest::TempFolder temp_;
    const std::string root_ = temp_.path();
};

}  // namespace orv::fsbrowse::test
