// The Windows rules, checked on Windows (under Wine in CI): drive roots "c:\", "\" between names, the
// folder tree's lowercased names and doubled separator, hidden and system entries by attribute, and the
// tables of the full-tree road as they stand, on a real C:\docs.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "app/Frame.h"
#include "app/Platform.h"
#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/TextList.h"
#include "app/WideText.h"
#include "app/WorkingStore.h"
#include "fsbrowse/DirectoryListBox.h"
#include "fsbrowse/DirectoryOutline.h"
#include "fsbrowse/FileListBox.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/Names.h"
#include "fsbrowse/Volumes.h"
#include "htmlmap/Page.h"
#include "lists/Browsing.h"
#include "lists/PathForms.h"
#include "lists/TreeLists.h"
#include "support/ProcessRun.h"

namespace fs = std::filesystem;

namespace orv::wintest {
namespace {

fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

void put(const std::string& file) {
    fs::create_directories(pathOf(file).parent_path());
    std::ofstream(pathOf(file), std::ios::binary) << "x";
}

std::string bytesOf(const std::string& file) {
    std::ifstream in(pathOf(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void setAttribute(const std::string& path, DWORD attribute) {
    const std::wstring w = platform::wide(path);
    ::SetFileAttributesW(w.c_str(), ::GetFileAttributesW(w.c_str()) | attribute);
}

bool hidden(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(platform::wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

std::string crlfJoin(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A folder of the test's own, made at a fixed place (C:\docs, as the examples name it) or below the
// temporary folder, removed afterwards with everything in it. The current directory and the program folder
// are put back as they were.
class WindowsFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = platform::currentDirectory();
        prog_ = platform::absolutePath(utf8Of(fs::temp_directory_path())) + "\\orvista-prog-" +
                std::to_string(::GetCurrentProcessId());
        fs::create_directories(pathOf(prog_ + "\\system"));
        overrideProgramFolderForTests(prog_ + "\\");
    }
    void TearDown() override {
        overrideProgramFolderForTests("");
        platform::changeDirectory(saved_);
        std::error_code ec;
        for (const std::string& folder : made_) fs::remove_all(pathOf(folder), ec);
        fs::remove_all(pathOf(prog_), ec);
    }

    static std::string utf8Of(const fs::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }

    // A new folder at `path`; false (and the test skips) when something of that name is there already.
    bool makeOwn(const std::string& path) {
        if (fs::exists(pathOf(path))) return false;
        fs::create_directories(pathOf(path));
        made_.push_back(path);
        return true;
    }
    std::string systemFile(const std::string& name) const { return prog_ + "\\system\\" + name; }

    std::string saved_, prog_;
    std::vector<std::string> made_;
    FolderStore store_{[this] { return prog_ + "\\"; }};
};

TEST(WindowsPlatform, TheProgramFolderIsCutAfterTheLastBackslashOrColon) {
    struct Case {
        const char* exe;
        const char* folder;
    };
    for (const Case& c :
         {Case{"C:\\Program Files\\Орвиста\\orvista.exe", "C:\\Program Files\\Орвиста\\"}, Case{"c:orvista.exe", "c:"},
          Case{"\\\\server\\share\\orvista.exe", "\\\\server\\share\\"}, Case{"orvista.exe", ""}})
        EXPECT_EQ(platform::folderOfFile(c.exe), c.folder) << c.exe;

    wchar_t exe[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, exe, MAX_PATH);
    const std::string mine = platform::narrow(std::wstring_view(exe, n));
    EXPECT_EQ(ProgramFolder(), mine.substr(0, mine.rfind('\\') + 1));
    EXPECT_EQ(SystemFolder(), ProgramFolder() + "system/");
}

TEST(WindowsPlatform, PathTextsFollowTheDriveRules) {
    EXPECT_EQ(platform::Separator, '\\');
    EXPECT_TRUE(platform::isAbsolute("c:\\docs"));
    EXPECT_TRUE(platform::isAbsolute("C:/docs"));
    EXPECT_TRUE(platform::isAbsolute("\\\\server\\share"));
    EXPECT_FALSE(platform::isAbsolute("docs\\a"));
    EXPECT_FALSE(platform::isAbsolute("\\docs"));
    EXPECT_FALSE(platform::isAbsolute("c:docs"));
    EXPECT_TRUE(platform::samePath("C:\\Docs\\Архив", "c:\\docs\\архив"));
    EXPECT_FALSE(platform::samePath("c:\\docs", "c:\\docs2"));
    EXPECT_EQ(platform::treeText("C:\\Фото\\ВИНДОУС Ёж"), "c:\\фото\\виндоус ёж");
    EXPECT_EQ(platform::absolutePath("c:/docs/./a/../b/"), "C:\\docs\\b");
    EXPECT_EQ(platform::absolutePath("c:\\"), "C:\\");
    EXPECT_EQ(fsbrowse::asRoot("c:"), "C:\\");
    EXPECT_EQ(fsbrowse::driveOf("C:\\docs\\a"), "C:\\");
    EXPECT_EQ(fsbrowse::driveOf("\\\\server\\share\\a"), "\\\\server\\share\\");
    EXPECT_EQ(absoluteName("C:\\x\\filetree.txt"), "C:\\x\\filetree.txt");
}

TEST(WindowsPlatform, TheDrivesAreTheSystemsDriveLetters) {
    const std::vector<std::string> roots = fsbrowse::volumeRoots();
    ASSERT_FALSE(roots.empty());
    bool c = false;
    for (const std::string& root : roots) {
        ASSERT_EQ(root.size(), 3u) << root;
        EXPECT_EQ(root.substr(1), ":\\");
        c = c || root == "C:\\";
    }
    EXPECT_TRUE(c);
}

// The error texts are the system's own: compared with what FormatMessageW says at run time, since Wine's
// texts differ from Windows' ("Access denied." against "Access is denied.").
TEST(WindowsPlatform, ErrorsCarryTheSystemsCodesAndTexts) {
    EXPECT_EQ(std::string(ioError(ERROR_FILE_NOT_FOUND).what()), "File not found");
    EXPECT_EQ(std::string(ioError(ERROR_PATH_NOT_FOUND).what()), "Invalid filename");
    EXPECT_EQ(std::string(ioError(ERROR_TOO_MANY_OPEN_FILES).what()), "Too many open files");
    EXPECT_EQ(std::string(ioError(ERROR_ACCESS_DENIED).what()), "File access denied");
    EXPECT_EQ(std::string(ioError(ERROR_DISK_FULL).what()), "Disk full");
    EXPECT_EQ(std::string(ioError(ERROR_INVALID_NAME).what()), "I/O error 123");

    wchar_t* text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, ERROR_ACCESS_DENIED, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    ASSERT_GT(n, 0u);
    std::string expected = platform::narrow(std::wstring_view(text, n));
    ::LocalFree(text);
    while (!expected.empty() &&
           (expected.back() == '.' || expected.back() == ' ' || expected.back() == '\r' || expected.back() == '\n'))
        expected.pop_back();
    EXPECT_EQ(systemReason(ERROR_ACCESS_DENIED), expected);
    EXPECT_EQ(std::string(cannotCreateFile("C:\\x\\a.htm", ERROR_ACCESS_DENIED).what()),
              "Cannot create file \"C:\\x\\a.htm\". " + expected);
}

TEST(WindowsPlatform, TheAnsiCodePageIsTheProgramsOwn) {
    // The tests run with Windows-1251 as the ANSI code page, where a narrow call that slipped in would
    // break the Cyrillic names of these tests.
    EXPECT_EQ(::GetACP(), 1251u) << "run the tests with a Russian locale (LC_ALL=ru_RU.UTF-8 under Wine)";
}

using WindowsControls = WindowsFolderTest;

// Tree children windows, _old, 2005 and архив stand as 2005, _old, windows, архив, lowercased; a folder
// .cache without the hidden attribute appears in the directory list, never in the folder tree; hidden and
// system folders appear in neither.
TEST_F(WindowsControls, TheTreeLowercasesAndOrdersItsChildrenAndLeavesOutHiddenSystemAndDotFolders) {
    const std::string base = platform::absolutePath(utf8Of(fs::temp_directory_path())) + "\\orvista-tree-" +
                             std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(makeOwn(base));
    for (const char* name : {"Windows", "_old", "2005", "АРХИВ", ".cache", "скрытая", "системная"})
        fs::create_directory(pathOf(base + "\\" + name));
    setAttribute(base + "\\скрытая", FILE_ATTRIBUTE_HIDDEN);
    setAttribute(base + "\\системная", FILE_ATTRIBUTE_SYSTEM);
    ASSERT_EQ(platform::changeDirectory(base), 0);

    fsbrowse::DirectoryOutline tree;
    EXPECT_EQ(tree.drive(), "c:\\");
    EXPECT_EQ(tree.rootItem()->text(), "c:\\");
    EXPECT_EQ(tree.folder(), platform::treeText(base));
    fsbrowse::OutlineItem& item = *tree.selected();
    tree.expand(item);
    std::vector<std::string> children;
    for (int r = 0; r < item.childCount(); ++r) children.push_back(item.child(r)->text());
    EXPECT_EQ(children, (std::vector<std::string>{"2005", "_old", "windows", "архив"}));
    EXPECT_EQ(tree.rawFolderPath(*item.child(3)), "c:\\\\" + platform::treeText(base.substr(3)) + "\\архив");
    EXPECT_EQ(tree.rawFolderPath(*item.child(3)).substr(0, 4), "c:\\\\");
    EXPECT_EQ(tree.normalisedPath(*item.child(3)), platform::treeText(base) + "\\архив");

    fsbrowse::DirectoryListBox list;
    EXPECT_EQ(list.item(0), "C:\\");
    std::vector<std::string> below(list.items().begin() + list.openIndex() + 1, list.items().end());
    std::vector<std::string> shown{"2005", "_old", "Windows", "АРХИВ"};
    // Wine gives every name beginning with "." the hidden attribute; Windows gives it none.
    if (!hidden(base + "\\.cache")) shown.insert(shown.begin(), ".cache");
    EXPECT_EQ(below, shown);
    EXPECT_EQ(list.entryPath(list.openIndex() + static_cast<int>(shown.size())), base + "\\АРХИВ");
    EXPECT_EQ(list.entryPath(0), "C:\\");
    EXPECT_EQ(list.entryPath(1), base.substr(0, base.find('\\', 3)));  // one backslash after the root
}

// "*.jpg;" lists what "*.jpg" lists, case ignored; "*.*htm*" lists a.htm and b.html; hidden and system
// files never appear; the order is alphabetical, case ignored.
TEST_F(WindowsControls, TheFileListMatchesMasksWithoutRegardToCaseAndLeavesOutHiddenFiles) {
    const std::string base = platform::absolutePath(utf8Of(fs::temp_directory_path())) + "\\orvista-files-" +
                             std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(makeOwn(base));
    for (const char* name : {"b.html", "a.htm", "Фото.JPG", "ёж.jpg", "c.txt", "скрытый.jpg", "system.jpg", ".dot.jpg"})
        put(base + "\\" + name);
    setAttribute(base + "\\скрытый.jpg", FILE_ATTRIBUTE_HIDDEN);
    setAttribute(base + "\\system.jpg", FILE_ATTRIBUTE_SYSTEM);
    ASSERT_EQ(platform::changeDirectory(base), 0);

    // Wine gives every name beginning with "." the hidden attribute; Windows gives it none.
    const std::vector<std::string> dot =
        hidden(base + "\\.dot.jpg") ? std::vector<std::string>{} : std::vector<std::string>{".dot.jpg"};
    const auto withDot = [&dot](std::vector<std::string> names) {
        names.insert(names.begin(), dot.begin(), dot.end());
        return names;
    };
    fsbrowse::FileListBox files;
    files.setMask("*.jpg;");
    EXPECT_EQ(files.items(), withDot({"ёж.jpg", "Фото.JPG"}));
    files.setMask("*.*htm*");
    EXPECT_EQ(files.items(), (std::vector<std::string>{"a.htm", "b.html"}));
    files.setMask("*.*");
    EXPECT_EQ(files.items(), withDot({"a.htm", "b.html", "c.txt", "ёж.jpg", "Фото.JPG"}));
    // Folders compare without regard to case: the same folder in other letters is no move.
    const std::vector<std::string> before = files.items();
    files.setDirectory(platform::treeText(base));
    EXPECT_EQ(files.directory(), base);
}

// Setting the tree's folder to "C:\" while it is already that root fires no event; while on another drive
// it rebuilds the tree for drive C.
TEST_F(WindowsControls, SettingTheTreeToDriveCsRoot) {
    ASSERT_EQ(platform::changeDirectory("C:\\"), 0);
    fsbrowse::DirectoryOutline tree;
    int changes = 0;
    tree.onChange = [&changes] { ++changes; };
    tree.setFolder("C:\\");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(tree.folder(), "c:\\");

    std::string other;
    for (const std::string& root : fsbrowse::volumeRoots())
        if (root != "C:\\" && platform::changeDirectory(root) == 0) other = root;
    if (other.empty()) GTEST_SKIP() << "Windows: no drive besides C: to switch from";
    tree.setDrive(other);
    EXPECT_EQ(tree.drive(), platform::treeText(other));
    changes = 0;
    tree.setFolder("C:\\");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tree.drive(), "c:\\");
    EXPECT_EQ(tree.itemCount(), 1);
    EXPECT_TRUE(platform::samePath(platform::currentDirectory(), "C:\\"));
}

// The example of the full-tree road, on a real C:\docs: docs holds readme.txt, a holds 1.jpg, x holds no
// file and b holds 2.jpg and 3.jpg.
class WindowsFullTree : public WindowsFolderTest {
protected:
    void SetUp() override {
        WindowsFolderTest::SetUp();
        if (!makeOwn("C:\\docs")) GTEST_SKIP() << "Windows: C:\\docs exists already and is not the test's to use";
        put("C:\\docs\\readme.txt");
        put("C:\\docs\\a\\1.jpg");
        fs::create_directories(pathOf("C:\\docs\\a\\x"));
        put("C:\\docs\\b\\2.jpg");
        put("C:\\docs\\b\\3.jpg");
        ASSERT_EQ(platform::changeDirectory("C:\\docs"), 0);
        browsing_ = std::make_unique<TreeBrowsing>();
        start_ = browsing_->DirectoryOutline1.selectedItem();
        ExpandTree(state_, store_, *browsing_, treeWindow_);
    }
    std::string numbered(long long j) const { return systemFile(std::to_string(start_ + j - 1) + ".txt"); }

    std::unique_ptr<TreeBrowsing> browsing_;
    long long start_ = 0;
    StandaloneState standalone_;
    SharedState& state_ = standalone_.state;
    RecordingTreeWindow treeWindow_;
    RecordingMainWindow mainWindow_;
};

TEST_F(WindowsFullTree, TheWalkRecordsRawAndNormalisedPaths) {
    EXPECT_EQ(browsing_->DirectoryOutline1.item(start_).text(), "docs");
    ASSERT_EQ(state_.WalkCount, 4u);
    const std::vector<std::string> paths = {"c:\\docs", "c:\\docs\\a", "c:\\docs\\a\\x", "c:\\docs\\b"};
    for (std::size_t j = 1; j <= 4; ++j) {
        EXPECT_EQ(state_.FolderNumbers[j], std::to_string(start_ + static_cast<long long>(j) - 1));
        EXPECT_EQ(state_.FolderPaths[j], paths[j - 1]);
    }
    EXPECT_EQ(state_.MapList.text(), crlfJoin({"c:\\\\docs", "c:\\\\docs\\a", "c:\\\\docs\\a\\x", "c:\\\\docs\\b"}));
    EXPECT_EQ(state_.BaseFolder.text(), "c:\\\\docs\\");
    EXPECT_EQ(bytesOf(numbered(1)), "readme.txt\r\n");
    EXPECT_EQ(bytesOf(numbered(2)), "1.jpg\r\n");
    EXPECT_EQ(bytesOf(numbered(3)), "");
    EXPECT_EQ(bytesOf(numbered(4)), "2.jpg\r\n3.jpg\r\n");
    EXPECT_TRUE(platform::samePath(platform::currentDirectory(), "c:\\docs\\b"));
}

TEST_F(WindowsFullTree, TheFolderStructure) {
    MakeFolderStructure(state_, store_, treeWindow_, mainWindow_);
    EXPECT_EQ(state_.MapList.text(), crlfJoin({"", "a", "a\\x", "b"}));
    EXPECT_EQ(bytesOf(systemFile("filetree.txt")),
              crlfJoin({"c:\\\\docs", "c:\\\\docs\\a", "c:\\\\docs\\a\\x", "c:\\\\docs\\b"}));
    EXPECT_EQ(state_.BaseFolder.text(), "c:\\docs");
}

TEST_F(WindowsFullTree, TheFullStructureAndItsPage) {
    MakeFullStructure(state_, store_, treeWindow_, mainWindow_);
    EXPECT_EQ(bytesOf(systemFile("filetree.txt")),
              crlfJoin({"c:\\docs", "c:\\docs\\readme.txt", "c:\\docs\\a", "c:\\docs\\a\\1.jpg", "c:\\docs\\a\\x",
                        "c:\\docs\\b", "c:\\docs\\b\\2.jpg", "c:\\docs\\b\\3.jpg"}));
    EXPECT_EQ(state_.MapList.text(),
              crlfJoin({"", "readme.txt", "a", "a\\1.jpg", "a\\x", "b", "b\\2.jpg", "b\\3.jpg"}));
    EXPECT_EQ(state_.BaseFolder.text(), "c:\\docs");
    // The links are relative URLs: "\" is written "/".
    EXPECT_EQ(encodeLinkTarget("a\\1.jpg"), "a/1.jpg");
}

// A walk of the drive root: BaseFolder c:\\ (four characters) cuts three, so the root's own file lines,
// joined as c:\\boot.ini, keep one leading separator (\boot.ini), which the page's link drops.
TEST(WindowsPathForms, TheRootsLinesFollowTheDoubledSeparator) {
    const std::size_t cut = cutCount("c:\\\\");
    EXPECT_EQ(cut, 3u);
    EXPECT_EQ(withoutLeadingBytes("c:\\\\boot.ini", cut), "\\boot.ini");
    EXPECT_EQ(withoutLeadingBytes("c:\\windows\\system32", cut), "windows\\system32");
    EXPECT_EQ(withoutLeadingBytes("c:\\windows\\win.ini", cut), "windows\\win.ini");
    EXPECT_EQ(encodeLinkTarget("\\boot.ini"), "boot.ini");
    EXPECT_EQ(encodeLinkTarget("\\Фото\\a#1.txt"), "%D0%A4%D0%BE%D1%82%D0%BE/a%231.txt");
}

// orvista-map.exe, started as a user would start it: its arguments through the wide command line, the page
// on standard output as bytes, its message on standard error.
orvtest::ProcessOutcome runMap(const std::vector<std::string>& args) {
    orvtest::ProcessLaunch launch;
    // Beside this test: the program folder itself is the fixture's while a test runs.
    launch.program = platform::folderOfFile(platform::executableFile()) + "orvista-map.exe";
    launch.args = args;
    return orvtest::runProcess(launch);
}

using WindowsMapCommand = WindowsFolderTest;

// The tree-files road on a folder with Cyrillic names: the tree's lowercased names and "\" in the list's
// lines, relative links with "/", and the page saved into the folder the same as on standard output.
TEST_F(WindowsMapCommand, TheTreeFilesPageOfACyrillicFolder) {
    const std::string temp = platform::absolutePath(utf8Of(fs::temp_directory_path()));
    const std::string base = temp + "\\Фото Архив " + std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(makeOwn(base));
    put(base + "\\Снимок.JPG");
    put(base + "\\Документы\\Отчёт за 2005.txt");
    put(base + "\\Документы\\скрытый.txt");
    setAttribute(base + "\\Документы\\скрытый.txt", FILE_ATTRIBUTE_HIDDEN);
    fs::create_directories(pathOf(base + "\\Документы\\Пусто"));
    fs::create_directories(pathOf(base + "\\Скрытая\\внутри"));
    setAttribute(base + "\\Скрытая", FILE_ATTRIBUTE_HIDDEN);
    put(base + "\\a#1.txt");

    const orvtest::ProcessOutcome run = runMap({"--list", "tree-files", "--stdout", base});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> page = splitLines(fromCp1251(run.out));
    ASSERT_GE(page.size(), 10u);
    const std::string title = "Список директории " + platform::treeText(base);
    EXPECT_EQ(page[0], "<html>");
    EXPECT_EQ(page[4], "  <title>" + title + "</title>");
    EXPECT_EQ(page[9], "<h1>" + title + "</h1>");
    const auto link = [](const std::string& href, const std::string& text) {
        return "<font size=\"5\"><a href=\"" + href + "\"><p>" + text + "</p></a></font>";
    };
    const std::vector<std::string> links(page.begin() + 10, page.begin() + 16);
    EXPECT_EQ(links, (std::vector<std::string>{
                         link("", ""),
                         link("a%231.txt", "a#1.txt"),
                         link("%D0%A1%D0%BD%D0%B8%D0%BC%D0%BE%D0%BA.JPG", "Снимок.JPG"),
                         link("%D0%B4%D0%BE%D0%BA%D1%83%D0%BC%D0%B5%D0%BD%D1%82%D1%8B", "документы"),
                         link("%D0%B4%D0%BE%D0%BA%D1%83%D0%BC%D0%B5%D0%BD%D1%82%D1%8B/"
                              "%D0%9E%D1%82%D1%87%D1%91%D1%82%20%D0%B7%D0%B0%202005.txt",
                              "документы\\Отчёт за 2005.txt"),
                         link("%D0%B4%D0%BE%D0%BA%D1%83%D0%BC%D0%B5%D0%BD%D1%82%D1%8B/%D0%BF%D1%83%D1%81%D1%82%D0%BE",
                              "документы\\пусто"),
                     }));
    EXPECT_EQ(page[16], "");

    // Saved, the page lands in the folder itself, byte for byte as on standard output.
    const orvtest::ProcessOutcome saved = runMap({"--list", "tree-files", base});
    ASSERT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(bytesOf(base + "\\index_QZ5.htm"), run.out);
}

// A message naming a Cyrillic path reaches standard error as UTF-8, not through the ANSI code page.
TEST_F(WindowsMapCommand, MessagesAreUtf8) {
    const std::string temp = platform::absolutePath(utf8Of(fs::temp_directory_path()));
    const std::string folder = temp + "\\Папка " + std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(makeOwn(folder));
    const std::string name = "Нет такой папки\\карта.htm";
    const orvtest::ProcessOutcome run = runMap({"--list", "files", "--name", name, folder});
    EXPECT_EQ(run.status, 1);
    const std::string page = folder + "/" + name;
    // The path once, then the system's reason.
    EXPECT_EQ(run.err.rfind("orvista-map: " + page + ": ", 0), 0u) << run.err;
    EXPECT_EQ(run.err.find("Cannot create file"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

// A zip of stored files with UTF-8 names, written byte by byte, so that the test needs no tool to make it.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string out, central;
    const auto u16 = [](std::string& to, unsigned v) {
        to += static_cast<char>(v & 0xFF);
        to += static_cast<char>((v >> 8) & 0xFF);
    };
    const auto u32 = [](std::string& to, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) to += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    const auto crc32 = [](const std::string& data) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const unsigned char c : data) {
            crc ^= c;
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    };
    for (const auto& [name, data] : files) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(data), size = static_cast<std::uint32_t>(data.size());
        // Version 1.0, flag 0x800 (the name is UTF-8), stored, 1980-01-01 00:00.
        u32(out, 0x04034B50);
        u16(out, 10), u16(out, 0x800), u16(out, 0), u16(out, 0), u16(out, 0x21);
        u32(out, crc), u32(out, size), u32(out, size);
        u16(out, static_cast<unsigned>(name.size())), u16(out, 0);
        out += name + data;
        u32(central, 0x02014B50);
        u16(central, 20), u16(central, 10), u16(central, 0x800), u16(central, 0), u16(central, 0), u16(central, 0x21);
        u32(central, crc), u32(central, size), u32(central, size);
        u16(central, static_cast<unsigned>(name.size())), u16(central, 0), u16(central, 0), u16(central, 0),
            u16(central, 0);
        u32(central, 0), u32(central, offset);
        central += name;
    }
    const auto at = static_cast<std::uint32_t>(out.size());
    out += central;
    u32(out, 0x06054B50);
    u16(out, 0), u16(out, 0), u16(out, static_cast<unsigned>(files.size())), u16(out, static_cast<unsigned>(files.size()));
    u32(out, static_cast<std::uint32_t>(central.size())), u32(out, at), u16(out, 0);
    return out;
}

// --archives on Windows: what a zip holds, Cyrillic names included, is listed below it, and a damaged one is
// marked and said, the page still written.
TEST_F(WindowsMapCommand, TheCatalogueListsWhatAZipHolds) {
    const std::string temp = platform::absolutePath(utf8Of(fs::temp_directory_path()));
    const std::string base = temp + "\\Архивы " + std::to_string(::GetCurrentProcessId());
    ASSERT_TRUE(makeOwn(base));
    std::ofstream(pathOf(base + "\\Фото.zip"), std::ios::binary)
        << storedZip({{"внутри/отчёт.txt", "данные"}, {"readme.txt", "x"}});
    std::ofstream(pathOf(base + "\\broken.zip"), std::ios::binary) << "PK\x03\x04 not a zip at all";
    const orvtest::ProcessOutcome run = runMap({"--format", "catalogue", "--archives", "-o", "-", base});
    EXPECT_EQ(run.status, 1) << run.err;
    for (const char* name : {"\"Фото.zip\"", "\"внутри\"", "\"отчёт.txt\"", "\"readme.txt\"", "\"broken.zip\""})
        EXPECT_NE(run.out.find(name), std::string::npos) << name;
    EXPECT_EQ(run.err.rfind("orvista-map: " + base + "\\broken.zip: ", 0), 0u) << run.err;
}

}  // namespace
}  // namespace orv::wintest
