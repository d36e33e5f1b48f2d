/*
 * Pins the text a user sees when a file operation fails, from the plain mapping of system codes up
 * to real failures in a temporary folder. Whole-text operations report the absolute path and the
 * system's reason, while line-by-line writing reports a short text without a path, so the same
 * failure is expected in two wordings. Expected values are chosen for the running system, because
 * Windows and POSIX use different codes for the same failure. Permission failures are provoked as
 * an unprivileged user, since root would pass the checks.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "app/Error.h"
#include "app/Platform.h"
#include "app/TextList.h"
#include "support/ErrorMessage.h"
#include "support/FileText.h"
#include "support/RunAsNobody.h"
#include "support/SystemForms.h"
#include "support/TempFolder.h"

using namespace orv;
using orvtest::messageOf;
using orvtest::native;
using orvtest::OnWindows;
using orvtest::perSystem;

namespace {

// Windows error codes (winerror.h), for the tables of that system.
constexpr int WinFileNotFound = 2, WinPathNotFound = 3, WinTooManyOpenFiles = 4, WinAccessDenied = 5,
              WinSharingViolation = 32, WinHandleDiskFull = 39, WinTooManySemaphores = 100, WinDiskFull = 112,
              WinInvalidName = 123, WinDirectory = 267;

// The error message fn gives when run without root's right to pass any permission. No value when the
// privileges could not be dropped.
std::optional<std::string> messageAsUnprivileged(const std::function<void()>& fn) {
    // The exception is caught inside the unprivileged run, so its text is what comes back.
    return orvtest::runAsNobody([&] { return messageOf(fn); });
}

// GoogleTest builds a new fixture object for each test, so no test sees the files or permissions
// another one left.
class FileErrors : public ::testing::Test {
protected:
    orvtest::TempFolder dir;
};

}  // namespace

// The rule looks at the last character's code: "/" is 0x2F, one above the period's 0x2E, and gets
// a period, while "-" is 0x2D and gets none. The Cyrillic row ends in the byte 0xB5, which must
// count as higher too; compared as a signed char it would be negative and the period would be
// lost. Empty text stays empty.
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

TEST(Errors, IoErrorMapsTheSystemsCodes) {
    struct Case {
        int err;
        std::string message;
    };
    // On Linux ESRCH is 3, EIO 5, ENETDOWN 100 and EISCONN 106, all numbers for which inOutError
    // has a text. ioError must translate from the errno meaning instead, so these rows show the
    // bare number and guard against passing errno straight through.
    const std::vector<Case> posix = {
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
#ifdef EDQUOT
        {EDQUOT, "Disk full"},
#endif
        // Unmapped errno values are shown by their own number, also where it equals a code above.
        {EISDIR, "I/O error " + std::to_string(EISDIR)},
        {EIO, "I/O error " + std::to_string(EIO)},
        {ESRCH, "I/O error " + std::to_string(ESRCH)},
        {ENETDOWN, "I/O error " + std::to_string(ENETDOWN)},
        {EISCONN, "I/O error " + std::to_string(EISCONN)},
    };
    // GetLastError() codes 2 to 5 are the class library's own; both disk-full codes read "Disk full".
    const std::vector<Case> windows = {
        {WinFileNotFound, "File not found"},
        {WinPathNotFound, "Invalid filename"},
        {WinTooManyOpenFiles, "Too many open files"},
        {WinAccessDenied, "File access denied"},
        {WinDiskFull, "Disk full"},
        {WinHandleDiskFull, "Disk full"},
        {WinSharingViolation, "I/O error 32"},
        {WinInvalidName, "I/O error 123"},
        {WinDirectory, "I/O error 267"},
        {WinTooManySemaphores, "I/O error 100"},
    };
    // Both tables compile on either system, but just the native one is checked, since ioError
    // reads its argument as a code of the system it runs on.
    for (const auto& c : OnWindows ? windows : posix)
        EXPECT_EQ(std::string(ioError(c.err).what()), c.message) << "code " << c.err;
}

// Here the number is already the class library's own code, so 3 means "Invalid filename" on either
// system, and no errno translation takes place. 32 stands for the codes without a text, which are
// shown by number.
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
    if (!OnWindows) {
        EXPECT_EQ(systemReason(ENOENT), "No such file or directory");
    }
    // Windows' texts differ between its versions and languages (and Wine's from both): asked at run time.
    const int notFound = perSystem(ENOENT, WinFileNotFound);
    EXPECT_EQ(systemReason(notFound), orvtest::systemText(notFound));
    // Callers put the reason at the end of a message, and messageBoxText adds the closing period,
    // so a reason must not bring a period, blank or line break of its own. Codes without a
    // specific meaning must still give some text.
    for (int err = 1; err < 140; ++err) {
        const std::string reason = systemReason(err);
        // Stops the test here because back() on an empty string is undefined.
        ASSERT_FALSE(reason.empty()) << err;
        EXPECT_EQ(std::string(" \t\r\n.").find(reason.back()), std::string::npos) << err << ": " << reason;
    }
}

TEST(Errors, FileMessagesHoldTheAbsolutePath) {
    orvtest::CurrentDirectoryGuard guard;
    orvtest::TempFolder dir;
    // Must come before the relative name below, which is completed from the current directory at
    // the moment the error is built.
    ASSERT_EQ(platform::changeDirectory(dir.path()), 0);
    const int notFound = perSystem(ENOENT, WinPathNotFound), denied = perSystem(EACCES, WinAccessDenied);
    const std::string noSuchFile = perSystem("No such file or directory", orvtest::systemText(notFound));
    const std::string permissionDenied = perSystem("Permission denied", orvtest::systemText(denied));
    // The path is made absolute by putting the current directory in front, not by resolving it:
    // "a/../b.txt" keeps its ".." in the message. Nothing is opened here; the code passed in alone
    // decides the reason.
    EXPECT_STREQ(cannotCreateFile(native("a/../b.txt"), notFound).what(),
                 ("Cannot create file \"" + dir / "a/../b.txt" + "\". " + noSuchFile).c_str());
    // A path that is already absolute must appear unchanged, without the current directory in
    // front.
    const std::string absolute = perSystem("/x/y", "C:\\x\\y");
    EXPECT_STREQ(cannotOpenFile(absolute, denied).what(),
                 ("Cannot open file \"" + absolute + "\". " + permissionDenied).c_str());
    if (OnWindows) {
        // A drive letter with "/" and a network path are absolute there too.
        EXPECT_STREQ(cannotOpenFile("c:/x", denied).what(), ("Cannot open file \"c:/x\". " + permissionDenied).c_str());
        EXPECT_STREQ(cannotOpenFile("\\\\server\\share\\x", denied).what(),
                     ("Cannot open file \"\\\\server\\share\\x\". " + permissionDenied).c_str());
    }
}

TEST_F(FileErrors, WholeTextWriteAndRead) {
    orvtest::CurrentDirectoryGuard guard;
    // The relative names in the table depend on this, and their messages are expected to show this
    // folder's path.
    ASSERT_EQ(platform::changeDirectory(dir.path()), 0);
    // A regular file that some rows use as if it were a folder, which POSIX reports as ENOTDIR and
    // Windows as a path not found.
    orvtest::writeFile(dir / "file", "x");
    const std::string missing = dir / "missing/filetree.txt";
    // The reason strerror gives on POSIX, and the text of Windows' own code there.
    const auto reason = [](const char* posix, int windows) { return perSystem(posix, orvtest::systemText(windows)); };
    struct Case {
        const char* name;
        std::function<void()> step;
        std::string message;
    };
    // The steps capture the local strings by reference and run in the loop at the end, so those
    // strings must stay in scope and unchanged until then.
    std::vector<Case> cases = {
        {"create in a missing folder", [&] { writeWholeText(missing, "a"); },
         "Cannot create file \"" + missing + "\". " + reason("No such file or directory", WinPathNotFound)},
        {"relative name made absolute", [&] { writeEntries(native("missing/filetree.txt"), {"a"}); },
         "Cannot create file \"" + missing + "\". " + reason("No such file or directory", WinPathNotFound)},
        {"a file used as a folder", [&] { writeWholeText(native("file/x.txt"), "a"); },
         "Cannot create file \"" + dir / "file/x.txt" + "\". " + reason("Not a directory", WinPathNotFound)},
        // Windows refuses to open a folder as a file: access denied.
        {"a folder as the file", [&] { writeWholeText(dir.path(), "a"); },
         "Cannot create file \"" + dir.path() + "\". " + reason("Is a directory", WinAccessDenied)},
        {"open a missing file", [&] { readWholeText("missing.txt"); },
         "Cannot open file \"" + dir / "missing.txt" + "\". " + reason("No such file or directory", WinFileNotFound)},
        {"open a folder", [&] { readWholeText(dir.path()); },
         "Cannot open file \"" + dir.path() + "\". " + reason("Is a directory", WinAccessDenied)},
    };
    if (OnWindows) {
        cases.push_back({"a device as the file", [&] { writeWholeText("\\\\.\\NUL", "abc"); },
                         "Cannot create file \"\\\\.\\NUL\". Not a regular file"});
        // Windows takes a device's name in any folder for the device.
        cases.push_back({"a device's name in a folder", [&] { writeWholeText("nul", "abc"); },
                         "Cannot create file \"" + dir / "nul" + "\". Not a regular file"});
    } else {
        // /dev/full accepts being opened and fails only when written to. Expecting "Not a regular
        // file" therefore shows that the target's kind is checked before any data goes out;
        // otherwise the failure would be one of writing.
        cases.push_back({"a device as the file", [&] { writeWholeText("/dev/full", "abc"); },
                         "Cannot create file \"/dev/full\". Not a regular file"});
    }
    for (const auto& c : cases) EXPECT_EQ(messageOf(c.step), c.message) << c.name;
}

// Each failure goes through the short texts of ioError, so the messages carry no path. A missing
// folder shows the difference between systems: ENOENT reads "File not found", while Windows' code
// 3 reads "Invalid filename". A folder as the target has no text of its own on POSIX and falls
// back to the number of EISDIR.
TEST_F(FileErrors, LineByLineWriteBySystemCode) {
    orvtest::writeFile(dir / "file", "x");
    struct Case {
        const char* name;
        std::string fileName;
        std::string message;
    };
    // The class library's codes are Windows' own: a missing folder there is "path not found", 3. The code
    // for a name too long differs between Windows' versions and Wine (123, 206, 2): any error there ("").
    std::vector<Case> cases = {
        {"missing folder (ENOENT, path not found)", dir / "missing/filetree.txt",
         perSystem("File not found", "Invalid filename")},
        {"a file used as a folder (ENOTDIR, path not found)", dir / "file/filetree.txt", "Invalid filename"},
        {"name too long (ENAMETOOLONG)", dir / std::string(300, 'n'), perSystem("Invalid filename", "")},
        {"empty name (ENOENT, path not found)", "", perSystem("File not found", "Invalid filename")},
        {"a folder as the file (EISDIR, access denied)", dir.path(),
         perSystem("I/O error " + std::to_string(EISDIR), "File access denied")},
        {"a device as the file", perSystem("/dev/full", "\\\\.\\NUL"), "File access denied"},
    };
    if (OnWindows) cases.push_back({"a device's name in a folder", dir / "nul", "File access denied"});
    for (const auto& c : cases) {
        const std::string message = messageOf([&] { writeLineByLine(c.fileName, {"a", "b"}); });
        // An empty expected message means that the wording is left open but the write must still
        // fail.
        if (c.message.empty())
            EXPECT_NE(message, orvtest::NoError) << c.name;
        else
            EXPECT_EQ(message, c.message) << c.name;
    }
    // Using the file as a folder must not have truncated or replaced it.
    EXPECT_EQ(orvtest::readFile(dir / "file"), "x");
}

TEST_F(FileErrors, WriteProtectedFolderAndUnreadableFile) {
    if (OnWindows)
        GTEST_SKIP() << "Windows: no POSIX modes, and no other user to run the part as (a read-only file: "
                        "AReadOnlyFileIsRefusedAndKept)";
    using std::filesystem::perms;
    // The folders must be reachable for the unprivileged user; only "protected" refuses new files.
    std::filesystem::permissions(
        dir.path(), perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec);
    const std::string folder = dir / "protected";
    std::filesystem::create_directory(folder);
    const std::string secret = folder + "/secret.txt";
    orvtest::writeFile(secret, "s\r\n");
    // Done after the text is written, and before the folder loses its write permission: an
    // ordinary user could not create the file in the other order.
    std::filesystem::permissions(secret, perms::none);
    // Execute permission stays on so that the unprivileged user can still reach the secret file.
    // Its refusal then comes from the file's own mode, and the refusal to create comes from the
    // missing write permission on the folder.
    std::filesystem::permissions(folder, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                             perms::others_read | perms::others_exec);
    const std::string target = folder + "/filetree.txt";

    // The first attempt also finds out whether privileges can be dropped at all. The later calls
    // rely on that: without a value they would compare unequal and be reported as failures instead
    // of a skip.
    const auto whole = messageAsUnprivileged([&] { writeWholeText(target, "a\r\n"); });
    if (!whole) GTEST_SKIP() << "running as root and cannot become an unprivileged user to meet a permission denial";
    EXPECT_EQ(*whole, "Cannot create file \"" + target + "\". Permission denied");
    EXPECT_EQ(messageAsUnprivileged([&] { writeEntries(target, {"a"}); }),
              "Cannot create file \"" + target + "\". Permission denied");
    EXPECT_EQ(messageAsUnprivileged([&] { writeLineByLine(target, {"a"}); }), "File access denied");
    EXPECT_EQ(messageAsUnprivileged([&] { readWholeText(secret); }),
              "Cannot open file \"" + secret + "\". Permission denied");
    // A refused write must not leave an empty or partial target behind.
    EXPECT_FALSE(std::filesystem::exists(target));
}

// A file its user may not write (on Windows read-only, elsewhere without write permission for them), in a
// folder they may write, is refused as opening it for writing would refuse it, and kept: the rename that
// replaces a file would not look at the file's own permission. Root may write any file, as a shell's ">"
// lets it: run as root, the refusal is met as the user nobody, and root's own write goes through.
TEST_F(FileErrors, AReadOnlyFileIsRefusedAndKept) {
    const std::string file = dir / "index_QZ5.htm";
    orvtest::writeFile(file, "kept");
    using std::filesystem::perms;
    // Only the write bits go, so the file stays readable and its content can be compared
    // afterwards. On Windows this sets the read-only attribute.
    std::filesystem::permissions(orvtest::fsPath(file), perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
    const std::string denied =
        "Cannot create file \"" + file + "\". " + (OnWindows ? orvtest::systemText(WinAccessDenied) : "Permission denied");
    // Anyone may make files beside it.
    if (!OnWindows) std::filesystem::permissions(orvtest::fsPath(dir.path()), perms::all);
    // All three ways of writing are tried in a single run and their messages joined with "|", so
    // one change of user covers them. Each must be refused on its own, since a write that got
    // through would replace the file the next one meets.
    const std::function<std::string()> messages = [&] {
        return messageOf([&] { writeWholeText(file, "new"); }) + "|" + messageOf([&] { writeEntries(file, {"new"}); }) +
               "|" + messageOf([&] { writeLineByLine(file, {"new"}); });
    };
    // The read-only attribute holds for the current user on Windows, so no change of user is
    // needed there.
    const std::optional<std::string> refused = OnWindows ? std::optional<std::string>(messages())
                                                         : orvtest::runAsNobody(messages);
    if (!refused) GTEST_SKIP() << "running as root and cannot become an unprivileged user to meet a permission denial";
    EXPECT_EQ(*refused, denied + "|" + denied + "|File access denied");
    EXPECT_EQ(orvtest::readFile(file), "kept");
    // The listing shows that no temporary file of a refused replacement is left beside the
    // original.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(orvtest::fsPath(dir.path())))
        names.push_back(orvtest::utf8Of(entry.path().filename()));
    EXPECT_EQ(names, std::vector<std::string>{"index_QZ5.htm"});
#ifndef _WIN32
    // Comes last because it overwrites the content that the checks above need to find unchanged.
    if (::geteuid() == 0) {
        writeWholeText(file, "new");
        EXPECT_EQ(orvtest::readFile(file), "new");
        // The new file takes over the old one's mode. Created as 0644 under the usual umask and
        // stripped of its write bits, the old file was 0444, and the replacement must be 0444
        // again rather than a fresh file's default.
        EXPECT_EQ(std::filesystem::status(file).permissions() & perms::all,
                  perms::owner_read | perms::group_read | perms::others_read);
    }
#endif
}
