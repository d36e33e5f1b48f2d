#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app/Frame.h"
#include "app/WorkingStore.h"

namespace orv::liststest {

// One test's own folder tree: a fresh folder under the system's temporary folder holding the fixture and a
// program folder "prog/" with its "system/" beside, which ProgramFolder() answers for the test's duration.
// The current directory and the program folder are put back afterwards.
class ListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCwd_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-lists-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The real path, so that it compares with what the controls and getcwd give back; readable by
        // everyone, for the parts run as another user.
        root_ = std::filesystem::canonical(pattern).string();
        ::chmod(root_.c_str(), 0755);
        std::filesystem::create_directories(at("prog/system"));
        overrideProgramFolderForTests(at("prog") + "/");
    }
    void TearDown() override {
        overrideProgramFolderForTests("");
        std::filesystem::current_path(savedCwd_);
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (!it->is_symlink())
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(root_, ec);
    }

    std::string at(const std::string& relative) const { return relative.empty() ? root_ : root_ + "/" + relative; }
    std::string mkdirs(const std::string& relative) const {
        std::filesystem::create_directories(at(relative));
        return at(relative);
    }
    std::string put(const std::string& relative, const std::string& content = "x") const {
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        std::ofstream(at(relative), std::ios::binary) << content;
        return at(relative);
    }
    std::string systemFile(const std::string& name) const { return at("prog/system/" + name); }

    static std::string bytesOf(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    static std::string cwd() { return std::filesystem::current_path().string(); }

    // Runs `body` in a forked child as a user that permissions refuse: "nobody" when this process is root,
    // else this same user. Returns what the body returned (or "exception: <what>"), nothing when no other
    // user can be had.
    static std::optional<std::string> runRefused(const std::function<std::string()>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return std::nullopt;
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            if (::geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(77);
            std::string result;
            try {
                result = body();
            } catch (const std::exception& e) {
                result = std::string("exception: ") + e.what();
            }
            const char* data = result.data();
            std::size_t left = result.size();
            while (left > 0) {
                const ssize_t n = ::write(fds[1], data, left);
                if (n <= 0) break;
                data += n;
                left -= static_cast<std::size_t>(n);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        std::string result;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the part run as another user died";
        return result;
    }

    std::filesystem::path savedCwd_;
    std::string root_;
    // The working files in the program folder, as ProgramFolder() answers at each use.
    FolderStore store_{[] { return ProgramFolder(); }};
};

}  // namespace orv::liststest
