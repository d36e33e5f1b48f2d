#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Error.h"
#include "app/Ports.h"
#include "app/SharedState.h"
#include "lists/SimpleLists.h"
#include "lists_fixture.h"

namespace orv::liststest {
namespace {

// Windows-1251 bytes of the fixture's Cyrillic names.
const std::string BetaTxt1251 = "\xC1\xE5\xF2\xE0.txt";  // "Бета.txt"
const std::string Papka1251 = "\xCF\xE0\xEF\xEA\xE0";    // "Папка"

// A main window whose unticking runs a command again once, as a ticked command box does.
class RerunningMainWindow : public RecordingMainWindow {
public:
    std::function<void()> rerun;
    void clearCommandBoxes() override {
        RecordingMainWindow::clearCommandBoxes();
        if (rerun) {
            auto once = std::move(rerun);
            rerun = nullptr;
            once();
        }
    }
};

class SimpleListsTest : public ListsTest {
protected:
    // "каталог": files with a Cyrillic name, a name outside Windows-1251 and a hidden name; subfolders
    // with a Latin, a Cyrillic and a Chinese name, and a hidden one.
    void SetUp() override {
        ListsTest::SetUp();
        folder_ = mkdirs("каталог");
        put("каталог/alpha.txt");
        put("каталог/Бета.txt");
        put("каталог/日本.txt");
        put("каталог/.hidden");
        mkdirs("каталог/beta");
        mkdirs("каталог/Папка/inner");
        mkdirs("каталог/日記");
        mkdirs("каталог/.git");
        // Windows hides by attribute: the dot names get it there (Wine gives it to them by itself).
        orvtest::markHidden(at("каталог/.hidden"));
        orvtest::markHidden(at("каталог/.git"));
        enter(folder_);
    }

