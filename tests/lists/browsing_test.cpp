#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/Error.h"
#include "app/Platform.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Volumes.h"
#include "lists/Browsing.h"
#include "lists_fixture.h"

namespace orv::liststest {
namespace {

using Names = std::vector<std::string>;
// An entry of a filter box as the user sees it and the files it lists.
using Entries = std::vector<std::pair<std::string, Names>>;

// One file of every kind the filter boxes name, and one of none.
const Names Kinds = {"base.mdb",  "book.pdf", "film.avi", "notes.txt", "page.htm", "page.html", "photo.jpeg",
                     "photo.jpg", "pic.bmp",  "pic.gif",  "pic.png",   "run.com",  "run.exe",   "sheet.xls",
                     "song.mp3",  "song.wav", "song.wma", "art.psd",   "pack.rar", "pack.zip",  "text.doc"};

Names sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Choosing each entry in turn lists in the file list the files the entry names.
template <class Browsing>
void expectEntries(Browsing& browsing, const Entries& expected) {
    auto& box = browsing.FilterComboBox1;
    ASSERT_EQ(box.count(), static_cast<int>(expected.size()));
    EXPECT_EQ(box.itemIndex(), 0);
    for (int i = 0; i < box.count(); ++i) {
        box.setItemIndex(i);
        EXPECT_EQ(box.description(i), expected[i].first);
        EXPECT_EQ(sorted(browsing.FileListBox1.items()), sorted(expected[i].second)) << expected[i].first;
    }
}

class FilterEntriesTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        for (const std::string& name : Kinds) put("kinds/" + name);
        enter(at("kinds"));
    }
};

TEST_F(FilterEntriesTest, TheMainWindowsEntriesListWhatTheyName) {
    MainBrowsing browsing;
    expectEntries(browsing, {
                                {"All files (*.*)", Kinds},
                                {"Все виды HTM", {"page.htm", "page.html"}},
                                {"JPG,BMP,GIF,PNG", {"photo.jpg", "photo.jpeg", "pic.bmp", "pic.gif", "pic.png"}},
                                {"jpg", {"photo.jpg", "photo.jpeg"}},
                                {"exe, com", {"run.exe", "run.com"}},
                                {"exe,com,rar,zip", {"run.exe", "run.com", "pack.rar", "pack.zip"}},
                                {"doc,xls", {"text.doc", "sheet.xls"}},
                                {"Photosop files (psd)", {"art.psd"}},
                                {"mp3,wav,wma", {"song.mp3", "song.wav", "song.wma"}},
                                {"Adobe acrobat pdf", {"book.pdf"}},
                            });
}

// The tree window's "jpg" entries leave ".jpeg" files out.
TEST_F(FilterEntriesTest, TheTreeWindowsEntriesListWhatTheyName) {
    TreeBrowsing browsing;
    browsing.DirectoryListBox1.setDirectory(at("kinds"));
    expectEntries(browsing, {
                                {"All files (*.*)", Kinds},
                                {"все виды htm", {"page.htm", "page.html"}},
                                {"doc", {"text.doc"}},
                                {"xls", {"sheet.xls"}},
                                {"avi", {"film.avi"}},
                                {"rar", {"pack.rar"}},
                                {"zip", {"pack.zip"}},
                                {"exe", {"run.exe"}},
                                {"exe,com,rar,zip", {"run.exe", "run.com", "pack.rar", "pack.zip"}},
                                {"doc,xls", {"text.doc", "sheet.xls"}},
                                {"jpg", {"photo.jpg"}},
                                {"jpg,bmp,gif,png", {"photo.jpg", "pic.bmp", "pic.gif", "pic.png"}},
                                {"pdf", {"book.pdf"}},
                                {"psd", {"art.psd"}},
                                {"mdb", {"base.mdb"}},
                            });
}

// base/{a.jpg, b.txt, sub/c.jpg}; the controls are built with base as the current directory. A second
// "drive" is base's own folder given as a root, which the controls take like a mounted volume.
class BrowsingTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        base_ = mkdirs("база");
        put("база/a.jpg");
        put("база/b.txt");
        put("база/sub/c.jpg");
        enter(base_);
    }
    std::string base_;
};

