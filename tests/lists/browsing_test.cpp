#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lists/Browsing.h"
#include "lists_fixture.h"

namespace orv::liststest {
namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

Items itemsOf(const char* filter) {
    fsbrowse::FilterComboBox box;
    box.setFilter(filter);
    Items items;
    for (int i = 0; i < box.count(); ++i) items.emplace_back(box.description(i), box.maskAt(i));
    return items;
}

TEST(FiltersTest, TheMainAndTheTreeWindowsItems) {
    EXPECT_EQ(itemsOf(MainFilter), (Items{
                                       {"All files (*.*)", "*.*"},
                                       {"Все виды HTM", "*.*htm*"},
                                       {"JPG,BMP,GIF,PNG", "*.jpg;*.jpeg;*.bmp;*.gif;*.png"},
                                       {"jpg", "*.jpg;*.jpeg"},
                                       {"exe, com", "*.exe;*.com"},
                                       {"exe,com,rar,zip", "*.exe;*.com;*.rar;*.zip"},
                                       {"doc,xls", "*.doc;*.xls"},
                                       {"Photosop files (psd)", "*.psd"},
                                       {"mp3,wav,wma", "*.mp3;*.wav;*.wma"},
                                       {"Adobe acrobat pdf", "*.pdf"},
                                   }));
    EXPECT_EQ(itemsOf(TreeFilter), (Items{
                                       {"All files (*.*)", "*.*"},
                                       {"все виды htm", "*.*htm*"},
                                       {"doc", "*.doc"},
                                       {"xls", "*.xls"},
                                       {"avi", "*.avi"},
                                       {"rar", "*.rar"},
                                       {"zip", "*.zip"},
                                       {"exe", "*.exe"},
                                       {"exe,com,rar,zip", "*.exe;*.rar;*.zip;*.com"},
                                       {"doc,xls", "*.doc;*.xls"},
                                       {"jpg", "*.jpg;"},
                                       {"jpg,bmp,gif,png", "*.jpg;*.bmp;*.gif;*.png"},
                                       {"pdf", "*.pdf"},
                                       {"psd", "*.psd"},
                                       {"mdb", "*.mdb"},
                                   }));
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
        std::filesystem::current_path(base_);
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
    EXPECT_EQ(browsing.FileListBox1.directory(), base_ + "/sub");
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"c.jpg"}));
    EXPECT_EQ(cwd(), base_ + "/sub");

    browsing.DriveComboBox1.setDrive(base_ + "/");
    EXPECT_EQ(browsing.DirectoryListBox1.drive(), base_ + "/");
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"a.jpg"}));
    EXPECT_EQ(cwd(), base_);
}

TEST_F(BrowsingTest, TheTreeWindowsControlsFollowTheTreeAndTheHiddenList) {
    TreeBrowsing browsing;
    fsbrowse::DirectoryOutline& outline = browsing.DirectoryOutline1;
    EXPECT_EQ(browsing.FilterComboBox1.count(), 15);
    EXPECT_EQ(browsing.FilterComboBox1.itemIndex(), 0);

    outline.expand(*outline.selected());
    outline.click(*outline.selected()->child(0));  // "sub"
    EXPECT_EQ(browsing.FileListBox1.directory(), base_ + "/sub");
    EXPECT_EQ(browsing.DirectoryListBox1.directory(), base_ + "/sub");
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"c.jpg"}));
    EXPECT_EQ(cwd(), base_ + "/sub");

    browsing.DirectoryListBox1.setDirectory(base_);
    EXPECT_EQ(browsing.FileListBox1.directory(), base_);
    browsing.FilterComboBox1.setItemIndex(10);  // "jpg"
    EXPECT_EQ(browsing.FileListBox1.mask(), "*.jpg;");
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"a.jpg"}));

    browsing.DriveComboBox1.setDrive(base_ + "/");
    EXPECT_EQ(outline.drive(), base_ + "/");
    EXPECT_EQ(outline.itemCount(), 1);
    EXPECT_EQ(cwd(), base_);
}

// Activation: the tree to the first root, then to the main window's drive (rebuilt when that is another
// drive), the file list to the main window's mask while the filter box keeps its own item.
TEST_F(BrowsingTest, ActivationTakesTheMainWindowsDriveAndMask) {
    TreeBrowsing browsing;
    fsbrowse::DirectoryOutline& outline = browsing.DirectoryOutline1;

    browsing.activate("/", "*.txt");
    EXPECT_EQ(outline.drive(), "/");
    EXPECT_EQ(outline.folder(), "/");
    EXPECT_EQ(outline.selected(), outline.rootItem());
    EXPECT_EQ(browsing.DriveComboBox1.drive(), "/");
    EXPECT_EQ(browsing.FileListBox1.mask(), "*.txt");
    EXPECT_EQ(browsing.FileListBox1.directory(), "/");
    EXPECT_EQ(browsing.FilterComboBox1.itemIndex(), 0);

    browsing.activate(base_ + "/", "*.jpg");
    EXPECT_EQ(outline.drive(), base_ + "/");
    EXPECT_EQ(outline.itemCount(), 1);
    EXPECT_EQ(outline.selected(), outline.rootItem());
    EXPECT_EQ(browsing.DriveComboBox1.drive(), base_ + "/");
    EXPECT_EQ(browsing.FileListBox1.items(), (std::vector<std::string>{"a.jpg"}));

    // Again: the first step takes the tree to "/", and the drive box, already showing the drive, fires
    // nothing, yet the tree comes back to it.
    browsing.activate(base_ + "/", "*.*");
    EXPECT_EQ(outline.drive(), base_ + "/");
    EXPECT_EQ(outline.itemCount(), 1);
}

}  // namespace
}  // namespace orv::liststest
