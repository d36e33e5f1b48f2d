// The catalogue of a list as the windows hold it: for a list as a list command made it, the very catalogue
// the command's own walk makes of the folder; for a list the user corrected, exactly its entries.

#include <atomic>
#include <filesystem>
#include <system_error>
#include <string>
#include <thread>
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

#ifndef _WIN32
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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
    void noteListLeftOut(std::uint64_t outside, bool empty) override {
        linesOutside = outside;
        emptyList = empty;
    }

    std::vector<std::string> lines;
    std::uint64_t linesOutside = 0;
    bool emptyList = false;

private:
    static std::string describe(const Entry& e) {
        return std::to_string(e.size) + " " + std::to_string(e.mtime) +
               (e.linkTarget ? " -> " + std::string(*e.linkTarget) : std::string()) + (e.missing ? " missing" : "");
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

    std::vector<std::string> ofList() { return sinkOfList().lines; }
    RecordingSink sinkOfList() {
        RecordingSink sink;
        catalogueListed(lineToName(state_.BaseFolder.text()), state_.MapList.lines(), sink);
        return sink;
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

// The user's corrections are the catalogue, and it says what it could not catalogue: a removed line is gone;
// a folder kept only for what it holds is there to hold it; a name the disk has not is kept and marked
// missing, and so is a missing folder with the names the list gives in it; a line leading out of the folder,
// by "..", from elsewhere or through a link, is counted as left out.
TEST_F(CatalogueListTest, ACorrectedListIsExactlyItsEntriesAndSaysWhatIsNotOnTheDisk) {
    state_.BaseFolder.setText(nameToLine(folder_));
    std::string list = "a.txt\r\n../outside.txt\r\nsub/deeper/2.jpg\r\nпропал.txt\r\nнет/там.txt\r\n" +
                       nameToLine(at("другая папка/x.txt")) + "\r\n";
    if (links_) list += "to folder/через ссылку.txt\r\n";
    state_.MapList.setText(list);
    const RecordingSink sink = sinkOfList();
    std::vector<std::string> kinds;
    for (const std::string& line : sink.lines) {
        const std::string kind = line.substr(0, line.find(' ', line.find(' ') + 1));
        if (kind != "folder <top>/to") kinds.push_back(kind + (line.find(" missing") != std::string::npos ? " missing" : ""));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"folder <top>", "file <top>/a.txt", "file <top>/пропал.txt missing",
                                               "folder <top>/sub", "folder <top>/sub/deeper",
                                               "file <top>/sub/deeper/2.jpg", "folder <top>/нет missing",
                                               "file <top>/нет/там.txt missing"}));
    EXPECT_EQ(sink.lines[1].substr(0, 19), "file <top>/a.txt 5 ");
    EXPECT_EQ(sink.lines[2], "file <top>/пропал.txt -1 0 missing");
    // A folder the list goes into lists what the list names in it, so that the page opens it.
    EXPECT_EQ(sink.lines[3].substr(sink.lines[3].rfind(' ')), " 2");
    EXPECT_EQ(sink.lines[4].substr(sink.lines[4].rfind(' ')), " 1");
    EXPECT_EQ(sink.linesOutside, links_ ? 3u : 2u);
    EXPECT_FALSE(sink.emptyList);
}

// An empty list is said to be one, apart from a list of an empty folder.
TEST_F(CatalogueListTest, AnEmptyListIsToldFromAnEmptyFolder) {
    state_.BaseFolder.setText(nameToLine(folder_));
    for (const char* list : {"", "\r\n"}) {
        state_.MapList.setText(list);
        const RecordingSink sink = sinkOfList();
        EXPECT_TRUE(sink.emptyList) << list;
        EXPECT_EQ(sink.linesOutside, 0u);
        EXPECT_EQ(sink.lines.size(), 1u);
    }
    state_.MapList.setText("../вне.txt\r\n");
    EXPECT_FALSE(sinkOfList().emptyList);
}

