#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/TextList.h"
#include "app/WorkingStore.h"
#include "app/WriteBehindStore.h"
#include "support/ErrorMessage.h"
#include "support/FileText.h"
#include "support/SystemForms.h"
#include "support/TempFolder.h"

using namespace orv;
using orvtest::fsPath;
using orvtest::messageOf;
using orvtest::OnWindows;
using orvtest::perSystem;
namespace fs = std::filesystem;

namespace {

// The names a folder holds, sorted: a failed or finished replacement leaves no file of its own behind.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fsPath(folder)))
        names.push_back(orvtest::utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// The three writes of a list file, each of which replaces the file whole.
struct Write {
    const char* name;
    std::function<void(const std::string&)> run;
    std::string bytes;  // what the file holds afterwards
};
const std::vector<Write> Writes = {
    {"whole text", [](const std::string& f) { writeWholeText(f, "new\r\n"); }, "new\r\n"},
    {"entries", [](const std::string& f) { writeEntries(f, {"new"}); }, "new\r\n"},
    {"line by line", [](const std::string& f) { writeLineByLine(f, {"new"}); }, "new\r\n"},
};

class ReplacedFiles : public ::testing::Test {
protected:
    orvtest::TempFolder dir;
};

const char* const NoLinks =
    "Windows: this system makes no symbolic link here (it needs the privilege or developer mode; Wine makes none)";

// A link named like the file is replaced by the new file; what it pointed at stays as it was.
TEST_F(ReplacedFiles, ALinkOfThatNameIsReplacedAndItsTargetUntouched) {
    const std::string outside = dir / "outside.txt";
    for (const Write& w : Writes) {
        orvtest::writeFile(outside, "precious");
        const std::string page = dir / "index_QZ5.htm";
        fs::remove(fsPath(page));
        if (!orvtest::makeSymbolicLink(outside, page) && OnWindows) GTEST_SKIP() << NoLinks;
        w.run(page);
        EXPECT_FALSE(fs::is_symlink(fsPath(page))) << w.name;
        EXPECT_EQ(orvtest::readFile(page), w.bytes) << w.name;
        EXPECT_EQ(orvtest::readFile(outside), "precious") << w.name;
    }
}

// A FIFO, a device or a folder of that name is refused at once: no hang, nothing written, nothing left.
// Windows has no FIFO in a folder, its devices have names of their own ("\\.\NUL"), and it refuses to
// open a folder as a file: access denied.
TEST_F(ReplacedFiles, AFifoDeviceOrFolderOfThatNameIsAClearError) {
    const std::string fifo = dir / "filetree.txt";
    ASSERT_EQ(orvtest::makeFifo(fifo), !OnWindows);
    const std::string folder = dir / "index_QZ5.htm";
    fs::create_directory(fsPath(folder));
    struct Case {
        const char* name;
        std::function<void()> step;
        std::string message;
    };
    std::vector<Case> cases;
    const std::string device = "\\\\.\\NUL";
    const std::string named = dir / "nul";  // a device's name, in any folder
    if (OnWindows) {
        const std::string denied = orvtest::systemText(5);
        cases = {
            {"whole text on a device", [&] { writeWholeText(device, "a"); },
             "Cannot create file \"" + device + "\". Not a regular file"},
            {"entries on a device's name", [&] { writeEntries(named, {"a"}); },
             "Cannot create file \"" + named + "\". Not a regular file"},
            {"line by line on a device's name", [&] { writeLineByLine(named, {"a"}); }, "File access denied"},
            {"whole text on a folder", [&] { writeWholeText(folder, "a"); },
             "Cannot create file \"" + folder + "\". " + denied},
            {"line by line on a folder", [&] { writeLineByLine(folder, {"a"}); }, "File access denied"},
            {"in place on a folder", [&] { writeOwnFile(folder, "a"); },
             "Cannot create file \"" + folder + "\". " + denied},
            {"in place on a device's name", [&] { writeOwnFile(named, "a"); },
             "Cannot create file \"" + named + "\". Not a regular file"},
        };
    } else {
        cases = {
            {"whole text on a FIFO", [&] { writeWholeText(fifo, "a"); },
             "Cannot create file \"" + fifo + "\". Not a regular file"},
            {"entries on a FIFO", [&] { writeEntries(fifo, {"a"}); },
             "Cannot create file \"" + fifo + "\". Not a regular file"},
            {"line by line on a FIFO", [&] { writeLineByLine(fifo, {"a"}); }, "File access denied"},
            {"whole text on a device", [&] { writeWholeText("/dev/null", "a"); },
             "Cannot create file \"/dev/null\". Not a regular file"},
            {"whole text on a folder", [&] { writeWholeText(folder, "a"); },
             "Cannot create file \"" + folder + "\". Is a directory"},
            {"line by line on a folder", [&] { writeLineByLine(folder, {"a"}); },
             "I/O error " + std::to_string(EISDIR)},
            {"in place on a FIFO", [&] { writeOwnFile(fifo, "a"); },
             "Cannot create file \"" + fifo + "\". Not a regular file"},
        };
    }
    for (const auto& c : cases) EXPECT_EQ(messageOf(c.step), c.message) << c.name;
    if (OnWindows) {
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"index_QZ5.htm"});
    } else {
        EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"filetree.txt", "index_QZ5.htm"}));
        EXPECT_TRUE(fs::is_fifo(fifo));
    }
}