    std::string folder_;
    StandaloneState standalone_;
    SharedState& state_ = standalone_.state;
};

TEST_F(SimpleListsTest, MakeFileListWritesTheShownFilesToTheProgramFolder) {
    MainBrowsing browsing;
    RecordingMainWindow window;
    MakeFileList(state_, store_, browsing, window);

    EXPECT_EQ(state_.MapList.text(), "alpha.txt\r\nБета.txt\r\n日本.txt\r\n");
    EXPECT_EQ(bytesOf(at("prog/filetree.txt")), "alpha.txt\r\n" + BetaTxt1251 + "\r\n&#26085;&#26412;.txt\r\n");
    EXPECT_EQ(state_.BaseFolder.text(), folder_);
    EXPECT_EQ(window.page, 1);
    EXPECT_TRUE(window.openEnabled);
    EXPECT_EQ(window.clearCount, 1);
    EXPECT_FALSE(exists(at("каталог/filetree.txt")));

    // A second run with the controls unchanged gives the same bytes.
    const std::string first = bytesOf(at("prog/filetree.txt"));
    MakeFileList(state_, store_, browsing, window);
    EXPECT_EQ(bytesOf(at("prog/filetree.txt")), first);
    EXPECT_EQ(state_.MapList.text(), "alpha.txt\r\nБета.txt\r\n日本.txt\r\n");
}

TEST_F(SimpleListsTest, MakeFolderListWritesTheSubfoldersToTheCurrentDirectory) {
    MainBrowsing browsing;
    browsing.DirectoryListBox1.setDirectory(folder_);
    RecordingMainWindow window;
    MakeFolderList(state_, browsing, window);

    EXPECT_EQ(bytesOf(at("каталог/filetree.txt")), "beta\r\n" + Papka1251 + "\r\n&#26085;&#35352;\r\n");
    EXPECT_EQ(state_.MapList.text(), "beta\r\nПапка\r\n日記\r\n");
    EXPECT_EQ(state_.SubfolderNames, (std::vector<std::string>{"beta", "Папка", "日記"}));
    EXPECT_EQ(state_.BaseFolder.text(), folder_);
    EXPECT_EQ(window.page, 1);
    EXPECT_TRUE(window.openEnabled);
    EXPECT_EQ(window.clearCount, 1);
    EXPECT_FALSE(exists(at("prog/filetree.txt")));

    const std::string first = bytesOf(at("каталог/filetree.txt"));
    MakeFolderList(state_, browsing, window);
    EXPECT_EQ(bytesOf(at("каталог/filetree.txt")), first);
    EXPECT_EQ(state_.MapList.text(), "beta\r\nПапка\r\n日記\r\n");
}

// A single click moves the selection without opening: BaseFolder is the clicked entry's path, the folder
// list the entries after it, while the file list still shows the open folder.
TEST_F(SimpleListsTest, ASelectionMovedByASingleClickIsWhatIsListed) {
    MainBrowsing browsing;
    const fsbrowse::DirectoryListBox& folders = browsing.DirectoryListBox1;
    const int open = folders.openIndex();
    ASSERT_EQ(folders.item(open), "каталог");
    ASSERT_EQ(folders.item(open + 1), "beta");

    struct Case {
        int index;
        std::string baseFolder;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {open - 1, root_, {"каталог", "beta", "Папка", "日記"}},
        {open + 1, at("каталог/beta"), {"Папка", "日記"}},
        {open + 3, at("каталог/日記"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseFolder);
        enter(folder_);
        RecordingMainWindow window;
        browsing.DirectoryListBox1.setItemIndex(c.index);
        MakeFolderList(state_, browsing, window);
        EXPECT_EQ(state_.BaseFolder.text(), c.baseFolder);
        EXPECT_EQ(state_.SubfolderNames, c.names);
        EXPECT_EQ(state_.MapList.lines(), c.names);

        MakeFileList(state_, store_, browsing, window);
        EXPECT_EQ(state_.BaseFolder.text(), c.baseFolder);
        EXPECT_EQ(state_.MapList.lines(), (std::vector<std::string>{"alpha.txt", "Бета.txt", "日本.txt"}));
    }
}

TEST_F(SimpleListsTest, AnEmptyFolderGivesEmptyListsAndZeroByteFiles) {
    const std::string empty = mkdirs("пусто");
    MainBrowsing browsing;
    browsing.DirectoryListBox1.setDirectory(empty);
    RecordingMainWindow window;

    MakeFileList(state_, store_, browsing, window);
    EXPECT_EQ(state_.MapList.text(), "");
    EXPECT_TRUE(exists(at("prog/filetree.txt")));
    EXPECT_EQ(bytesOf(at("prog/filetree.txt")), "");
    EXPECT_EQ(state_.BaseFolder.text(), empty);
    EXPECT_EQ(window.page, 1);

    state_.MapList.setText("old");
    MakeFolderList(state_, browsing, window);
    EXPECT_EQ(state_.MapList.text(), "");
    EXPECT_TRUE(exists(at("пусто/filetree.txt")));
    EXPECT_EQ(bytesOf(at("пусто/filetree.txt")), "");
    EXPECT_TRUE(state_.SubfolderNames.empty());
}

// The command box that is still ticked when the list unticks the boxes runs the list once more, nested;
// the outcome is that of a single run.
TEST_F(SimpleListsTest, TheNestedRunFromUntickingGivesTheSameResult) {
    MainBrowsing browsing;
    RerunningMainWindow window;

    window.rerun = [&] { MakeFileList(state_, store_, browsing, window); };
    MakeFileList(state_, store_, browsing, window);
    EXPECT_EQ(window.clearCount, 2);
    EXPECT_EQ(state_.MapList.text(), "alpha.txt\r\nБета.txt\r\n日本.txt\r\n");
    EXPECT_EQ(bytesOf(at("prog/filetree.txt")), "alpha.txt\r\n" + BetaTxt1251 + "\r\n&#26085;&#26412;.txt\r\n");
    EXPECT_EQ(state_.BaseFolder.text(), folder_);

    window.rerun = [&] { MakeFolderList(state_, browsing, window); };
    MakeFolderList(state_, browsing, window);
    EXPECT_EQ(window.clearCount, 4);
    EXPECT_EQ(state_.MapList.text(), "beta\r\nПапка\r\n日記\r\n");
    EXPECT_EQ(bytesOf(at("каталог/filetree.txt")), "beta\r\n" + Papka1251 + "\r\n&#26085;&#35352;\r\n");
    EXPECT_EQ(state_.BaseFolder.text(), folder_);
}

// What the system says when a file is to be made where a folder stands: EISDIR on POSIX, access denied
// (5) on Windows.
int folderInTheWayCode() { return OnWindows ? 5 : EISDIR; }

// The program list file cannot be created: the list is already in MapList and "Шаг 2" shown; BaseFolder,
// "Открыть" and the command boxes are as they were.
TEST_F(SimpleListsTest, MakeFileListStopsAtTheWriteWithThePartialState) {
    mkdirs("prog/filetree.txt");  // a folder where the file would go refuses it to every user
    MainBrowsing browsing;
    RecordingMainWindow window;
    try {
        MakeFileList(state_, store_, browsing, window);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + at("prog/filetree.txt") + "\". " + systemReason(folderInTheWayCode()));
    }
    EXPECT_EQ(window.page, 1);
    EXPECT_EQ(state_.MapList.text(), "alpha.txt\r\nБета.txt\r\n日本.txt\r\n");
    EXPECT_EQ(state_.BaseFolder.text(), InitialBaseFolder);
    EXPECT_FALSE(window.openEnabled);
    EXPECT_EQ(window.clearCount, 0);
}

TEST_F(SimpleListsTest, WithoutWriteAccessBothListsStopWithTheSystemsMessage) {
    if (OnWindows) GTEST_SKIP() << "Windows: no other user to run as, and permission bits refuse no folder";
    ::chmod(at("prog").c_str(), 0555);
    ::chmod(folder_.c_str(), 0555);
    const auto result = runRefused([&] {
        std::string out;
        MainBrowsing browsing;
        RecordingMainWindow window;
        try {
            MakeFileList(state_, store_, browsing, window);
        } catch (const Error& e) {
            out += std::string(e.what()) + "\n";
        }
        out += state_.BaseFolder.text() + "\n" + std::to_string(window.openEnabled) + "\n";
        state_.MapList.setText("previous\r\n");
        try {
            MakeFolderList(state_, browsing, window);
        } catch (const Error& e) {
            out += std::string(e.what()) + "\n";
        }
        out += state_.BaseFolder.text() + "\n" + std::to_string(state_.SubfolderNames.size()) + "\n" +
               state_.MapList.text() + "\n" + std::to_string(window.openEnabled) + std::to_string(window.clearCount) +
               std::to_string(window.page) + "\n";
        return out;
    });
    ::chmod(at("prog").c_str(), 0755);
    ::chmod(folder_.c_str(), 0755);
    if (!result) GTEST_SKIP() << "no other user to run as: write denial cannot be tested";
    EXPECT_EQ(*result, "Cannot create file \"" + at("prog/filetree.txt") + "\". Permission denied\n" +
                           InitialBaseFolder + "\n0\n" + "File access denied\n" + folder_ + "\n3\nprevious\r\n\n001\n");
}

}  // namespace
}  // namespace orv::liststest
