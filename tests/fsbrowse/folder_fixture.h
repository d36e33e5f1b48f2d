#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <functional>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Error.h"

namespace orv::fsbrowse::test {

// The message of the orv::Error that fn throws, or "(no error)".
template <typename Fn>
std::string messageOf(Fn fn) {
    try {
        fn();
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

// A fresh folder under the system's temporary folder, removed afterwards; the current directory is put
// back as it was.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCwd_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "fsbrowse-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The real path, so that it compares with what getcwd gives back.
        root_ = std::filesystem::canonical(pattern).string();
    }
    void TearDown() override {
        std::filesystem::current_path(savedCwd_);
        std::error_code ec;
        std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(root_, ec);
    }

    // Absolute path of a name below the temporary folder.
    std::string at(const std::string& relative) const { return relative.empty() ? root_ : root_ + "/" + relative; }
    std::string mkdirs(const std::string& relative) const {
        std::filesystem::create_directories(at(relative));
        return at(relative);
    }
    std::string touch(const std::string& relative) const {
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        std::ofstream(at(relative)) << "x";
        return at(relative);
    }
    static std::string cwd() { return std::filesystem::current_path().string(); }

    // Runs `body` as a user that a folder of mode 000 refuses: this process when it is not root, else a
    // forked child switched to "nobody" (uid 65534). False when no such user can be had.
    static bool runRefused(const std::function<void()>& body) {
        if (::geteuid() != 0) {
            body();
            return true;
        }
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(77);
            body();
            std::fflush(stdout);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return false;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the part run as nobody failed";
        return true;
    }

    std::filesystem::path savedCwd_;
    std::string root_;
};

}  // namespace orv::fsbrowse::test
