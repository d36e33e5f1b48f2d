// The catalogue of a list as the windows hold it: for a list as a list command made it, the very catalogue
// the command's own walk makes of the folder; for a list the user corrected, exactly its entries.

#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Error.h"
#include "app/NameForm.h"
#include "app/Ports.h"
#include "app/SharedState.h"
#include "fsbrowse/FolderPaths.h"
#include "htmlmap/HtmlMap.h"
#include "lists/CatalogueList.h"
#include "lists/CatalogueWalk.h"
#include "lists/SimpleLists.h"
#include "lists/TreeLists.h"
#include "lists_fixture.h"

namespace orv::liststest {
namespace {

// Everything a catalogue was handed, one line an entry in its order, the path from the catalogued folder.
class RecordingSink : public CatalogueSink {
public:
    std::int32_t addFolder(std::int32_t parent, const Entry& folder, Listed listed) override {
        const std::string path = parent < 0 ? std::string("<top>") : paths_[parent] + "/" + std::string(folder.name);
        paths_.push_back(path);
        last_ = path;
        lines.push_back("folder " + path + " " + describe(folder) + " listed " + std::to_string(listed));
        return static_cast<std::int32_t>(paths_.size() - 1);
    }
    void addFile(const Entry& file) override {
        lines.push_back("file " + last_ + "/" + std::string(file.name) + " " + describe(file));
    }
    void markUnread(std::string_view reason) override {
        lines.push_back("unread " + last_ + " " + std::string(reason));
    }

    std::vector<std::string> lines;

private:
    static std::string describe(const Entry& e) {
        return std::to_string(e.size) + " " + std::to_string(e.mtime) +
               (e.linkTarget ? " -> " + std::string(*e.linkTarget) : std::string());
    }
    std::vector<std::string> paths_;
    std::string last_;
};

// "каталог": files, a hidden file, a link to a file and one to a folder, subfolders two deep with files,
// a hidden folder; dates set apart so that a date taken from the wrong entry shows.
class CatalogueListTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        folder_ = mkdirs("каталог");
        put("каталог/a.txt", "12345");
        put("каталог/Бета.txt", "1234567");
        put("каталог/.hidden", "h");
        put("каталог/sub/1.jpg", "1");
        put("каталог/sub/deeper/2.jpg", "22");
        mkdirs("каталог/Папка");
        mkdirs("каталог/.git/objects");
        orvtest::markHidden(at("каталог/.hidden"));
        orvtest::markHidden(at("каталог/.git"));
        links_ = orvtest::makeSymbolicLink("a.txt", at("каталог/link.txt")) &&
                 orvtest::makeSymbolicLink(at("каталог/Папка"), at("каталог/to folder"));
        // Dates of their own, so that an entry given another's date shows. The C++ library for Windows cannot
        // date a folder (it opens folders as files); there the folders keep the dates they were made with.
        int hour = 0;
        for (const char* name :
             {"a.txt", "Бета.txt", "sub/1.jpg", "sub/deeper/2.jpg", "sub/deeper", "sub", "Папка", ""}) {
            std::error_code failed;
            std::filesystem::last_write_time(fsPath(at(std::string("каталог/") + name)),
                                             std::filesystem::file_time_type::clock::now() - std::chrono::hours(++hour),
                                             failed);
            if (!OnWindows) {
                ASSERT_FALSE(failed) << name << ": " << failed.message();
            }
        }
    }

    std::vector<std::string> ofList() {
        RecordingSink sink;
        catalogueListed(lineToName(state_.BaseFolder.text()), state_.MapList.lines(), sink);
        return sink.lines;
    }
    std::vector<std::string> ofWalk(ListKind kind) {
        RecordingSink sink;
        catalogueFolder(fsbrowse::absoluteFolder(folder_), kind, "*.*", sink);
        return sink.lines;
    }

    std::string folder_;
    bool links_ = false;
    StandaloneState standalone_;
    SharedState& state_ = standalone_.state;
    RecordingMainWindow mainWindow_;
    RecordingTreeWindow treeWindow_;
};