// The page carries the marks the page script shows: a missing file as [name], the count of missing files and
// of lines left out, an empty list.
TEST_F(CatalogueListTest, ThePageCarriesWhatTheListCouldNotCatalogue) {
    state_.BaseFolder.setText(nameToLine(folder_));
    state_.MapList.setText("a.txt\r\nпропал.txt\r\n../вне.txt\r\n");
    SaveCatalogue(state_, mainWindow_);
    std::string page = bytesOf(fsbrowse::childPath(folder_, "index_catalogue.htm"));
    EXPECT_NE(page.find("[\"пропал.txt\"],-1,"), std::string::npos);
    EXPECT_NE(page.find("],\"missing\":1,\"outside\":1}</script>"), std::string::npos);
    EXPECT_EQ(page.find("\"emptyList\":1"), std::string::npos);

    state_.MapList.setText("");
    SaveCatalogue(state_, mainWindow_);
    page = bytesOf(fsbrowse::childPath(folder_, "index_catalogue.htm"));
    EXPECT_NE(page.find("],\"emptyList\":1}</script>"), std::string::npos);
}

// A list deeper than the folders held open at once: the folders closed on the way down are opened again,
// each from its parent, for what the list names after the deep branch.
TEST_F(CatalogueListTest, AListDeeperThanTheFoldersHeldOpenIsReadWhole) {
    std::string deep = "глубь";
    for (int level = 0; level < 90; ++level) deep += "/d";
    put("каталог/" + deep + "/f.txt", "f");
    put("каталог/глубь/z/g.txt", "gg");
    state_.BaseFolder.setText(nameToLine(folder_));
    state_.MapList.setText(deep + "/f.txt\r\nглубь/z/g.txt\r\nглубь/d/d/d/h.txt\r\n");
    const std::vector<std::string> lines = ofList();
    std::vector<std::string> files;
    for (const std::string& line : lines)
        if (line.rfind("file ", 0) == 0) files.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)) +
                                                         (line.find(" missing") != std::string::npos ? " missing" : ""));
    EXPECT_EQ(files, (std::vector<std::string>{"file <top>/глубь/d/d/d/h.txt missing", "file <top>/" + deep + "/f.txt",
                                               "file <top>/глубь/z/g.txt"}));
    // The catalogued folder, глубь, its 90 folders d and z, and the three files.
    EXPECT_EQ(lines.size(), 96u);
    for (const std::string& line : lines) EXPECT_EQ(line.find("unread"), std::string::npos) << line;
}

#ifndef _WIN32
// A folder swapped for a link to another folder, and back, over and over while lists are catalogued: the
// catalogue lists it as the folder or as the link it is at that moment, and never enters the link.
TEST_F(CatalogueListTest, AFolderSwappedForALinkIsNeverEntered) {
    put("каталог/d/inside.txt", "i");
    put("вне/secret.txt", "secret");
    ASSERT_EQ(::symlink(at("вне").c_str(), at("каталог/spare").c_str()), 0);
    const std::string d = at("каталог/d"), spare = at("каталог/spare");
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop)
            ::syscall(SYS_renameat2, AT_FDCWD, d.c_str(), AT_FDCWD, spare.c_str(), 2 /* RENAME_EXCHANGE */);
    });
    // Names looked at after d and before d is opened make the moment between the two longer.
    std::vector<std::string> list = {"d/inside.txt", "d/secret.txt"};
    for (int i = 0; i < 300; ++i) list.push_back("z" + std::to_string(i));
    int escapes = 0, tries = 0;
    for (; tries < 300; ++tries) {
        RecordingSink sink;
        catalogueListed(folder_, list, sink);
        for (const std::string& line : sink.lines)
            if (line.rfind("file <top>/d/secret.txt 6 ", 0) == 0) ++escapes;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(escapes, 0) << "of " << tries << " tries";
}
#endif

TEST_F(CatalogueListTest, SaveCatalogueWritesThePageIntoTheBaseFolderWithTheNotice) {
    enter(folder_);
    MainBrowsing browsing;
    MakeFileList(state_, store_, browsing, mainWindow_);
    // The user takes one line out.
    state_.MapList.setText("a.txt\r\n");
    SaveCatalogue(state_, mainWindow_);
    EXPECT_TRUE(mainWindow_.saveNoticeVisible);
    EXPECT_EQ(mainWindow_.savedFolder, state_.BaseFolder.text());
    EXPECT_EQ(mainWindow_.savedFile, "index_catalogue.htm");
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
