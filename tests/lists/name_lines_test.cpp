#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Cp1251.h"
#include "app/NameForm.h"
#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/TextList.h"
#include "lists/SimpleLists.h"
#include "lists/TreeLists.h"
#include "lists_fixture.h"

namespace orv::liststest {
namespace {

namespace fs = std::filesystem;

// The names of a list text, each line read back to the bytes it stands for.
std::vector<std::string> namesOf(const std::string& viewText) {
    std::vector<std::string> names;
    for (const std::string& line : splitLines(viewText)) names.push_back(lineToName(line));
    return names;
}

std::multiset<std::string> asSet(const std::vector<std::string>& names) { return {names.begin(), names.end()}; }

// Every road on a folder "d\xFFir" whose entries no plain line can carry: line breaks of every kind, bytes
// that are no UTF-8, a name that looks like a reference, and a subfolder whose first byte is a UTF-8
// continuation byte (a cut by characters takes it with the separator before it). Windows holds no CR or LF
// in a name and no byte that is not UTF-8 (Wine not even an unpaired surrogate): there the folder and the
// names carry the line and paragraph separators, characters outside Windows-1251 and a reference instead,
// and the subfolders are named in lower case, as the tree shows them.
class NameLinesTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        const std::vector<std::string> posixNames = {
            "line\nfeed.txt", "cr\rname.txt", "ls\xE2\x80\xA8.txt", "ps\xE2\x80\xA9.txt",         "caf\xE9.txt",
            "&#26085;.txt",   "\x80lead.txt", "日本.txt",           "sub\nfolder/in\xFEside.txt", "\xBFsub/x.txt"};
        const std::vector<std::string> windowsNames = {"ls\xE2\x80\xA8.txt",
                                                       "ps\xE2\x80\xA9.txt",
                                                       "café.txt",
                                                       "&#26085;.txt",
                                                       "日本.txt",
                                                       "&#10;.txt",
                                                       "sub\xE2\x80\xA8"
                                                       "folder/inşide.txt",
                                                       "ёsub/x.txt"};
        const std::string folder = OnWindows ? "d\xE2\x80\xA9ir" : "d\xFFir";
        folder_ = mkdirs(folder);
        for (const std::string& name : OnWindows ? windowsNames : posixNames) put(folder + "/" + name);
    }
    std::string inFolder(const std::string& name) const { return folder_ + separator() + native(name); }

    // The entries below the folder, relative to it, as the disk names them: its files, its subfolders, or
    // the whole subtree with the folder itself as "".
    std::vector<std::string> onDisk(bool files, bool folders, bool recursive) const {
        std::vector<std::string> names;
        if (recursive) names.push_back("");
        const auto take = [&](const fs::directory_entry& e) {
            if ((e.is_directory() && folders) || (e.is_regular_file() && files))
                names.push_back(orvtest::utf8Of(fs::relative(e.path(), fsPath(folder_))));
        };
        if (recursive)
            for (const auto& e : fs::recursive_directory_iterator(fsPath(folder_))) take(e);
        else
            for (const auto& e : fs::directory_iterator(fsPath(folder_))) take(e);
        return names;
    }

    // Every line of MapList stands for an entry of the folder, and every entry has its line.
    void expectListOf(const std::vector<std::string>& expected) {
        const std::string text = state_.MapList.text();
        EXPECT_EQ(lineCount(text), expected.size()) << "a name broke its line";
        EXPECT_EQ(asSet(namesOf(text)), asSet(expected));
        for (const std::string& name : namesOf(text)) EXPECT_TRUE(exists(inFolder(name))) << name;
    }

    std::string folder_;
    StandaloneState standalone_;
    SharedState& state_ = standalone_.state;
    RecordingMainWindow mainWindow_;
    RecordingTreeWindow treeWindow_;
};

TEST_F(NameLinesTest, TheFilesRoadKeepsEveryName) {
    enter(folder_);
    MainBrowsing browsing;
    MakeFileList(state_, store_, browsing, mainWindow_);
    expectListOf(onDisk(true, false, false));
    EXPECT_EQ(lineToName(state_.BaseFolder.text()), folder_);
    EXPECT_EQ(namesOf(readWholeText(store_.programListFile())), namesOf(state_.MapList.text()));
}

TEST_F(NameLinesTest, TheFoldersRoadKeepsEveryName) {
    enter(folder_);
    MainBrowsing browsing;
    browsing.DirectoryListBox1.setDirectory(folder_);
    MakeFolderList(state_, browsing, mainWindow_);
    expectListOf(onDisk(false, true, false));
    EXPECT_EQ(lineToName(state_.BaseFolder.text()), folder_);
    EXPECT_EQ(namesOf(readWholeText(inFolder("filetree.txt"))), namesOf(state_.MapList.text()));
}

TEST_F(NameLinesTest, TheTreeRoadsKeepEveryNameAndCutTheBaseFolderByItsBytes) {
    for (const bool withFiles : {false, true}) {
        SCOPED_TRACE(withFiles ? "tree-files" : "tree");
        enter(folder_);
        auto browsing = std::make_unique<TreeBrowsing>();
        ExpandTree(state_, store_, *browsing, treeWindow_);
        // The walk's list: every folder's path, each on its own line.
        const std::string raw = orvtest::rawForm(orvtest::systemRoot(), orvtest::treeForm(folder_));
        std::vector<std::string> paths;
        for (const std::string& name : onDisk(false, true, true))
            paths.push_back(raw + (name.empty() ? "" : separator() + name));
        EXPECT_EQ(asSet(namesOf(state_.MapList.text())), asSet(paths));
        EXPECT_EQ(lineToName(state_.BaseFolder.text()), raw + separator());
        // Each folder's file list gives back its files' names.
        for (std::size_t j = 1; j <= state_.WalkCount; ++j) {
            std::vector<std::string> files;
            for (const auto& e : fs::directory_iterator(fsPath(state_.FolderPaths[j])))
                if (e.is_regular_file()) files.push_back(orvtest::utf8Of(e.path().filename()));
            EXPECT_EQ(asSet(namesOf(store_.readFolderList(state_.FolderNumbers[j]))), asSet(files));
        }

        if (withFiles) {
            MakeFullStructure(state_, store_, treeWindow_, mainWindow_);
            expectListOf(onDisk(true, true, true));
            // The structure copy holds the absolute paths.
            for (const std::string& path : namesOf(readWholeText(store_.structureCopyFile())))
                EXPECT_TRUE(exists(path)) << path;
        } else {
            MakeFolderStructure(state_, store_, treeWindow_, mainWindow_);
            expectListOf(onDisk(false, true, true));
        }
        EXPECT_EQ(lineToName(state_.BaseFolder.text()), orvtest::treeForm(folder_));
    }
}

}  // namespace
}  // namespace orv::liststest
