#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/Error.h"
#include "app/Platform.h"
#include "folder_fixture.h"
#include "fsbrowse/DirectoryListBox.h"
#include "fsbrowse/DirectoryOutline.h"
#include "fsbrowse/DriveComboBox.h"
#include "fsbrowse/FileListBox.h"
#include "fsbrowse/FilterComboBox.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Volumes.h"

namespace orv::fsbrowse::test {

using Names = std::vector<std::string>;

// The folders of an absolute path below its root, by plain name.
Names componentsOf(const std::string& path) {
    Names parts;
    for (const auto& part : fsPath(path).relative_path()) parts.push_back(orvtest::utf8Of(part));
    return parts;
}

using orvtest::systemRoot;

using DirectoryList = TempFolderTest;

TEST_F(DirectoryList, NestedFolderEntriesPathsAndSelection) {
    mkdirs("a/b/Zeta");
    mkdirs("a/b/alpha");
    mkdirs("a/b/.cache");
    touch("a/b/file.txt");
    // Windows lists a dot name unless it carries the hidden attribute, which Wine gives it.
    const bool dotListed = !orvtest::hiddenBySystem(at("a/b/.cache"));
    DirectoryListBox list;
    int changes = 0;
    list.onChange = [&] { ++changes; };

    list.setDirectory(at("a/b"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cwd(), at("a/b"));
    EXPECT_EQ(list.directory(), at("a/b"));
    EXPECT_EQ(list.drive(), systemRoot());
    Names expected{systemRoot()};
    for (const std::string& part : componentsOf(at("a/b"))) expected.push_back(part);
    const int open = static_cast<int>(expected.size()) - 1;
    const int firstSubfolder = open + 1 + (dotListed ? 1 : 0);
    if (dotListed) expected.push_back(".cache");
    expected.push_back("alpha");
    expected.push_back("Zeta");
    EXPECT_EQ(list.items(), expected);
    EXPECT_EQ(list.openIndex(), open);
    EXPECT_EQ(list.itemIndex(), open);
    EXPECT_EQ(list.entryPath(0), systemRoot());
    EXPECT_EQ(list.entryPath(open), at("a/b"));
    EXPECT_EQ(list.entryPath(open - 1), at("a"));
    EXPECT_EQ(list.entryPath(1), systemRoot() + expected[1]);
    EXPECT_EQ(list.entryPath(firstSubfolder), at("a/b/alpha"));
    EXPECT_EQ(list.entryPath(firstSubfolder + 1), at("a/b/Zeta"));

    // A single click moves the selection only.
    enter(root_);
    list.setItemIndex(firstSubfolder + 1);
    EXPECT_EQ(list.itemIndex(), firstSubfolder + 1);
    EXPECT_EQ(list.directory(), at("a/b"));
    EXPECT_EQ(cwd(), root_);
    EXPECT_EQ(changes, 1);

    // The folder it has, however written: nothing, not even a move of the current directory.
    for (const std::string& same : {at("a/b"), at("a/b/"), at("a/./b"), at("a/b/Zeta/..")}) list.setDirectory(same);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cwd(), root_);
    EXPECT_EQ(list.itemIndex(), firstSubfolder + 1);

    list.openItem(list.itemIndex());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list.directory(), at("a/b/Zeta"));
    EXPECT_EQ(cwd(), at("a/b/Zeta"));
    EXPECT_EQ(list.openIndex(), open + 1);
    EXPECT_EQ(list.count(), open + 2);  // no subfolders

    // A relative path is taken against the current directory.
    list.setDirectory(native("../alpha"));
    EXPECT_EQ(list.directory(), at("a/b/alpha"));
    EXPECT_EQ(changes, 3);
}

