#include <sys/stat.h>
#if defined(__linux__)
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <algorithm>
#include <map>
#include <regex>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "app/Frame.h"
#include "app/MemoryStore.h"
#include "app/NameForm.h"
#include "app/Ports.h"
#include "app/SharedState.h"
#include "fsbrowse/FolderReading.h"
#include "app/WriteBehindStore.h"
#include "fsbrowse/Names.h"
#include "htmlmap/HtmlMap.h"
#include "lists/PathForms.h"
#include "lists/TreeLists.h"
#include "lists_fixture.h"

namespace orv::liststest {
namespace {

std::string crlfJoin(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Lines of paths relative to the walked folder, written here with "/", in the system's form.
std::string relativeLines(std::vector<std::string> lines) {
    for (std::string& line : lines) line = native(line);
    return crlfJoin(lines);
}

// The walked example in its Linux form, below a folder whose name holds Cyrillic letters and a space, so
// that a cut that mixed up bytes and characters would show:
//   apps/  docs/{readme.txt, a/{1.jpg, x/}, b/{2.jpg, 3.jpg}, .git/objects/}  tmp/
class TreeListsTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        base_ = mkdirs("Фото архив");
        docs_ = at("Фото архив/docs");
        tdocs_ = orvtest::treeForm(docs_);
        mkdirs("Фото архив/apps");
        mkdirs("Фото архив/tmp");
        put("Фото архив/docs/readme.txt");
        put("Фото архив/docs/a/1.jpg");
        mkdirs("Фото архив/docs/a/x");
        put("Фото архив/docs/b/2.jpg");
        put("Фото архив/docs/b/3.jpg");
        mkdirs("Фото архив/docs/.git/objects");
    }

    // The full-tree window's controls built with `folder` as the current directory: its item selected, not
    // opened, and the file list and the hidden directory list on it.
    std::unique_ptr<TreeBrowsing> browseFrom(const std::string& folder) {
        enter(folder);
        return std::make_unique<TreeBrowsing>();
    }
    std::string numbered(long long number) const { return systemFile(std::to_string(number) + ".txt"); }

    // Walks docs; returns S.
    long long walkDocs(TreeBrowsing& browsing) {
        const long long start = browsing.DirectoryOutline1.selectedItem();
        ExpandTree(state_, store_, browsing, treeWindow_);
        return start;
    }

    // docs as the tree names it (lowercased on Windows), and a folder below it in that form.
    std::string tdocs(const std::string& relative) const {
        return relative.empty() ? tdocs_ : tdocs_ + separator() + native(relative);
    }
    // The raw path of a folder below docs, as the walk's list writes it.
    std::string raw(const std::string& relative) const {
        return orvtest::rawForm(orvtest::systemRoot(), tdocs(relative));
    }

