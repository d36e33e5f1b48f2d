#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Error.h"
#include "app/TextList.h"
#include "support/ErrorMessage.h"
#include "support/FileText.h"
#include "support/RunAsNobody.h"
#include "support/TempFolder.h"

using namespace orv;
using orvtest::messageOf;

namespace {

// The error message fn gives when run without root's right to pass any permission. No value when the
// privileges could not be dropped.
std::optional<std::string> messageAsUnprivileged(const std::function<void()>& fn) {
    return orvtest::runAsNobody([&] { return messageOf(fn); });
}

class FileErrors : public ::testing::Test {
protected:
    orvtest::TempFolder dir;
};

}  // namespace

TEST(Errors, MessageBoxTextAppendsAPeriodAfterAHigherCode) {
    struct Case {
        std::string message;
        std::string shown;
    } cases[] = {
        {"File access denied", "File access denied."},
        {"Disk full.", "Disk full."},
        {"I/O error 21", "I/O error 21."},
        {"Cannot open file \"/a/b\". No such file or directory",
         "Cannot open file \"/a/b\". No such file or directory."},
        {"ends with a quote\"", "ends with a quote\""},  // '"' is below '.'
        {"ends with a dash-", "ends with a dash-"},
        {"ends with a comma,", "ends with a comma,"},
        {"ends with a slash/", "ends with a slash/."},
        {"Недопустимое значение", "Недопустимое значение."},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(messageBoxText(c.message), c.shown) << c.message;
}

TEST(Errors, IoErrorMapsErrno) {
    struct Case {
        int err;
        std::string message;
    } cases[] = {
        {ENOENT, "File not found"},
        {ENOTDIR, "Invalid filename"},
        {ENAMETOOLONG, "Invalid filename"},
        {EINVAL, "Invalid filename"},
        {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"},
        {EACCES, "File access denied"},
        {EPERM, "File access denied"},
        {EROFS, "File access denied"},
        {ENOSPC, "Disk full"},
        {EDQUOT, "Disk full"},
        // Unmapped errno values are shown by their own number, also where it equals a code above.
        {EISDIR, "I/O error " + std::to_string(EISDIR)},
        {EIO, "I/O error " + std::to_string(EIO)},
        {ESRCH, "I/O error " + std::to_string(ESRCH)},
        {ENETDOWN, "I/O error " + std::to_string(ENETDOWN)},
        {EISCONN, "I/O error " + std::to_string(EISCONN)},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(ioError(c.err).what()), c.message) << "errno " << c.err;
}

TEST(Errors, InOutErrorCodes) {
    struct Case {
        int code;
        std::string message;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {32, "I/O error 32"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(inOutError(c.code).what()), c.message) << "code " << c.code;
}

TEST(Errors, FixedMessages) {
    EXPECT_STREQ(streamWriteError().what(), "Stream write error");
    EXPECT_STREQ(streamReadError().what(), "Stream read error");
    EXPECT_EQ(systemReason(ENOENT), "No such file or directory");
    for (int err = 1; err < 140; ++err) {
        const std::string reason = systemReason(err);
        ASSERT_FALSE(reason.empty()) << err;
        EXPECT_EQ(std::string(" \t\r\n.").find(reason.back()), std::string::npos) << err << ": " << reason;
    }
}

TEST(Errors, FileMessagesHoldTheAbsolutePath) {
    orvtest::CurrentDirectoryGuard guard;
    orvtest::TempFolder dir;
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    EXPECT_STREQ(cannotCreateFile("a/../b.txt", ENOENT).what(),
                 ("Cannot create file \"" + dir.path() + "/a/../b.txt\". No such file or directory").c_str());
    EXPECT_STREQ(cannotOpenFile("/x/y", EACCES).what(), "Cannot open file \"/x/y\". Permission denied");
}

TEST_F(FileErrors, WholeTextWriteAndRead) {
    orvtest::CurrentDirectoryGuard guard;
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    orvtest::writeFile(dir / "file", "x");
    const std::string missing = dir / "missing/filetree.txt";
    struct Case {
        const char* name;
        std::function<void()> step;
        std::string message;
    } cases[] = {
        {"create in a missing folder", [&] { writeWholeText(missing, "a"); },
         "Cannot create file \"" + missing + "\". No such file or directory"},
        {"relative name made absolute", [&] { writeEntries("missing/filetree.txt", {"a"}); },
         "Cannot create file \"" + missing + "\". No such file or directory"},
        {"a file used as a folder", [&] { writeWholeText("file/x.txt", "a"); },
         "Cannot create file \"" + dir.path() + "/file/x.txt\". Not a directory"},
        {"a folder as the file", [&] { writeWholeText(dir.path(), "a"); },
         "Cannot create file \"" + dir.path() + "\". Is a directory"},
        {"a device as the file", [&] { writeWholeText("/dev/full", "abc"); },
         "Cannot create file \"/dev/full\". Not a regular file"},
        {"open a missing file", [&] { readWholeText("missing.txt"); },
         "Cannot open file \"" + dir.path() + "/missing.txt\". No such file or directory"},
        {"open a folder", [&] { readWholeText(dir.path()); },
         "Cannot open file \"" + dir.path() + "\". Is a directory"},
    };
    for (const auto& c : cases) EXPECT_EQ(messageOf(c.step), c.message) << c.name;
}

TEST_F(FileErrors, LineByLineWriteByErrno) {
    orvtest::writeFile(dir / "file", "x");
    struct Case {
        const char* name;
        std::string fileName;
        std::string message;
    } cases[] = {
        {"missing folder (ENOENT)", dir / "missing/filetree.txt", "File not found"},
        {"a file used as a folder (ENOTDIR)", dir / "file/filetree.txt", "Invalid filename"},
        {"name too long (ENAMETOOLONG)", dir / std::string(300, 'n'), "Invalid filename"},
        {"empty name (ENOENT)", "", "File not found"},
        {"a folder as the file (EISDIR)", dir.path(), "I/O error " + std::to_string(EISDIR)},
        {"a device as the file", "/dev/full", "File access denied"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf([&] { writeLineByLine(c.fileName, {"a", "b"}); }), c.message) << c.name;
}

TEST_F(FileErrors, WriteProtectedFolderAndUnreadableFile) {
    // The folders must be reachable for the unprivileged user; only "protected" refuses new files.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string folder = dir / "protected";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string secret = folder + "/secret.txt";
    orvtest::writeFile(secret, "s\r\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    const std::string target = folder + "/filetree.txt";

    const auto whole = messageAsUnprivileged([&] { writeWholeText(target, "a\r\n"); });
    if (!whole) GTEST_SKIP() << "running as root and cannot become an unprivileged user to meet a permission denial";
    EXPECT_EQ(*whole, "Cannot create file \"" + target + "\". Permission denied");
    EXPECT_EQ(messageAsUnprivileged([&] { writeEntries(target, {"a"}); }),
              "Cannot create file \"" + target + "\". Permission denied");
    EXPECT_EQ(messageAsUnprivileged([&] { writeLineByLine(target, {"a"}); }), "File access denied");
    EXPECT_EQ(messageAsUnprivileged([&] { readWholeText(secret); }),
              "Cannot open file \"" + secret + "\". Permission denied");
    EXPECT_FALSE(std::filesystem::exists(target));
}