// The entries are those of the reading made when the folder was opened, however late they are asked for,
// and the file list that shared that reading keeps its names once the shared reading is over: what is made
// on disk afterwards shows only after a re-read.
TEST_F(DirectoryList, EntriesAreThoseOfTheReadingAtOpening) {
    mkdirs("a/b/x");
    touch("a/b/f.txt");
    DirectoryListBox list;
    FileListBox files;
    list.onChange = [&] { files.setDirectory(list.directory()); };
    list.setDirectory(at("a/b"));
    mkdirs("a/b/y");
    touch("a/b/g.txt");
    EXPECT_EQ(list.count(), list.openIndex() + 2);
    EXPECT_EQ(list.item(list.openIndex() + 1), "x");
    EXPECT_EQ(list.entryPath(list.openIndex() + 1), at("a/b/x"));
    EXPECT_EQ(files.items(), (Names{"f.txt"}));

    list.refresh();
    EXPECT_EQ(list.items().back(), "y");
    EXPECT_EQ(list.count(), list.openIndex() + 3);
    files.update();
    EXPECT_EQ(files.items(), (Names{"f.txt", "g.txt"}));
}

TEST_F(DirectoryList, RootOpen) {
    DirectoryListBox list;
    const std::string root = systemRoot();
    list.setDirectory(root);
    EXPECT_EQ(list.directory(), root);
    EXPECT_EQ(cwd(), root);
    EXPECT_EQ(list.item(0), root);
    EXPECT_EQ(list.openIndex(), 0);
    EXPECT_EQ(list.itemIndex(), 0);
    const Names subfolders(list.items().begin() + 1, list.items().end());
    EXPECT_EQ(subfolders, readSubfolders(root));
    const std::string tmp = componentsOf(root_).front();
    const auto it = std::find(list.items().begin(), list.items().end(), tmp);
    ASSERT_NE(it, list.items().end());
    EXPECT_EQ(list.entryPath(static_cast<int>(it - list.items().begin())), root + tmp);
    EXPECT_EQ(list.entryPath(0), root);
}

// Windows: a drive is a letter, and the other drive is one the system lists (Z:\ under Wine), told apart
// from C: also when written in lower case.
TEST_F(DirectoryList, AnotherDriveLetter) {
    if (!OnWindows) GTEST_SKIP() << "POSIX has no drive letters: DriveOtherThanSlash takes a folder as a volume";
    std::string other;
    for (const std::string& r : volumeRoots())
        if (r != systemRoot() && messageOf([&] { readSubfolders(r); }) == orvtest::NoError) other = r;
    if (other.empty()) GTEST_SKIP() << "Windows: no readable drive besides C:";
    enter(root_);
    DirectoryListBox list;
    int changes = 0;
    list.onChange = [&] { ++changes; };
    list.setDrive(other);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.drive(), other);
    EXPECT_EQ(list.directory(), other);
    EXPECT_TRUE(orv::platform::samePath(cwd(), other)) << cwd();
    const Names subfolders(list.items().begin() + 1, list.items().end());
    EXPECT_EQ(list.item(0), other);
    EXPECT_EQ(subfolders, readSubfolders(other));
    list.setDrive(orv::platform::treeText(other));
    EXPECT_EQ(changes, 1);
    list.setDirectory(root_);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list.drive(), systemRoot());
}

TEST_F(DirectoryList, DriveOtherThanSlash) {
    if (OnWindows) GTEST_SKIP() << "Windows: a drive is a letter or a share, never a folder (AnotherDriveLetter)";
    mkdirs("photos/2005");
    mkdirs("music");
    DirectoryListBox list;
    int changes = 0;
    list.onChange = [&] { ++changes; };
    // Any folder may stand for a volume root; its text ends with "/".
    list.setDrive(root_);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.drive(), root_ + "/");
    EXPECT_EQ(list.directory(), root_ + "/");
    EXPECT_EQ(cwd(), root_);
    EXPECT_EQ(list.items(), (Names{root_ + "/", "music", "photos"}));
    EXPECT_EQ(list.entryPath(2), at("photos"));
    list.setDrive(root_ + "/");
    EXPECT_EQ(changes, 1);

    list.openItem(2);
    EXPECT_EQ(list.items(), (Names{root_ + "/", "photos", "2005"}));
    EXPECT_EQ(list.entryPath(0), root_ + "/");
    EXPECT_EQ(list.entryPath(1), at("photos"));
    EXPECT_EQ(list.entryPath(2), at("photos/2005"));
    list.setDirectory(root_);  // the root without its final "/" is the root
    EXPECT_EQ(list.directory(), root_ + "/");
    EXPECT_EQ(changes, 3);
}