    std::string base_, docs_, tdocs_;
    StandaloneState standalone_;
    SharedState& state_ = standalone_.state;
    RecordingTreeWindow treeWindow_;
    RecordingMainWindow mainWindow_;
};

TEST_F(TreeListsTest, TheWalkVisitsTheSubtreeInPreOrder) {
    auto browsing = browseFrom(docs_);
    fsbrowse::DirectoryOutline& outline = browsing->DirectoryOutline1;
    const long long start = outline.selectedItem();
    ASSERT_EQ(outline.selected()->text(), "docs");
    const long long tail = outline.itemCount() - start;
    // Made after the file list read docs: the walk must list docs as it is now.
    put("Фото архив/docs/later.txt");

    ExpandTree(state_, store_, *browsing, treeWindow_);

    const long long end = start + 3;  // docs, a, a/x, b: J = 4
    EXPECT_EQ(outline.itemCount(), end + tail);
    EXPECT_EQ(state_.WalkCount, 4u);
    ASSERT_EQ(state_.FolderNumbers.size(), static_cast<std::size_t>(end + 1));
    ASSERT_EQ(state_.FolderPaths.size(), static_cast<std::size_t>(end + 1));
    const std::vector<std::string> paths = {tdocs(""), tdocs("a"), tdocs("a/x"), tdocs("b")};
    for (std::size_t j = 1; j <= 4; ++j) {
        EXPECT_EQ(state_.FolderNumbers[j], std::to_string(start + static_cast<long long>(j) - 1));
        EXPECT_EQ(state_.FolderPaths[j], paths[j - 1]);
    }
    EXPECT_EQ(state_.MapList.text(), crlfJoin({raw(""), raw("a"), raw("a/x"), raw("b")}));
    EXPECT_EQ(bytesOf(numbered(start)), "later.txt\r\nreadme.txt\r\n");
    EXPECT_EQ(bytesOf(numbered(start + 1)), "1.jpg\r\n");
    EXPECT_TRUE(exists(numbered(start + 2)));
    EXPECT_EQ(bytesOf(numbered(start + 2)), "");
    EXPECT_EQ(bytesOf(numbered(start + 3)), "2.jpg\r\n3.jpg\r\n");
    EXPECT_FALSE(exists(numbered(start + 4)));  // .git and its subfolder get no number
    EXPECT_EQ(state_.BaseFolder.text(), raw("") + separator());
    EXPECT_EQ(state_.WalkBaseFolder, raw("") + separator());

    EXPECT_EQ(treeWindow_.g1.min, start);
    EXPECT_EQ(treeWindow_.g1.max, end);
    EXPECT_EQ(treeWindow_.g1.progress, start);
    EXPECT_TRUE(treeWindow_.structureButtonsEnabled);
    // The selection and the tree's folder stay; the file list and the current directory end on the last
    // visited folder.
    EXPECT_EQ(outline.selectedItem(), start);
    EXPECT_EQ(outline.folder(), tdocs(""));
    EXPECT_PRED2(sameFolder, browsing->FileListBox1.directory(), tdocs("b"));
    EXPECT_PRED2(sameFolder, cwd(), tdocs("b"));
}

TEST_F(TreeListsTest, TheFolderStructureIsRelativeToTheWalkedFolder) {
    auto browsing = browseFrom(docs_);
    walkDocs(*browsing);
    const std::string raw = state_.MapList.text();

    MakeFolderStructure(state_, store_, treeWindow_, mainWindow_);

    EXPECT_EQ(bytesOf(systemFile("filetree.txt")), toCp1251(raw));
    EXPECT_EQ(state_.MapList.text(), relativeLines({"", "a", "a/x", "b"}));
    EXPECT_EQ(state_.BaseFolder.text(), tdocs(""));
    EXPECT_EQ(mainWindow_.clearCount, 1);
    EXPECT_EQ(mainWindow_.showCount, 1);
    EXPECT_EQ(mainWindow_.page, 1);
    EXPECT_FALSE(mainWindow_.commandBoxesEnabled);
    EXPECT_TRUE(treeWindow_.visible);
}

TEST_F(TreeListsTest, TheFullStructureJoinsEachFoldersFiles) {
    auto browsing = browseFrom(docs_);
    walkDocs(*browsing);

    MakeFullStructure(state_, store_, treeWindow_, mainWindow_);

    const std::vector<std::string> joined = {tdocs(""),    tdocs("readme.txt"), tdocs("a"),       tdocs("a/1.jpg"),
                                             tdocs("a/x"), tdocs("b"),          tdocs("b/2.jpg"), tdocs("b/3.jpg")};
    EXPECT_EQ(bytesOf(systemFile("filetree.txt")), toCp1251(crlfJoin(joined)));
    EXPECT_EQ(state_.MapList.text(),
              relativeLines({"", "readme.txt", "a", "a/1.jpg", "a/x", "b", "b/2.jpg", "b/3.jpg"}));
    EXPECT_EQ(state_.BaseFolder.text(), tdocs(""));
    EXPECT_EQ(treeWindow_.g2.min, 0);
    EXPECT_EQ(treeWindow_.g2.max, 8);
    EXPECT_EQ(treeWindow_.g2.progress, 8);
    EXPECT_FALSE(treeWindow_.visible);
    EXPECT_EQ(mainWindow_.showCount, 1);
    EXPECT_EQ(mainWindow_.page, 1);
    EXPECT_FALSE(mainWindow_.commandBoxesEnabled);
}

// A folder's name may hold a line break: its lines stay whole, the break written as a reference.
TEST_F(TreeListsTest, AFolderWhoseNameHoldsALineBreakKeepsItsLinesWhole) {
    if (OnWindows) GTEST_SKIP() << "Windows: a name cannot hold CR or LF (NameLinesTest has U+2028 and U+2029)";
    const std::string folder = mkdirs("breaks");
    put("breaks/p\r\nq/f.txt");
    auto browsing = browseFrom(folder);
    ExpandTree(state_, store_, *browsing, treeWindow_);
    MakeFullStructure(state_, store_, treeWindow_, mainWindow_);
    EXPECT_EQ(state_.MapList.text(), relativeLines({"", "p&#13;&#10;q", "p&#13;&#10;q/f.txt"}));
    EXPECT_EQ(treeWindow_.g2.max, 3);
}

TEST_F(TreeListsTest, AFolderWithoutSubfoldersIsVisitedAlone) {
    auto browsing = browseFrom(at("Фото архив/docs/a/x"));
    const long long start = browsing->DirectoryOutline1.selectedItem();
    ExpandTree(state_, store_, *browsing, treeWindow_);
    EXPECT_EQ(state_.WalkCount, 1u);
    EXPECT_EQ(state_.MapList.text(), raw("a/x") + "\r\n");
    EXPECT_TRUE(exists(numbered(start)));
    EXPECT_EQ(bytesOf(numbered(start)), "");
    EXPECT_EQ(state_.BaseFolder.text(), raw("a/x") + separator());
}

// Its subfolders read before the click, the selected folder is all the walk visits.
TEST_F(TreeListsTest, AFolderOpenedBeforeTheWalkIsVisitedAlone) {
    auto browsing = browseFrom(docs_);
    fsbrowse::DirectoryOutline& outline = browsing->DirectoryOutline1;
    const long long start = outline.selectedItem();
    outline.expand(*outline.selected());
    outline.collapse(*outline.selected());
    const int count = outline.itemCount();

    ExpandTree(state_, store_, *browsing, treeWindow_);

    EXPECT_EQ(outline.itemCount(), count);
    EXPECT_EQ(state_.WalkCount, 1u);
    EXPECT_EQ(state_.FolderNumbers.size(), static_cast<std::size_t>(start + 1));
    EXPECT_EQ(state_.MapList.text(), raw("") + "\r\n");
    EXPECT_EQ(bytesOf(numbered(start)), "readme.txt\r\n");
    EXPECT_FALSE(exists(numbered(start + 1)));
}

// A second walk inside the walked subtree visits its folder alone, overwriting that number's file and
// leaving the files of the other numbers as the first walk wrote them.
TEST_F(TreeListsTest, ALaterWalkInsideTheSubtreeOverwritesOnlyItsOwnNumbers) {
    auto browsing = browseFrom(docs_);
    fsbrowse::DirectoryOutline& outline = browsing->DirectoryOutline1;
    const long long start = walkDocs(*browsing);

    outline.click(outline.item(start + 1));  // "a"
    browsing->FileListBox1.setMask("*.txt");
    ExpandTree(state_, store_, *browsing, treeWindow_);

    EXPECT_EQ(state_.WalkCount, 1u);
    EXPECT_EQ(state_.FolderNumbers[1], std::to_string(start + 1));
    EXPECT_EQ(state_.FolderPaths.size(), static_cast<std::size_t>(start + 2));
    EXPECT_EQ(state_.MapList.text(), raw("a") + "\r\n");
    EXPECT_EQ(state_.BaseFolder.text(), raw("a") + separator());
    EXPECT_EQ(bytesOf(numbered(start + 1)), "");  // a under "*.txt"
    EXPECT_EQ(bytesOf(numbered(start)), "readme.txt\r\n");
    EXPECT_EQ(bytesOf(numbered(start + 3)), "2.jpg\r\n3.jpg\r\n");
}

// SystemFolder is never created: the first save fails after docs was opened and its line appended.
TEST_F(TreeListsTest, AMissingSystemFolderStopsTheWalkAtTheFirstSave) {
    mkdirs("noprog");
    overrideProgramFolderForTests(at("noprog") + separator());
    auto browsing = browseFrom(docs_);
    fsbrowse::DirectoryOutline& outline = browsing->DirectoryOutline1;
    const long long start = outline.selectedItem();
    const int count = outline.itemCount();
    try {
        ExpandTree(state_, store_, *browsing, treeWindow_);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + at("noprog") + separator() + "system/" +
                                             std::to_string(start) + ".txt\". " + missingFolderReason());
    }
    EXPECT_EQ(outline.itemCount(), count + 2);  // docs was opened: a and b
    EXPECT_EQ(state_.MapList.text(), raw("") + "\r\n");
    EXPECT_EQ(state_.FolderNumbers[1], std::to_string(start));
    EXPECT_EQ(state_.FolderPaths[1], tdocs(""));
    EXPECT_EQ(state_.BaseFolder.text(), InitialBaseFolder);
    EXPECT_FALSE(treeWindow_.structureButtonsEnabled);
    EXPECT_EQ(state_.WalkCount, 0u);