// Reading a list file reads a regular file only: never an endless device or a FIFO without a writer.
TEST_F(ReplacedFiles, OnlyARegularFileIsRead) {
    const std::string list = dir / "list.txt";
    orvtest::writeFile(list, "a\r\n");
    if (OnWindows) {
        const std::string device = "\\\\.\\NUL";
        EXPECT_EQ(messageOf([&] { readWholeText(device); }), "Cannot open file \"" + device + "\". Not a regular file");
    } else {
        const std::string zero = dir / "zero.txt";
        fs::create_symlink("/dev/zero", zero);
        const std::string fifo = dir / "fifo.txt";
        ASSERT_TRUE(orvtest::makeFifo(fifo));
        EXPECT_EQ(messageOf([&] { readWholeText(zero); }), "Cannot open file \"" + zero + "\". Not a regular file");
        EXPECT_EQ(messageOf([&] { readWholeText(fifo); }), "Cannot open file \"" + fifo + "\". Not a regular file");
        EXPECT_EQ(messageOf([&] { readWholeText("/dev/null"); }), "Cannot open file \"/dev/null\". Not a regular file");
    }
    if (!orvtest::makeSymbolicLink(list, dir / "link.txt") && OnWindows) GTEST_SKIP() << NoLinks;
    EXPECT_EQ(readWholeText(dir / "link.txt"), "a\r\n");
}

// A file replaced keeps who may read it; a new one gets the usual mode. On Windows it keeps its
// attributes.
TEST_F(ReplacedFiles, AReplacedFileKeepsItsMode) {
    const std::string file = dir / "index_QZ5.htm";
    orvtest::writeFile(file, "old");
#ifdef _WIN32
    const std::wstring wide = fsPath(file).wstring();
    ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    writeWholeText(file, "new");
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN) << attributes;
#else
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    writeWholeText(file, "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
    EXPECT_EQ(orvtest::readFile(file), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"index_QZ5.htm"});
}

// The per-folder lists are written in place, and never through a link planted under their name.
TEST_F(ReplacedFiles, FolderListsAreNeverWrittenThroughALink) {
    const std::string outside = dir / "outside.txt";
    orvtest::writeFile(outside, "precious");
    fs::create_directories(fsPath(dir / "work/system"));
    FolderStore store(dir / "work/");
    const std::string list = dir / "work/" + "system/7.txt";
    if (!orvtest::makeSymbolicLink(outside, list) && OnWindows) GTEST_SKIP() << NoLinks;
    // POSIX refuses to open it without following it; Windows opens the link itself, which is no file.
    EXPECT_EQ(
        messageOf([&] { store.writeFolderList("7", {"a"}); }),
        "Cannot create file \"" + list + "\". " + perSystem("Too many levels of symbolic links", NotARegularFile));
    EXPECT_EQ(orvtest::readFile(outside), "precious");
    store.writeFolderList("8", {"a", "b"});
    store.writeFolderList("8", {"c"});
    EXPECT_EQ(store.readFolderList("8"), "c\r\n");
}