using FileList = TempFolderTest;

TEST_F(FileList, PointingMaskAndRereadMoveTheCurrentDirectory) {
    touch("one/b.jpg");
    touch("one/a.JPG");
    touch("one/c.txt");
    touch("one/.hidden");
    // Windows lists a dot name unless it carries the hidden attribute, which Wine gives it.
    const Names dot = orvtest::hiddenBySystem(at("one/.hidden")) ? Names{} : Names{".hidden"};
    const auto withDot = [&dot](Names names) {
        names.insert(names.begin(), dot.begin(), dot.end());
        return names;
    };
    mkdirs("one/sub.jpg");
    touch("two/z.jpg");
    FileListBox files;
    EXPECT_EQ(files.mask(), "*.*");

    files.setDirectory(at("one"));
    EXPECT_EQ(cwd(), at("one"));
    EXPECT_EQ(files.items(), withDot({"a.JPG", "b.jpg", "c.txt"}));

    // Every re-read enters the folder first, so a new mask moves the current directory.
    enter(at("two"));
    files.setMask("*.jpg;");
    EXPECT_EQ(cwd(), at("one"));
    EXPECT_EQ(files.items(), (Names{"a.JPG", "b.jpg"}));

    // The same mask or folder again: no move.
    enter(at("two"));
    files.setMask("*.jpg;");
    files.setDirectory(at("one/"));
    EXPECT_EQ(cwd(), at("two"));

    touch("one/d.jpg");
    files.update();
    EXPECT_EQ(cwd(), at("one"));
    EXPECT_EQ(files.items(), (Names{"a.JPG", "b.jpg", "d.jpg"}));

    files.setDirectory(at("two"));
    EXPECT_EQ(files.items(), (Names{"z.jpg"}));
    EXPECT_EQ(messageOf([&] { files.setDirectory(at("missing")); }), "File not found");
    EXPECT_EQ(files.directory(), at("two"));
    EXPECT_EQ(files.items(), (Names{"z.jpg"}));
}

TEST_F(FileList, UnenterableFolderKeepsEveryControlsState) {
    if (OnWindows) GTEST_SKIP() << "Windows: no other user to run as, and permission bits refuse no folder";
    touch("open/a.txt");
    mkdirs("open/sub");
    mkdirs("locked");
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
    std::filesystem::permissions(at("open"), std::filesystem::perms::all);
    std::filesystem::permissions(at("open/sub"), std::filesystem::perms::all);
    std::filesystem::permissions(at("open/a.txt"), std::filesystem::perms::all);
    std::filesystem::permissions(at("locked"), std::filesystem::perms::none);

    const bool ran = runRefused([&] {
        enter(at("open"));
        DirectoryListBox list;
        FileListBox files;
        int changes = 0;
        list.onChange = [&] { ++changes; };
        const Names entries = list.items();

        EXPECT_EQ(messageOf([&] { list.setDirectory(at("locked")); }), "File access denied");
        EXPECT_EQ(messageOf([&] { files.setDirectory(at("locked")); }), "File access denied");
        EXPECT_EQ(list.directory(), at("open"));
        EXPECT_EQ(list.items(), entries);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(files.directory(), at("open"));
        EXPECT_EQ(files.items(), (Names{"a.txt"}));
        EXPECT_EQ(cwd(), at("open"));

        list.setDirectory(at("open/sub"));
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(list.items().back(), "sub");

        enter(at("open"));
        DirectoryOutline tree;
        int treeChanges = 0;
        tree.onChange = [&] { ++treeChanges; };
        EXPECT_EQ(messageOf([&] { tree.setFolder(at("locked")); }), "File access denied");
        EXPECT_EQ(tree.folder(), at("open"));
        EXPECT_EQ(treeChanges, 0);
        EXPECT_EQ(cwd(), at("open"));
        // A folder that cannot be read shows no children rather than failing the expansion.
        OutlineItem* locked = tree.reveal(at("locked"));
        ASSERT_NE(locked, nullptr);
        tree.expand(*locked);
        EXPECT_TRUE(locked->childrenRead());
        EXPECT_EQ(locked->childCount(), 0);
    });
    std::filesystem::permissions(at("locked"), std::filesystem::perms::owner_all);
    if (!ran) GTEST_SKIP() << "running as root and cannot switch to user nobody to be refused a folder";
}