    // With no complete walk behind them the structure lists take no folder.
    overrideProgramFolderForTests(at("prog") + separator());
    MakeFullStructure(state_, store_, treeWindow_, mainWindow_);
    EXPECT_EQ(state_.MapList.text(), "");
}

// A folder that cannot be entered stops the walk there, whether it cannot be opened at all or the reading
// finds it but it has no search permission; one that can be entered but not read is visited with no
// subfolders and no files, and the walk goes on. The process stays in the folder entered last.
TEST_F(TreeListsTest, AFolderThatCannotBeEnteredStopsTheWalkThereOneEnteredButNotReadDoesNot) {
    if (OnWindows) GTEST_SKIP() << "Windows: no other user to run as, and permission bits refuse no folder";
    ::chmod(at("prog/system").c_str(), 0777);
    struct Case {
        int mode;
        std::string expected;
    };
    const std::string stopped =
        "File access denied\n/" + docs_ + "\r\n/" + docs_ + "/a\r\n|100|" + InitialBaseFolder + "|" + docs_;
    const Case cases[] = {
        {0, stopped},
        {0744, stopped},
        {0711, "/" + docs_ + "\r\n/" + docs_ + "/a\r\n/" + docs_ + "/b\r\n|111|/" + docs_ + "/|" + docs_ + "/b"},
    };
    for (const Case& c : cases) {
        ::chmod(at("Фото архив/docs/a").c_str(), c.mode);
        const auto result = runRefused([&] {
            auto browsing = browseFrom(docs_);
            const long long start = browsing->DirectoryOutline1.selectedItem();
            std::string out;
            try {
                ExpandTree(state_, store_, *browsing, treeWindow_);
            } catch (const Error& e) {
                out += std::string(e.what()) + "\n";
            }
            out += state_.MapList.text() + "|" + std::to_string(exists(numbered(start))) +
                   std::to_string(exists(numbered(start + 1))) + std::to_string(treeWindow_.structureButtonsEnabled) +
                   "|" + state_.BaseFolder.text() + "|" + cwd();
            if (exists(numbered(start + 1))) out += "|" + bytesOf(numbered(start + 1));
            return out;
        });
        ::chmod(at("Фото архив/docs/a").c_str(), 0755);
        if (!result) GTEST_SKIP() << "no other user to run as: a folder that cannot be entered cannot be tested";
        EXPECT_EQ(*result, c.mode == 0711 ? c.expected + "|" : c.expected) << std::oct << c.mode;
    }
}

// A link back to docs is listed like a folder but never gone into: its file list is empty and the walk ends.
TEST_F(TreeListsTest, ALinkToAFolderIsListedButNotEntered) {
    if (!orvtest::makeLink(docs_, at("Фото архив/docs/a/loop")))
        GTEST_SKIP() << "Windows: the system made no symbolic link (Wine makes none; Windows needs the privilege)";
    auto browsing = browseFrom(docs_);
    const long long start = walkDocs(*browsing);
    EXPECT_EQ(state_.WalkCount, 5u);
    EXPECT_EQ(state_.FolderPaths[3], tdocs("a/loop"));
    EXPECT_EQ(state_.FolderPaths[4], tdocs("a/x"));
    EXPECT_EQ(bytesOf(numbered(start + 2)), "");
    EXPECT_EQ(bytesOf(numbered(start)), "readme.txt\r\n");
}

#if defined(__linux__)
// The folder a test swaps for a link, the link, and whether the swap was made: set before each walk.
struct Swap {
    std::string folder, link;
    std::atomic<bool> done{false};
    int error = 0;
};
Swap swap;

// Called right before each folder of a walk is opened from its parent, on the walk's thread or the reader's.
void swapAtFirstOpen(const std::string& path) {
    if (path != swap.folder || swap.done.exchange(true)) return;
    if (::renameat2(AT_FDCWD, swap.folder.c_str(), AT_FDCWD, swap.link.c_str(), RENAME_EXCHANGE) != 0) {
        swap.error = errno;
        swap.done = false;
    }
}