TEST_F(BrowsingTest, TheMainWindowsControlsFollowOneAnother) {
    MainBrowsing browsing;
    EXPECT_EQ(browsing.FilterComboBox1.count(), 10);
    EXPECT_EQ(browsing.FilterComboBox1.itemIndex(), 0);
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"a.jpg", "b.txt"}));

    browsing.FilterComboBox1.setItemIndex(3);  // "jpg"
    EXPECT_EQ(browsing.FileListBox1.mask(), "*.jpg;*.jpeg");
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"a.jpg"}));

    const int sub = browsing.DirectoryListBox1.openIndex() + 1;
    ASSERT_EQ(browsing.DirectoryListBox1.item(sub), "sub");
    browsing.DirectoryListBox1.openItem(sub);
    EXPECT_EQ(browsing.FileListBox1.directory(), at("база/sub"));
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"c.jpg"}));
    EXPECT_EQ(cwd(), at("база/sub"));

    browsing.DriveComboBox1.setDrive(base_ + separator());
    EXPECT_PRED2(sameFolder, browsing.DirectoryListBox1.drive(), base_ + separator());
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"a.jpg"}));
    EXPECT_PRED2(sameFolder, cwd(), base_);
}

TEST_F(BrowsingTest, TheTreeWindowsControlsFollowTheTreeAndTheHiddenList) {
    TreeBrowsing browsing;
    fsbrowse::DirectoryOutline& outline = browsing.DirectoryOutline1;
    EXPECT_EQ(browsing.FilterComboBox1.count(), 15);
    EXPECT_EQ(browsing.FilterComboBox1.itemIndex(), 0);

    outline.expand(*outline.selected());
    outline.click(*outline.selected()->child(0));  // "sub"
    // The tree hands on its folder as it names it: lowercased on Windows, where every control takes it as
    // the same folder in its own letter case.
    const std::string sub = orvtest::treeForm(at("база/sub"));
    EXPECT_PRED2(sameFolder, browsing.FileListBox1.directory(), sub);
    EXPECT_PRED2(sameFolder, browsing.DirectoryListBox1.directory(), sub);
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"c.jpg"}));
    EXPECT_PRED2(sameFolder, cwd(), sub);

    browsing.DirectoryListBox1.setDirectory(base_);
    EXPECT_EQ(browsing.FileListBox1.directory(), base_);
    browsing.FilterComboBox1.setItemIndex(10);  // "jpg"
    EXPECT_EQ(browsing.FileListBox1.mask(), "*.jpg;");
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"a.jpg"}));

    browsing.DriveComboBox1.setDrive(base_ + separator());
    EXPECT_EQ(outline.drive(), orvtest::treeForm(base_) + separator());
    EXPECT_EQ(outline.itemCount(), 1);
    EXPECT_PRED2(sameFolder, cwd(), base_);
}

// Activation: the tree to the first root, then to the main window's drive (rebuilt when that is another
// drive), the file list to the main window's mask while the filter box keeps its own item.
TEST_F(BrowsingTest, ActivationTakesTheMainWindowsDriveAndMask) {
    TreeBrowsing browsing;
    fsbrowse::DirectoryOutline& outline = browsing.DirectoryOutline1;

    const std::string first = orvtest::treeForm(orvtest::systemRoot());
    browsing.activate(orvtest::systemRoot(), "*.txt");
    EXPECT_EQ(outline.drive(), first);
    EXPECT_EQ(outline.folder(), first);
    EXPECT_EQ(outline.selected(), outline.rootItem());
    EXPECT_EQ(browsing.DriveComboBox1.drive(), first);
    EXPECT_EQ(browsing.FileListBox1.mask(), "*.txt");
    EXPECT_PRED2(sameFolder, browsing.FileListBox1.directory(), first);
    EXPECT_EQ(browsing.FilterComboBox1.itemIndex(), 0);

    // The main window's drive: base's folder taken as a volume on POSIX; on Windows another drive letter.
    std::string drive = base_ + separator();
    if (OnWindows) {
        drive.clear();
        for (const std::string& root : fsbrowse::volumeRoots())
            if (root != orvtest::systemRoot()) {
                try {
                    fsbrowse::readSubfolders(root);
                    drive = root;
                } catch (const Error&) {
                }
            }
        if (drive.empty()) GTEST_SKIP() << "Windows: no readable drive besides C:";
    }
    const std::string shown = orvtest::treeForm(drive);
    browsing.activate(drive, "*.jpg");
    EXPECT_EQ(outline.drive(), shown);
    EXPECT_EQ(outline.itemCount(), 1);
    EXPECT_EQ(outline.selected(), outline.rootItem());
    EXPECT_EQ(browsing.DriveComboBox1.drive(), shown);
    EXPECT_EQ(browsing.FileListBox1.mask(), "*.jpg");
    if (!OnWindows) {
        EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"a.jpg"}));
    }

    // Again: the first step takes the tree to the first drive, and the drive box, already showing the
    // drive, fires nothing, yet the tree comes back to it.
    browsing.activate(drive, "*.*");
    EXPECT_EQ(outline.drive(), shown);
    EXPECT_EQ(outline.itemCount(), 1);
}

}  // namespace
}  // namespace orv::liststest