// A full disk in the middle of a write leaves the old page byte for byte and no partial file beside it.
// A stop removes the new files of the replacements in progress and then ends the process, which runs on
// meanwhile: a replacement it begins then (the page, after the walk) must leave nothing behind either.
TEST_F(ReplacedFiles, AReplacementBegunWhileAStopEndsTheRunLeavesNothing) {
    const std::string page = dir / "index_QZ5.htm";
    // The stop is final for its process: it happens in a child of its own.
    EXPECT_EXIT(
        {
            removeUnfinishedReplacements();
            try {
                writeWholeText(page, "new\r\n");
            } catch (const Error&) {
            }
            std::exit(namesIn(dir.path()).empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ReplacedFiles, AFullDiskKeepsTheOldPage) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows: no small volume can be mounted here to fill";
#else
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
    const std::string mountPoint = dir / "small";
    fs::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "this system refuses to mount a tmpfs here: " << systemReason(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    const std::string page = mountPoint + "/index_QZ5.htm";
    const std::string old(150 * 1024, 'o');
    writeWholeText(page, old);
    const std::string big(200 * 1024, 'n');
    // `bytes` holds the message here.
    for (const Write& w :
         {Write{"whole text", [&](const std::string& f) { writeWholeText(f, big); }, "Stream write error"},
          Write{"line by line", [&](const std::string& f) { writeLineByLine(f, {big}); }, "Disk full"}}) {
        EXPECT_EQ(messageOf([&] { w.run(page); }), w.bytes) << w.name;
        EXPECT_EQ(orvtest::readFile(page), old) << w.name;
        EXPECT_EQ(namesIn(mountPoint), std::vector<std::string>{"index_QZ5.htm"}) << w.name;
    }
#endif
}

// The windows' working lists on a full disk: the walk's lists are written behind it, in place; the one the
// disk had no room for, and those after it, are removed rather than left empty, cut short or an earlier
// walk's.
TEST_F(ReplacedFiles, AFullDiskLeavesEveryWorkingListWholeOrGone) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows: no small volume can be mounted here to fill";
#else
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
    const std::string mountPoint = dir / "small";
    fs::create_directory(mountPoint);
    if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "this system refuses to mount a tmpfs here: " << systemReason(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mountPoint};
    fs::create_directory(mountPoint + "/system");

    std::vector<std::string> failures;
    WriteBehindStore store([&] { return mountPoint + "/"; },
                           [&failures](const std::string& message) { failures.push_back(message); });
    const auto walk = [&store](const std::string& entry) {
        store.beginFolderLists();
        for (int number = 1; number <= 6; ++number) store.writeFolderList(std::to_string(number), {entry});
        store.endFolderLists();
        store.waitForWriting();
    };
    // An earlier walk's lists, then a disk with room for about three of the next walk's.
    walk("old");
    ASSERT_EQ(failures, std::vector<std::string>{});
    orvtest::writeFile(mountPoint + "/filler", std::string(110 * 1024, 'f'));
    const std::string entry(40 * 1024, 'n');
    walk(entry);
    EXPECT_EQ(failures, std::vector<std::string>{"Stream write error"});
    std::size_t whole = 0;
    for (const std::string& name : namesIn(mountPoint + "/system")) {
        const std::string list = orvtest::readFile(mountPoint + "/system/" + name);
        EXPECT_TRUE(list == entry + "\r\n") << name << " holds " << list.size() << " bytes";
        ++whole;
    }
    EXPECT_GT(whole, 0u);
    EXPECT_LT(whole, 6u);
#endif
}

}  // namespace