TEST_F(FileList, MaskChangeOnAVanishedFolderKeepsMaskAndItems) {
    touch("gone/a.txt");
    FileListBox files;
    files.setDirectory(at("gone"));
    enter(root_);
    std::filesystem::remove_all(fsPath(at("gone")));
    EXPECT_EQ(messageOf([&] { files.setMask("*.jpg"); }), "File not found");
    EXPECT_EQ(files.mask(), "*.*");
    EXPECT_EQ(files.items(), (Names{"a.txt"}));
    EXPECT_EQ(cwd(), root_);
}

// A filter is "description|mask|description|mask|..."; the windows' own filters are checked by what their
// entries list.
TEST(FilterBox, ParsesTheFilterAndChoosesEntries) {
    FilterComboBox box;
    int changes = 0;
    box.onChange = [&] { ++changes; };
    EXPECT_EQ(box.mask(), "*.*");  // no items

    box.setFilter("All files (*.*)|*.*|Все виды HTM|*.*htm*|exe, com|*.exe;*.com|jpg|*.jpg;");
    ASSERT_EQ(box.count(), 4);
    EXPECT_EQ(box.itemIndex(), 0);
    EXPECT_EQ(box.mask(), "*.*");
    EXPECT_EQ(box.description(0), "All files (*.*)");
    EXPECT_EQ(box.description(1), "Все виды HTM");
    EXPECT_EQ(box.maskAt(1), "*.*htm*");
    EXPECT_EQ(box.description(2), "exe, com");
    EXPECT_EQ(box.maskAt(2), "*.exe;*.com");
    EXPECT_EQ(box.maskAt(3), "*.jpg;");
    EXPECT_EQ(changes, 0);

    box.setItemIndex(2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box.mask(), "*.exe;*.com");
    box.setItemIndex(-1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(box.mask(), "*.jpg;");  // asking with none selected selects the last item
    EXPECT_EQ(box.itemIndex(), 3);

    box.setFilter("");
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.itemIndex(), -1);
    EXPECT_EQ(box.mask(), "*.*");
}

TEST(DriveBox, SelectionAndEvents) {
    // The box shows the drives as the tree does: lowercased on Windows. A drive the system does not list
    // (a letter on Windows) is added when chosen.
    const std::string first = orvtest::treeForm(systemRoot());
    Names shown = volumeRoots();
    std::string unlisted = "/media/orvista-test-volume";
    if (OnWindows)
        for (char letter = 'Y'; letter > 'D'; --letter)
            if (std::find(shown.begin(), shown.end(), std::string(1, letter) + ":\\") == shown.end()) {
                unlisted = std::string(1, letter) + ":";
                break;
            }
    const std::string unlistedShown = orvtest::treeForm(unlisted) + orvtest::separator();
    DriveComboBox box;
    for (std::string& root : shown) root = orvtest::treeForm(root);
    EXPECT_EQ(box.drives(), shown);
    EXPECT_EQ(box.drive(), orvtest::treeForm(driveOf(orvtest::currentFolder())));
    const bool startedOnFirst = box.drive() == first;
    int changes = 0;
    box.onChange = [&] { ++changes; };
    box.setDrive(systemRoot());
    box.setDrive(unlisted);
    EXPECT_EQ(box.drive(), unlistedShown);
    EXPECT_EQ(box.drives().back(), unlistedShown);
    box.setDrive(unlistedShown);
    box.refresh();
    EXPECT_EQ(box.drive(), unlistedShown);
    box.setDrive(systemRoot());
    EXPECT_EQ(changes, startedOnFirst ? 2 : 3);
}

}  // namespace orv::fsbrowse::test
