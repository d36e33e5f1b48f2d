#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/Error.h"
#include "app/FileSystem.h"
#include "app/TextList.h"
#include "app/WorkingStore.h"
#include "support/ErrorMessage.h"
#include "support/FileText.h"
#include "support/TempFolder.h"

using namespace orv;
using orvtest::messageOf;
namespace fs = std::filesystem;

namespace {

// The names a folder holds, sorted: a failed or finished replacement leaves no file of its own behind.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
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

// A link named like the file is replaced by the new file; what it pointed at stays as it was.
TEST_F(ReplacedFiles, ALinkOfThatNameIsReplacedAndItsTargetUntouched) {
    const std::string outside = dir / "outside.txt";
    for (const Write& w : Writes) {
        orvtest::writeFile(outside, "precious");
        const std::string page = dir / "index_QZ5.htm";
        fs::remove(page);
        fs::create_symlink(outside, page);
        w.run(page);
        EXPECT_FALSE(fs::is_symlink(page)) << w.name;
        EXPECT_EQ(orvtest::readFile(page), w.bytes) << w.name;
        EXPECT_EQ(orvtest::readFile(outside), "precious") << w.name;
    }
}

// A FIFO, a device or a folder of that name is refused at once: no hang, nothing written, nothing left.
TEST_F(ReplacedFiles, AFifoDeviceOrFolderOfThatNameIsAClearError) {
    const std::string fifo = dir / "filetree.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = dir / "index_QZ5.htm";
    fs::create_directory(folder);
    struct Case {
        const char* name;
        std::function<void()> step;
        std::string message;
    } cases[] = {
        {"whole text on a FIFO", [&] { writeWholeText(fifo, "a"); },
         "Cannot create file \"" + fifo + "\". Not a regular file"},
        {"entries on a FIFO", [&] { writeEntries(fifo, {"a"}); },
         "Cannot create file \"" + fifo + "\". Not a regular file"},
        {"line by line on a FIFO", [&] { writeLineByLine(fifo, {"a"}); }, "File access denied"},
        {"whole text on a device", [&] { writeWholeText("/dev/null", "a"); },
         "Cannot create file \"/dev/null\". Not a regular file"},
        {"whole text on a folder", [&] { writeWholeText(folder, "a"); },
         "Cannot create file \"" + folder + "\". Is a directory"},
        {"line by line on a folder", [&] { writeLineByLine(folder, {"a"}); }, "I/O error " + std::to_string(EISDIR)},
        {"in place on a FIFO", [&] { writeOwnFile(fifo, "a"); },
         "Cannot create file \"" + fifo + "\". Not a regular file"},
    };
    for (const auto& c : cases) EXPECT_EQ(messageOf(c.step), c.message) << c.name;
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"filetree.txt", "index_QZ5.htm"}));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// Reading a list file reads a regular file only: never an endless device or a FIFO without a writer.
TEST_F(ReplacedFiles, OnlyARegularFileIsRead) {
    const std::string zero = dir / "zero.txt";
    fs::create_symlink("/dev/zero", zero);
    const std::string fifo = dir / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string list = dir / "list.txt";
    orvtest::writeFile(list, "a\r\n");
    fs::create_symlink(list, dir / "link.txt");
    EXPECT_EQ(messageOf([&] { readWholeText(zero); }), "Cannot open file \"" + zero + "\". Not a regular file");
    EXPECT_EQ(messageOf([&] { readWholeText(fifo); }), "Cannot open file \"" + fifo + "\". Not a regular file");
    EXPECT_EQ(messageOf([&] { readWholeText("/dev/null"); }), "Cannot open file \"/dev/null\". Not a regular file");
    EXPECT_EQ(readWholeText(dir / "link.txt"), "a\r\n");
}

// A file replaced keeps who may read it; a new one gets the usual mode.
TEST_F(ReplacedFiles, AReplacedFileKeepsItsMode) {
    const std::string file = dir / "index_QZ5.htm";
    orvtest::writeFile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    writeWholeText(file, "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(orvtest::readFile(file), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"index_QZ5.htm"});
}

// The per-folder lists are written in place, and never through a link planted under their name.
TEST_F(ReplacedFiles, FolderListsAreNeverWrittenThroughALink) {
    const std::string outside = dir / "outside.txt";
    orvtest::writeFile(outside, "precious");
    fs::create_directories(dir / "work/system");
    FolderStore store(dir / "work/");
    fs::create_symlink(outside, dir / "work/system/7.txt");
    EXPECT_EQ(messageOf([&] { store.writeFolderList("7", {"a"}); }),
              "Cannot create file \"" + dir / "work/system/7.txt" + "\". Too many levels of symbolic links");
    EXPECT_EQ(orvtest::readFile(outside), "precious");
    store.writeFolderList("8", {"a", "b"});
    store.writeFolderList("8", {"c"});
    EXPECT_EQ(store.readFolderList("8"), "c\r\n");
}

// A full disk in the middle of a write leaves the old page byte for byte and no partial file beside it.
TEST_F(ReplacedFiles, AFullDiskKeepsTheOldPage) {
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
}

}  // namespace