TEST_F(CatalogueListTest, AnUncorrectedListGivesTheCatalogueOfItsKind) {
    struct Case {
        const char* road;
        ListKind kind;
        std::function<void()> makeList;
    } cases[] = {
        {"files", ListKind::Files,
         [&] {
             enter(folder_);
             MainBrowsing browsing;
             MakeFileList(state_, store_, browsing, mainWindow_);
         }},
        {"folders", ListKind::Folders,
         [&] {
             enter(folder_);
             MainBrowsing browsing;
             MakeFolderList(state_, browsing, mainWindow_);
         }},
        {"walk alone", ListKind::Tree,
         [&] {
             enter(folder_);
             TreeBrowsing browsing;
             ExpandTree(state_, store_, browsing, treeWindow_);
         }},
        {"folder structure", ListKind::Tree,
         [&] {
             enter(folder_);
             TreeBrowsing browsing;
             ExpandTree(state_, store_, browsing, treeWindow_);
             MakeFolderStructure(state_, store_, treeWindow_, mainWindow_);
         }},
        {"full structure", ListKind::TreeFiles,
         [&] {
             enter(folder_);
             TreeBrowsing browsing;
             ExpandTree(state_, store_, browsing, treeWindow_);
             MakeFullStructure(state_, store_, treeWindow_, mainWindow_);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        c.makeList();
        std::vector<std::string> walked = ofWalk(c.kind);
        // On Windows the folder tree shows folder names lowercased, and a walk's list keeps the tree's names:
        // the fixture's one folder with a capital is named so there.
        if (OnWindows && isWalk(c.kind))
            for (std::string& line : walked)
                if (const auto at = line.find("/Папка"); at != std::string::npos) line.replace(at, 11, "/папка");
        EXPECT_EQ(ofList(), walked) << state_.MapList.text();
        // The fixture's every kind of entry is there to compare.
        EXPECT_GE(walked.size(), c.kind == ListKind::TreeFiles ? 9u : 3u);
        if (links_ && isWalk(c.kind)) {
            bool linkSeen = false;
            for (const std::string& line : walked) linkSeen = linkSeen || line.find("to folder") != std::string::npos;
            EXPECT_TRUE(linkSeen);
        }
    }
}

// The user's corrections are the catalogue: a removed line is gone, a line leading out of the folder is left
// out, a folder kept only for what it holds is there to hold it, and a name that is gone is kept, its size
// unread.
TEST_F(CatalogueListTest, ACorrectedListIsExactlyItsEntries) {
    state_.BaseFolder.setText(nameToLine(folder_));
    state_.MapList.setText("a.txt\r\n../outside.txt\r\nsub/deeper/2.jpg\r\nпропал.txt\r\n\r\n");
    const std::vector<std::string> lines = ofList();
    std::vector<std::string> kinds;
    for (const std::string& line : lines) kinds.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"folder <top>", "file <top>/a.txt", "file <top>/пропал.txt", "folder <top>/sub",
                                        "folder <top>/sub/deeper", "file <top>/sub/deeper/2.jpg"}));
    EXPECT_EQ(lines[1].substr(0, 19), "file <top>/a.txt 5 ");
    EXPECT_EQ(lines[2].substr(0, lines[2].rfind(' ')), "file <top>/пропал.txt -1");
}

TEST_F(CatalogueListTest, SaveCatalogueWritesThePageIntoTheBaseFolderWithTheNotice) {
    enter(folder_);
    MainBrowsing browsing;
    MakeFileList(state_, store_, browsing, mainWindow_);
    // The user takes one line out.
    state_.MapList.setText("a.txt\r\n");
    SaveCatalogue(state_, mainWindow_);
    EXPECT_TRUE(mainWindow_.saveNoticeVisible);
    EXPECT_EQ(mainWindow_.savedFolder, state_.BaseFolder.text());
    const std::string page = bytesOf(fsbrowse::childPath(folder_, "index_catalogue.htm"));
    EXPECT_NE(page.find("\"a.txt\""), std::string::npos);
    EXPECT_EQ(page.find("Бета.txt"), std::string::npos);
    EXPECT_NE(page.find("<title>"), std::string::npos);
}

// Where the map cannot be saved the catalogue cannot either, with the same message box.
TEST_F(CatalogueListTest, AFailedSaveStopsWithTheMapsMessage) {
    for (const std::string& base : {at("нет такой папки"), at("каталог/a.txt")}) {
        SCOPED_TRACE(base);
        state_.BaseFolder.setText(nameToLine(base));
        state_.MapList.setText("a.txt\r\n");
        std::string mapMessage, catalogueMessage;
        try {
            SaveMap(state_, mainWindow_);
        } catch (const Error& e) {
            mapMessage = e.what();
        }
        try {
            SaveCatalogue(state_, mainWindow_);
        } catch (const Error& e) {
            catalogueMessage = e.what();
        }
        EXPECT_FALSE(mapMessage.empty());
        const std::size_t at = mapMessage.find("index_QZ5.htm");
        if (at != std::string::npos) mapMessage.replace(at, 13, "index_catalogue.htm");
        EXPECT_EQ(catalogueMessage, mapMessage);
        EXPECT_FALSE(mainWindow_.saveNoticeVisible);
    }
}

}  // namespace
}  // namespace orv::liststest