// A folder swapped for a symbolic link (an atomic exchange, as anyone who may write in part of the tree can
// make it) after its parent listed it and before the walk opens it is never followed: the walk stops there
// as at a folder that became a file, with the folder's line last, and lists nothing of the link's target.
// The swap is made at the folder's first opening, whichever thread opens it.
TEST_F(TreeListsTest, AFolderSwappedForALinkBeforeItIsOpenedIsNeverFollowed) {
    put("secret/secret.txt");
    put("secret/inner/inner.txt");
    struct Case {
        const char* folder;
        std::vector<std::string> listed;
        const char* lastEntered;
    };
    const Case cases[] = {
        {"a", {"", "a"}, ""},
        {"a/x", {"", "a", "a/x"}, "a"},
        {"b", {"", "a", "a/x", "b"}, "a/x"},
    };
    fsbrowse::setFolderOpenHookForTests(swapAtFirstOpen);
    for (const Case& c : cases) {
        swap.folder = docs_ + "/" + c.folder;
        swap.link = at("swap");
        swap.done = false;
        swap.error = 0;
        ASSERT_EQ(::symlink(at("secret").c_str(), swap.link.c_str()), 0);
        auto browsing = browseFrom(docs_);
        MemoryStore store;
        std::string message;
        try {
            ExpandTree(state_, store, *browsing, treeWindow_);
        } catch (const Error& e) {
            message = e.what();
        }
        const bool swapped = swap.done;
        if (swapped) {
            ASSERT_EQ(::renameat2(AT_FDCWD, swap.folder.c_str(), AT_FDCWD, swap.link.c_str(), RENAME_EXCHANGE), 0);
        }
        ::unlink(swap.link.c_str());
        if (!swapped && swap.error == EINVAL) GTEST_SKIP() << "this file system cannot exchange two names";
        ASSERT_TRUE(swapped) << c.folder;

        std::vector<std::string> lines;
        for (const std::string& folder : c.listed) lines.push_back(raw(folder));
        EXPECT_EQ(message, "Invalid filename") << c.folder;
        EXPECT_EQ(state_.MapList.text(), crlfJoin(lines)) << c.folder;
        // The folder the walk stopped at has no list.
        for (std::size_t j = 1; j < c.listed.size(); ++j) {
            const std::string list = store.readFolderList(state_.FolderNumbers[j]);
            EXPECT_EQ(list.find("secret"), std::string::npos) << c.folder;
            EXPECT_EQ(list.find("inner"), std::string::npos) << c.folder;
        }
        EXPECT_EQ(cwd(), tdocs(c.lastEntered)) << c.folder;
    }
    fsbrowse::setFolderOpenHookForTests(nullptr);
}
#endif

// Links that meet again without a loop: 40 folders, each with two links to the next. Followed, they make
// 2^40 paths; the walk visits each real folder once and lists each link once.
TEST_F(TreeListsTest, LinksThatMeetAgainDoNotMultiplyTheWalk) {
    const std::string chain = mkdirs("chain");
    for (int i = 0; i < 40; ++i) mkdirs("chain/f" + std::to_string(100 + i));
    for (int i = 0; i < 39; ++i)
        for (const char* link : {"one", "two"})
            if (!orvtest::makeLink(at("chain/f" + std::to_string(101 + i)),
                                   at("chain/f" + std::to_string(100 + i) + "/" + link)))
                GTEST_SKIP() << "Windows: the system made no symbolic link (Wine makes none; Windows needs the "
                                "privilege)";
    auto browsing = browseFrom(chain);
    walkDocs(*browsing);
    EXPECT_EQ(state_.WalkCount, 1u + 40u + 78u);
    EXPECT_EQ(state_.MapList.lineCount(), 1u + 40u + 78u);
}

// The user may change MapList and BaseFolder between the walk and the structure list: the lists take at
// most the walk's folders and always cut by the walk's base folder.
TEST_F(TreeListsTest, StructureListsAfterTheUserChangedTheListUseTheWalksData) {
    auto browsing = browseFrom(docs_);
    walkDocs(*browsing);
    const std::string walkedList = state_.MapList.text();
    const std::string walkBase = state_.BaseFolder.text();

    struct Case {
        std::string name, mapList, baseFolder, folderStructure, fullStructure;
    };
    const std::vector<Case> cases = {
        {"as the walk left them", walkedList, walkBase, relativeLines({"", "a", "a/x", "b"}),
         relativeLines({"", "readme.txt", "a", "a/1.jpg", "a/x", "b", "b/2.jpg", "b/3.jpg"})},
        {"two lines left", "one\r\ntwo", walkBase, crlfJoin({"", "a"}),
         relativeLines({"", "readme.txt", "a", "a/1.jpg"})},
        {"no line left", "", walkBase, "", ""},
        {"lines added", walkedList + "more\r\nand more\r\n", walkBase, relativeLines({"", "a", "a/x", "b"}),
         relativeLines({"", "readme.txt", "a", "a/1.jpg", "a/x", "b", "b/2.jpg", "b/3.jpg"})},
        {"base folder emptied", walkedList, "", relativeLines({"", "a", "a/x", "b"}),
         relativeLines({"", "readme.txt", "a", "a/1.jpg", "a/x", "b", "b/2.jpg", "b/3.jpg"})},
        {"base folder set by a structure list", walkedList, tdocs(""), relativeLines({"", "a", "a/x", "b"}),
         relativeLines({"", "readme.txt", "a", "a/1.jpg", "a/x", "b", "b/2.jpg", "b/3.jpg"})},
        {"base folder edited", walkedList, "/x", relativeLines({"", "a", "a/x", "b"}),
         relativeLines({"", "readme.txt", "a", "a/1.jpg", "a/x", "b", "b/2.jpg", "b/3.jpg"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.MapList.setText(c.mapList);
        state_.BaseFolder.setText(c.baseFolder);
        MakeFolderStructure(state_, store_, treeWindow_, mainWindow_);
        EXPECT_EQ(state_.MapList.text(), c.folderStructure);
        EXPECT_EQ(state_.BaseFolder.text(), tdocs(""));

        state_.MapList.setText(c.mapList);
        state_.BaseFolder.setText(c.baseFolder);
        MakeFullStructure(state_, store_, treeWindow_, mainWindow_);
        EXPECT_EQ(state_.MapList.text(), c.fullStructure);
        EXPECT_EQ(state_.BaseFolder.text(), tdocs(""));
    }
}

// The folder structure saves first: when the structure copy cannot be written nothing else changes.
TEST_F(TreeListsTest, AFolderStructureThatCannotSaveChangesNothing) {
    auto browsing = browseFrom(docs_);
    walkDocs(*browsing);
    const std::string list = state_.MapList.text();
    const std::string walkBase = state_.BaseFolder.text();
    std::filesystem::remove_all(fsPath(at("prog/system")));
    try {
        MakeFolderStructure(state_, store_, treeWindow_, mainWindow_);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + systemFile("filetree.txt") + "\". " + missingFolderReason());
    }
    EXPECT_EQ(state_.MapList.text(), list);
    EXPECT_EQ(state_.BaseFolder.text(), walkBase);
    EXPECT_EQ(mainWindow_.clearCount, 0);
    EXPECT_EQ(mainWindow_.showCount, 0);
    EXPECT_TRUE(mainWindow_.commandBoxesEnabled);
}

TEST_F(TreeListsTest, AMissingFileListFileStopsTheFullStructureAtItsFolder) {
    auto browsing = browseFrom(docs_);
    const long long start = walkDocs(*browsing);
    const std::string walkBase = state_.BaseFolder.text();
    std::filesystem::remove(fsPath(numbered(start + 2)));
    try {
        MakeFullStructure(state_, store_, treeWindow_, mainWindow_);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + numbered(start + 2) + "\". " + systemReason(ENOENT));
    }
    EXPECT_EQ(state_.MapList.text(),
              crlfJoin({tdocs(""), tdocs("readme.txt"), tdocs("a"), tdocs("a/1.jpg"), tdocs("a/x")}));
    EXPECT_EQ(state_.BaseFolder.text(), walkBase);
    EXPECT_EQ(mainWindow_.showCount, 0);
    EXPECT_TRUE(treeWindow_.visible);
    EXPECT_FALSE(exists(systemFile("filetree.txt")));
}

TEST_F(TreeListsTest, BeforeAnyWalkTheStructureListsTakeNoFolder) {
    MakeFolderStructure(state_, store_, treeWindow_, mainWindow_);
    EXPECT_EQ(bytesOf(systemFile("filetree.txt")), toCp1251(InitialMapListLine));
    EXPECT_EQ(state_.MapList.text(), "");
    EXPECT_EQ(state_.BaseFolder.text(), InitialBaseFolder);
    EXPECT_EQ(mainWindow_.page, 1);

    MakeFullStructure(state_, store_, treeWindow_, mainWindow_);
    EXPECT_EQ(bytesOf(systemFile("filetree.txt")), "");
    EXPECT_EQ(state_.MapList.text(), "");
    EXPECT_EQ(treeWindow_.g2.progress, 0);
}

// The walk of a volume root, as it leaves the state (a real walk of a whole drive is far too big for a
// test): the root's raw and normalised paths are both its text R ("/" or "c:\\"), BaseFolder is R and the
// separator S once more, which cuts one character less than its length, so the root's own file lines R S
// "boot.ini" keep one leading S and deeper lines none.
TEST_F(TreeListsTest, TheRootsStructureListsFollowTheDoubledSeparator) {
    const std::string R = orvtest::treeForm(orvtest::systemRoot()), S = separator();
    state_.FolderPaths = {"", R, R + "boot", R + native("boot/grub"), R + "home"};
    state_.FolderNumbers = {"", "1", "2", "3", "4"};
    state_.WalkCount = 4;
    state_.WalkBaseFolder = R + S;
    state_.BaseFolder.setText(R + S);
    const std::string walked = crlfJoin({R, R + S + "boot", R + S + native("boot/grub"), R + S + "home"});
    state_.MapList.setText(walked);
    put("prog/system/1.txt", "boot.ini\r\n\xE2\xF5\xEE\xE4.sys\r\n");  // "вход.sys"
    put("prog/system/2.txt", "grub.cfg\r\n");
    put("prog/system/3.txt", "");
    put("prog/system/4.txt", "");

    MakeFolderStructure(state_, store_, treeWindow_, mainWindow_);
    EXPECT_EQ(bytesOf(systemFile("filetree.txt")), walked);
    EXPECT_EQ(state_.MapList.text(), relativeLines({"", "boot", "boot/grub", "home"}));
    EXPECT_EQ(state_.BaseFolder.text(), R);

    MakeFullStructure(state_, store_, treeWindow_, mainWindow_);
    EXPECT_EQ(bytesOf(systemFile("filetree.txt")),
              crlfJoin({R, R + S + "boot.ini", R + S + "\xE2\xF5\xEE\xE4.sys", R + "boot", R + native("boot/grub.cfg"),
                        R + native("boot/grub"), R + "home"}));
    EXPECT_EQ(state_.MapList.text(), crlfJoin({"", S + "boot.ini", S + "вход.sys", "boot", native("boot/grub.cfg"),
                                               native("boot/grub"), "home"}));
    EXPECT_EQ(state_.BaseFolder.text(), R);
}

// A tree of 1,097 folders, more than are ever read ahead of the walk (1,024): in each "папка", a file, a
// hidden folder and "ветка" folders with "лист" folders in them; one "ветка" holds a link to a folder, a link
// to a file and a broken link.
class WideTreeTest : public TreeListsTest {
protected:
    void SetUp() override {
        TreeListsTest::SetUp();
        wide_ = mkdirs("Фото архив/wide");
        for (int i = 0; i < 8; ++i) {
            const std::string folder = "Фото архив/wide/папка " + std::to_string(i);
            put(folder + "/файл " + std::to_string(i) + ".txt");
            mkdirs(folder + "/.скрытая/внутри");
            for (int j = 0; j < 8; ++j) {
                const std::string branch = folder + "/ветка " + std::to_string(j);
                put(branch + "/Ёж " + std::to_string(j) + ".jpg");
                for (int k = 0; k < 16; ++k) mkdirs(branch + "/лист " + std::to_string(k));
            }
        }
        const std::string linked = "Фото архив/wide/папка 3/ветка 2/";
        links_ = orvtest::makeLink(at("Фото архив/wide/папка 0"), at(linked + "ссылка")) &&
                 orvtest::makeLink(at("Фото архив/wide/папка 1/файл 1.txt"), at(linked + "ярлык.txt")) &&
                 orvtest::makeLink(at("Фото архив/wide/нет"), at(linked + "нет"));
    }

    // The walk of `folder` as the disk holds it: each visited folder's path and file list in visiting order
    // (a link to a folder is listed with no files, never gone into), and the folder entered last.
    struct Walk {
        std::vector<std::string> paths, lists;
        std::string lastEntered;
    };
    static void walkOnDisk(const std::string& folder, Walk& walk) {
        std::vector<std::string> folders, files;
        for (const auto& entry : std::filesystem::directory_iterator(fsPath(folder))) {
            const std::string name = orvtest::utf8Of(entry.path().filename());
            std::error_code ec;
            if (name.front() == '.') continue;
            if (std::filesystem::is_directory(entry.path(), ec))
                folders.push_back(name);
            else if (std::filesystem::is_regular_file(entry.path(), ec))
                files.push_back(name);
        }
        fsbrowse::sortNames(folders);
        fsbrowse::sortNames(files);
        std::string list;
        for (const std::string& name : files) list += nameToLine(name) + "\r\n";
        walk.paths.push_back(folder);
        walk.lists.push_back(list);
        walk.lastEntered = folder;
        for (const std::string& name : folders) {
            const std::string child = folder + separator() + name;
            if (std::filesystem::is_symlink(fsPath(child))) {
                walk.paths.push_back(child);
                walk.lists.emplace_back();
            } else {
                walkOnDisk(child, walk);
            }
        }
    }

    std::string wide_;
    bool links_ = false;
};

// With its folders read ahead on a second thread, the walk visits, numbers, lists and enters each folder as
// the tree is on disk.
TEST_F(WideTreeTest, TheWalkListsTheTreeAsItIsOnDisk) {
    if (OnWindows) GTEST_SKIP() << "Windows: the tree form of these paths is the system's; the other walks cover it";
    Walk expected;
    walkOnDisk(wide_, expected);
    ASSERT_GT(expected.paths.size(), 600u);
    MemoryStore store;
    auto browsing = browseFrom(wide_);
    const long long start = browsing->DirectoryOutline1.selectedItem();

    ExpandTree(state_, store, *browsing, treeWindow_);

    ASSERT_EQ(state_.WalkCount, expected.paths.size());
    std::string mapList;
    for (std::size_t j = 1; j <= expected.paths.size(); ++j) {
        const std::string& path = expected.paths[j - 1];
        mapList += orvtest::rawForm(orvtest::systemRoot(), path) + "\r\n";
        EXPECT_EQ(state_.FolderPaths[j], path);
        EXPECT_EQ(state_.FolderNumbers[j], std::to_string(start + static_cast<long long>(j) - 1));
        EXPECT_EQ(store.readFolderList(state_.FolderNumbers[j]), expected.lists[j - 1]) << path;
    }
    EXPECT_EQ(state_.MapList.text(), mapList);
    EXPECT_EQ(cwd(), expected.lastEntered);
    if (links_) {
        EXPECT_NE(mapList.find("ссылка"), std::string::npos);
    }
}

#if defined(__linux__)
// Entries of a folder of /proc/self: the process's open descriptors or its threads.
std::size_t entriesOf(const char* folder) {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

// A walk that fails part-way, while the folders after it are read ahead, ends the reading ahead with it:
// no thread and no descriptor outlive it, and the process is in the folder the walk entered last.
TEST_F(WideTreeTest, AWalkStoppedPartWayLeavesNoThreadOrDescriptorBehind) {
    struct FailingStore : MemoryStore {
        int left = 5;
        void writeFolderNames(const std::string& number, const std::vector<std::string>& names) override {
            if (--left == 0) throw Error("stopped");
            MemoryStore::writeFolderNames(number, names);
        }
    };
    Walk expected;
    walkOnDisk(wide_, expected);
    auto browsing = browseFrom(wide_);
    const std::size_t descriptors = entriesOf("/proc/self/fd");
    const std::size_t threads = entriesOf("/proc/self/task");
    for (int round = 0; round < 2; ++round) {
        FailingStore store;
        EXPECT_THROW(ExpandTree(state_, store, *browsing, treeWindow_), Error);
        EXPECT_EQ(state_.MapList.lineCount(), 5u);
        EXPECT_EQ(cwd(), expected.paths[4]);
        EXPECT_EQ(entriesOf("/proc/self/fd"), descriptors);
        // A joined thread may stay listed for a moment while the system finishes it.
        for (int wait = 0; wait < 200 && entriesOf("/proc/self/task") != threads; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(entriesOf("/proc/self/task"), threads);
        browsing = browseFrom(wide_);
    }
}
#endif

// orvista-map keeps its working lists in memory and drops the structure copy; the windows keep them in
// files. Both roads must give the same lists and the same page, byte for byte, also for names that go
// through the lists' reversible form (a line break, a character outside Windows-1251, a literal "&#...;")
// and for a walk whose cut falls inside the file names' folder part.
TEST_F(TreeListsTest, TheMemoryStoreGivesTheListsAndPagesOfTheFolderStore) {
    // Windows holds no CR, LF, "<" or ">" in a name, nor a byte that is not UTF-8 (Wine not even an unpaired
    // surrogate): there a line separator and a quote stand in for them.
    if (OnWindows) {
        put("Фото архив/docs/b/line\xE2\x80\xA8"
            "break.txt");
        put("Фото архив/docs/b/日本 &#1234; & 'x'.txt");
    } else {
        put("Фото архив/docs/b/line\r\nbreak.txt");
        put("Фото архив/docs/b/日本 &#1234; & <x>.txt");
        put("Фото архив/docs/a/x/\xFF stray.txt");
    }
    // Two-byte characters inside and outside Windows-1251, beside the reference of one outside it.
    put("Фото архив/docs/a/x/λ &#955; Ёж.txt");
    mkdirs("Фото архив/docs/a/Ёлка");
    struct Road {
        bool files;
        std::string folder;
    };
    for (const Road& road :
         {Road{true, docs_}, Road{false, docs_}, Road{true, base_}, Road{true, at("Фото архив/docs/b")}}) {
        std::string lists[2], pages[2];
        for (int memory = 0; memory < 2; ++memory) {
            StandaloneState standalone;
            SharedState& state = standalone.state;
            MemoryStore inMemory;
            WorkingStore& store = memory ? static_cast<WorkingStore&>(inMemory) : store_;
            auto browsing = browseFrom(road.folder);
            ExpandTree(state, store, *browsing, treeWindow_);
            if (road.files)
                MakeFullStructure(state, store, treeWindow_, mainWindow_);
            else
                MakeFolderStructure(state, store, treeWindow_, mainWindow_);
            lists[memory] = state.MapList.text();
            if (memory && road.files) {
                // The command's road: the page written as the structure's lines are made, the list never held.
                StandaloneState streamed;
                auto again = browseFrom(road.folder);
                ExpandTree(streamed.state, inMemory, *again, treeWindow_);
                const LineSource lines = MakeFullStructureLines(streamed.state, inMemory, treeWindow_, mainWindow_);
                EXPECT_EQ(streamed.state.BaseFolder.text(), state.BaseFolder.text());
                std::string page, expected;
                MakeQuickMapInto(streamed.state, mainWindow_, [&page](std::string_view bytes) { page += bytes; },
                                 &lines);
                MakeQuickMapInto(state, mainWindow_, [&expected](std::string_view bytes) { expected += bytes; });
                EXPECT_EQ(page, expected) << road.folder;
                EXPECT_EQ(treeWindow_.g2.progress, treeWindow_.g2.max);
            }
            MakeQuickMap(state, mainWindow_);
            pages[memory] = toCp1251(state.HtmlText.text());
            // The headless road writes the same bytes straight in Windows-1251.
            std::string streamed;
            MakeQuickMapInto(state, mainWindow_, [&streamed](std::string_view bytes) { streamed += bytes; });
            EXPECT_EQ(streamed, pages[memory]) << road.folder;
            EXPECT_EQ(treeWindow_.g2.progress, road.files ? treeWindow_.g2.max : treeWindow_.g2.progress);
        }
        EXPECT_EQ(lists[1], lists[0]) << road.folder;
        EXPECT_EQ(pages[1], pages[0]) << road.folder;
        EXPECT_NE(lists[0].find(road.files ? "break.txt" : "a"), std::string::npos) << lists[0];
    }
}

// Every working file in a system/ folder, by name.
std::map<std::string, std::string> workingFiles(const std::string& systemFolder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(fsPath(systemFolder)))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = orvtest::readFile(entry.path().string());
    return files;
}

// A walk's lists are numbered by the folder tree's items, and the tree shows the temporary folder's other
// entries too: another test making its folder there between two walks moves every number. Their order,
// their gaps and their bytes are what two walks of one tree must share.
std::map<std::string, std::string> numberedInOrder(const std::map<std::string, std::string>& files) {
    std::map<std::string, std::string> out;
    std::vector<std::pair<long, std::string>> numbered;
    for (const auto& [name, text] : files) {
        const bool isNumber = name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 &&
                              name.find_first_not_of("0123456789") == name.size() - 4;
        if (isNumber)
            numbered.emplace_back(std::stol(name), text);
        else
            out[name] = text;
    }
    std::sort(numbered.begin(), numbered.end());
    for (std::size_t i = 0; i < numbered.size(); ++i)
        out["#" + std::to_string(i) + " +" + std::to_string(numbered[i].first - numbered.front().first)] =
            numbered[i].second;
    return out;
}

// The windows keep the walk's lists in memory and write the working files behind the operations: once the
// writing ends, system/ holds what the walk writing them itself leaves there, byte for byte, whether the
// store was waited for, closed while it wrote, or the walk was begun again at once; the structure lists are
// those of the files.
TEST_F(TreeListsTest, TheWindowsStoreWritesTheFilesOfTheFolderStoreBehindTheOperations) {
    if (OnWindows) {
        put("Фото архив/docs/b/line\xE2\x80\xA8"
            "break.txt");
        put("Фото архив/docs/b/日本 &#1234; & 'x'.txt");
    } else {
        put("Фото архив/docs/b/line\r\nbreak.txt");
        put("Фото архив/docs/b/日本 &#1234; & <x>.txt");
        put("Фото архив/docs/a/x/\xFF stray.txt");
        put("Фото архив/docs/a/x/\xC2\x98 undefined byte.txt");
    }
    put("Фото архив/docs/a/x/λ &#955; Ёж &#38; &amp;.txt");
    mkdirs("Фото архив/docs/a/Ёлка");
    const std::string behind = mkdirs("behind/system");
    const auto behindFolder = [this] { return at("behind") + separator(); };
    enum class Ending { Waited, Closed, WalkedAgain };
    for (const bool files : {true, false}) {
        std::filesystem::remove_all(fsPath(at("prog/system")));
        mkdirs("prog/system");
        StandaloneState direct;
        auto browsing = browseFrom(docs_);
        ExpandTree(direct.state, store_, *browsing, treeWindow_);
        if (files)
            MakeFullStructure(direct.state, store_, treeWindow_, mainWindow_);
        else
            MakeFolderStructure(direct.state, store_, treeWindow_, mainWindow_);
        const auto expected = numberedInOrder(workingFiles(at("prog/system")));
        ASSERT_EQ(expected.count("filetree.txt"), 1u);
        ASSERT_GE(expected.size(), 6u);

        for (const Ending ending : {Ending::Waited, Ending::Closed, Ending::WalkedAgain}) {
            SCOPED_TRACE(std::to_string(files) + " " + std::to_string(static_cast<int>(ending)));
            std::filesystem::remove_all(fsPath(behind));
            mkdirs("behind/system");
            std::vector<std::string> failures;
            StandaloneState windows;
            {
                WriteBehindStore store(behindFolder, [&failures](const std::string& m) { failures.push_back(m); });
                browsing = browseFrom(docs_);
                ExpandTree(windows.state, store, *browsing, treeWindow_);
                if (ending == Ending::WalkedAgain) {
                    browsing = browseFrom(docs_);
                    ExpandTree(windows.state, store, *browsing, treeWindow_);
                }
                if (files)
                    MakeFullStructure(windows.state, store, treeWindow_, mainWindow_);
                else
                    MakeFolderStructure(windows.state, store, treeWindow_, mainWindow_);
                if (ending == Ending::Waited) {
                    store.waitForWriting();
                    EXPECT_FALSE(store.writing());
                    EXPECT_EQ(numberedInOrder(workingFiles(behind)), expected);
                }
            }
            EXPECT_EQ(numberedInOrder(workingFiles(behind)), expected);
            EXPECT_EQ(windows.state.MapList.text(), direct.state.MapList.text());
            EXPECT_TRUE(failures.empty());
        }
    }
}

std::string withoutListNumber(const std::string& message) {
    return std::regex_replace(message, std::regex("/[0-9]+\\.txt"), "/N.txt");
}

// A working file that cannot be written behind the walk is reported with the message the walk writing it
// would have stopped on; what the walk showed stays, and the lists after it are not written.
TEST_F(TreeListsTest, AWorkingFileThatCannotBeWrittenBehindIsReportedAsTheWalkWouldReportIt) {
    std::filesystem::remove_all(fsPath(at("prog/system")));
    std::string thrown;
    try {
        auto browsing = browseFrom(docs_);
        ExpandTree(state_, store_, *browsing, treeWindow_);
    } catch (const Error& e) {
        thrown = e.what();
    }
    ASSERT_FALSE(thrown.empty());

    std::vector<std::string> failures;
    StandaloneState windows;
    {
        WriteBehindStore store([] { return ProgramFolder(); },
                               [&failures](const std::string& message) { failures.push_back(message); });
        auto browsing = browseFrom(docs_);
        ExpandTree(windows.state, store, *browsing, treeWindow_);
        EXPECT_EQ(windows.state.WalkCount, 4u);
        EXPECT_TRUE(treeWindow_.structureButtonsEnabled);
        store.waitForWriting();
        // The list's number follows the folder tree's items, which other tests' folders may move.
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(withoutListNumber(failures.front()), withoutListNumber(thrown));
        // The structure is made from memory; its copy cannot be written either, and says so.
        MakeFullStructure(windows.state, store, treeWindow_, mainWindow_);
        EXPECT_EQ(mainWindow_.showCount, 1);
        store.waitForWriting();
        ASSERT_EQ(failures.size(), 2u);
        EXPECT_EQ(failures[1], "Cannot create file \"" + systemFile("filetree.txt") + "\". " + missingFolderReason());
    }
    EXPECT_EQ(windows.state.MapList.text(),
              relativeLines({"", "readme.txt", "a", "a/1.jpg", "a/x", "b", "b/2.jpg", "b/3.jpg"}));
}

// A list missing from the memory store stops the full structure at its folder as a missing file does.
TEST_F(TreeListsTest, AListMissingFromTheMemoryStoreStopsTheFullStructureAtItsFolder) {
    struct Forgetful : MemoryStore {
        std::string forgotten;
        std::string readFolderList(const std::string& number) override {
            if (number == forgotten) throw cannotOpenFile("system/" + number + ".txt", 2);
            return MemoryStore::readFolderList(number);
        }
        std::string_view peekFolderList(const std::string& number, std::string& storage) override {
            if (number == forgotten) throw cannotOpenFile("system/" + number + ".txt", 2);
            return MemoryStore::peekFolderList(number, storage);
        }
    } store;
    auto browsing = browseFrom(docs_);
    const long long start = browsing->DirectoryOutline1.selectedItem();
    ExpandTree(state_, store, *browsing, treeWindow_);
    store.forgotten = std::to_string(start + 2);
    EXPECT_THROW(MakeFullStructure(state_, store, treeWindow_, mainWindow_), Error);
    EXPECT_EQ(state_.MapList.text(),
              crlfJoin({tdocs(""), tdocs("readme.txt"), tdocs("a"), tdocs("a/1.jpg"), tdocs("a/x")}));
    EXPECT_EQ(mainWindow_.showCount, 0);
}

TEST(PathFormsTest, CutsCountBytes) {
    struct Case {
        std::string text;
        std::size_t cut;
        std::string relative;
    };
    const std::vector<Case> cases = {
        {"/home/me/docs/a", 13, "/a"},     {"/фото/архив/a", 21, "a"}, {"/фото/архив", 21, ""},
        {"/фото/архив", 20, ""},           {"/фото", 30, ""},          {"日本/語", 7, "語"},
        {"/base/\x80lead", 6, "\x80lead"}, {"abc", 0, "abc"},          {"", 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(withoutLeadingBytes(c.text, c.cut), c.relative);
    }
    EXPECT_EQ(cutCount("//фото/"), 10u);
    EXPECT_EQ(cutCount("//"), 1u);
    EXPECT_EQ(cutCount(""), 0u);
}

}  // namespace
}  // namespace orv::liststest
