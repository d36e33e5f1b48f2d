#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "app/Cp1251.h"
#include "app/Platform.h"
#include "support/FileText.h"
#include "support/ProcessRun.h"
#include "support/TempFolder.h"
#include "support/Url.h"

namespace fs = std::filesystem;
using orvtest::percentDecode;
using Outcome = orvtest::ProcessOutcome;

namespace {

// What differs between the systems for these tests: the separator the program writes, how a name is
// hidden, the line end of its messages (a Windows stream in text mode ends a line with CR LF), and the
// file names the system can hold.
#ifdef _WIN32
constexpr bool OnWindows = true;
#else
constexpr bool OnWindows = false;
#endif
const std::string Sep(1, orv::platform::Separator);
const std::string Eol = OnWindows ? "\r\n" : "\n";

#ifdef _WIN32
int makeFifo(const std::string&) { return -1; }
#else
int makeFifo(const std::string& path) { return mkfifo(path.c_str(), 0644); }
#endif

// A UTF-8 path as the system's own: wide on Windows, where a narrow one goes through the ANSI code page.
fs::path pathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A path below `folder`, its "/" written as the system's separator.
std::string join(const std::string& folder, std::string relative) {
    std::replace(relative.begin(), relative.end(), '/', orv::platform::Separator);
    return relative.empty() ? folder : folder + Sep + relative;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(pathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool exists(const std::string& path) { return fs::exists(pathOf(path)); }
bool isFile(const std::string& path) { return fs::is_regular_file(pathOf(path)); }
bool isFolder(const std::string& path) { return fs::is_directory(pathOf(path)); }
void makeFolders(const std::string& path) { fs::create_directories(pathOf(path)); }
void touch(const std::string& path) { std::ofstream(pathOf(path), std::ios::binary) << "x"; }

// Left out of every list: on POSIX by its leading dot; on Windows by the hidden attribute, which Wine gives
// a dot name by itself and Windows does not.
void hide([[maybe_unused]] const std::string& path) {
#ifdef _WIN32
    const std::wstring wide = pathOf(path).wstring();
    ::SetFileAttributesW(wide.c_str(), ::GetFileAttributesW(wide.c_str()) | FILE_ATTRIBUTE_HIDDEN);
#endif
}

// A path as the folder tree shows it: lowercased on Windows, as on disk elsewhere.
std::string treeForm(const std::string& path) {
#ifdef _WIN32
    std::wstring w = pathOf(path).wstring();
    ::CharLowerBuffW(w.data(), static_cast<DWORD>(w.size()));
    return utf8Of(fs::path(w));
#else
    return path;
#endif
}

// A name the system can hold: Windows refuses < > : " / \ | ? * and control characters in a name.
bool holdable(const std::string& name) {
    return !OnWindows || name.find_first_of("<>:\"/\\|?*\r\n") == std::string::npos;
}

// The system's own text for an error code, as the program's messages end with it: Windows' FormatMessageW
// (Wine's texts differ from Windows' own), without its final period and line break.
std::string systemText([[maybe_unused]] unsigned code) {
#ifdef _WIN32
    wchar_t* text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring w(text, n);
    ::LocalFree(text);
    while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L'.' || w.back() == L' ')) w.pop_back();
    return utf8Of(fs::path(w));
#else
    return {};
#endif
}

// The built orvista-map, or the one ORVISTA_MAP names. Built for Windows, the test runs beside it and
// knows it by its Windows path.
std::string programPath() {
    const char* path = std::getenv("ORVISTA_MAP");
    if (path && *path) return path;
    const std::string built = ORVISTA_MAP_PATH;
    return built.find_first_of("/\\") == std::string::npos
               ? orv::platform::folderOfFile(orv::platform::executableFile()) + built
               : built;
}

// Runs orvista-map with `args` in `cwd`. With `cwdGone` the command starts in a current directory removed
// just before it starts.
Outcome runMap(const std::vector<std::string>& args, const std::string& cwd, bool cwdGone = false) {
    orvtest::ProcessLaunch launch;
    launch.program = programPath();
    launch.args = args;
    launch.cwd = cwd;
    launch.cwdGone = cwdGone;
    return orvtest::runProcess(launch);
}

// The names of the fixture's files in the order of the file list, with their link targets.
struct Entry {
    std::string name, href, text;
};
const std::vector<Entry> FixtureFiles = {
    {"100%.txt", "100%25.txt", "100%.txt"},
    {"<i>x.jpg", "%3Ci%3Ex.jpg", "&lt;i&gt;x.jpg"},
    {"a#1.txt", "a%231.txt", "a#1.txt"},
    {"a.jpg", "a.jpg", "a.jpg"},
    {"b.txt", "b.txt", "b.txt"},
    {"it's.txt", "it%27s.txt", "it&#39;s.txt"},
    {"q?.txt", "q%3F.txt", "q?.txt"},
    {"say \"hi\".txt", "say%20%22hi%22.txt", "say &quot;hi&quot;.txt"},
    {"Tom & Jerry.mp3", "Tom%20%26%20Jerry.mp3", "Tom &amp; Jerry.mp3"},
    {"Фото.jpg", "%D0%A4%D0%BE%D1%82%D0%BE.jpg", "Фото.jpg"},
    {"日本.txt", "%E6%97%A5%E6%9C%AC.txt", "日本.txt"},
};
// A folder name cannot hold "<" and ">" on Windows.
const std::vector<Entry> FixtureFolders =
    OnWindows ? std::vector<Entry>{{"Sub", "Sub", "Sub"},
                                   {"Папка & co", "%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0%20%26%20co", "Папка &amp; co"}}
              : std::vector<Entry>{
                    {"Sub", "Sub", "Sub"},
                    {"Папка & <co>", "%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0%20%26%20%3Cco%3E", "Папка &amp; &lt;co&gt;"}};

// A folder with hostile file names (those the system can hold), two subfolders and hidden entries the
// lists leave out. Gives the files in the file list's order.
std::vector<Entry> makeFixture(const std::string& folder) {
    std::vector<Entry> files;
    for (const Entry& e : FixtureFiles)
        if (holdable(e.name)) {
            touch(join(folder, e.name));
            files.push_back(e);
        }
    touch(join(folder, ".hidden"));
    hide(join(folder, ".hidden"));
    makeFolders(join(folder, ".git"));
    hide(join(folder, ".git"));
    for (const Entry& e : FixtureFolders) makeFolders(join(folder, e.name));
    return files;
}

struct PageShape {
    bool parameterised = false;
    std::string title;  // escaped
    std::string body = "<body bgcolor=\"\" text=\"#000000\" link=\"#0000FF\" vlink=\"#FF00FF\">";
    std::string fontSize = "5";
};

// The page as the operations build it, in the bytes the file holds.
std::string expectedPage(const PageShape& shape, const std::vector<Entry>& entries) {
    std::vector<std::string> lines = {
        "<html>",
        "<!--Created with the  Орвиста 2.11  HTML map generator-->",
        "<!--This page lists the files and folders of the folder it is saved in-->",
        "<head><meta charset=\"windows-1251\">",
        "  <title>" + shape.title + "</title>",
        "  <meta name=\"description\" content=\"\">",
        "  <meta name=\"keywords\" content=\"\">",
        "</head>",
        shape.body,
        "<h1>" + shape.title + "</h1>",
    };
    for (const Entry& e : entries)
        lines.push_back("<font size=\"" + shape.fontSize + "\"><a href=\"" + e.href + "\"><p>" + e.text +
                        "</p></a></font>");
    for (const char* tail : {"", "", "</body>", "</html>", "", ""}) lines.push_back(tail);
    if (shape.parameterised) lines.push_back("");
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return orv::toCp1251(text);
}

// Every link of a saved page, percent-decoded.
std::vector<std::string> linkTargets(const std::string& page) {
    std::vector<std::string> targets;
    const std::string open = "<a href=\"";
    for (auto at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
        const auto start = at + open.size();
        targets.push_back(percentDecode(page.substr(start, page.find('"', start) - start)));
    }
    return targets;
}

class OrvistaMap : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(isFile(programPath())) << programPath();
        folder = join(dir.path(), "catalogue");
        makeFolders(folder);
        files = makeFixture(folder);
    }
    orvtest::TempFolder dir;
    std::string folder;
    std::vector<Entry> files;
};

}  // namespace

TEST_F(OrvistaMap, QuickMapOfTheFiles) {
    const Outcome run = runMap({"--list", "files", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    PageShape shape;
    shape.title = "Список директории " + folder;
    const std::string page = readBytes(join(folder, "index_QZ5.htm"));
    EXPECT_EQ(page, expectedPage(shape, files));

    // Each link leads to its file.
    const auto targets = linkTargets(page);
    ASSERT_EQ(targets.size(), files.size());
    for (const std::string& target : targets) EXPECT_TRUE(isFile(join(folder, target))) << target;
}

TEST_F(OrvistaMap, RelativeFolderAndMaskAndStdout) {
    const Outcome run = runMap({"--mask", "*.txt;*.jpg", "--stdout", "catalogue"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    PageShape shape;
    shape.title = "Список директории " + folder;
    // The names of both patterns stand in the file list's one order.
    std::vector<Entry> matching;
    for (const Entry& e : files) {
        const std::string& n = e.name;
        if (n.size() > 4 && (n.compare(n.size() - 4, 4, ".txt") == 0 || n.compare(n.size() - 4, 4, ".jpg") == 0))
            matching.push_back(e);
    }
    EXPECT_EQ(run.out, expectedPage(shape, matching));
    EXPECT_FALSE(exists(join(folder, "index_QZ5.htm")));
}

// FOLDER reaches the command whole whatever the system's code page: on Windows through the wide command
// line, so that a name the ANSI code page cannot hold is no "?".
TEST_F(OrvistaMap, AFolderNamedOutsideTheCodePage) {
    const std::string named = join(dir.path(), "日本 Фото ✓");
    makeFolders(named);
    touch(join(named, "über.txt"));
    const Outcome run = runMap({"--stdout", named}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    PageShape shape;
    shape.title = "Список директории " + named;
    EXPECT_EQ(run.out, expectedPage(shape, {{"über.txt", "%C3%BCber.txt", "über.txt"}}));
}

// The roads start from FOLDER, not from the directory the command was started in, which may be gone.
TEST_F(OrvistaMap, EveryRoadRunsFromAStartingDirectoryThatIsGone) {
    if (OnWindows) GTEST_SKIP() << "Windows: a folder that is a process's current directory cannot be removed";
    for (const char* road : {"files", "folders", "tree", "tree-files"}) {
        SCOPED_TRACE(road);
        const std::string gone = join(dir.path(), "gone");
        makeFolders(gone);
        const Outcome run = runMap({"--list", road, "--stdout", folder}, gone, true);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(orv::toCp1251("<h1>Список директории " + folder + "</h1>")), std::string::npos);
    }
}

TEST_F(OrvistaMap, QuickMapOfTheFoldersUnderAnotherName) {
    const Outcome run = runMap({"--list", "folders", "--name", "folders.htm", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    PageShape shape;
    shape.title = "Список директории " + folder;
    const std::string page = readBytes(join(folder, "folders.htm"));
    EXPECT_EQ(page, expectedPage(shape, FixtureFolders));
    for (const std::string& target : linkTargets(page)) EXPECT_TRUE(isFolder(join(folder, target))) << target;
    EXPECT_FALSE(exists(join(folder, "index_QZ5.htm")));
}

TEST_F(OrvistaMap, ParameterisedMap) {
    const Outcome run =
        runMap({"--list", "files", "--title", "Мой <каталог> & \"всё\"", "--bg", "#ffffff", "--text", "0,0,0", "--link",
                "#0000FF", "--vlink", "128,0,128", "--font-size", "+4", "--name", "map.htm", folder},
               dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    PageShape shape;
    shape.parameterised = true;
    shape.title = "Мой &lt;каталог&gt; &amp; &quot;всё&quot;";
    shape.body = "<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#0000FF\" vlink=\"#800080\">";
    shape.fontSize = "4";
    EXPECT_EQ(readBytes(join(folder, "map.htm")), expectedPage(shape, files));
    EXPECT_FALSE(exists(join(folder, "index_QZ5.htm")));
}

TEST_F(OrvistaMap, ParameterisedDefaultsOfTheFolders) {
    // Any one parameter makes the map parameterised; the others keep the window's defaults.
    const Outcome run = runMap({"--list", "folders", "--font-size", "7", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    PageShape shape;
    shape.parameterised = true;
    shape.title = "Список директории " + folder;
    shape.body = "<body bgcolor=\"\" text=\"\" link=\"#0000FF\" vlink=\"#FF00FF\">";
    EXPECT_EQ(readBytes(join(folder, "index_QZ5.htm")), expectedPage(shape, FixtureFolders));
}

// A failed operation: one line, the folder or file it concerns, then the system's reason, as cp and find
// say it, in UTF-8 whatever the names. A page that cannot be saved into FOLDER itself points to -o.
TEST_F(OrvistaMap, FailuresExitOneWithThePathAndTheReason) {
    // The system's own reasons: on Windows ERROR_FILE_NOT_FOUND's, ERROR_PATH_NOT_FOUND's and
    // ERROR_DIRECTORY's texts.
    const std::string noFile = OnWindows ? systemText(2) : "No such file or directory";
    const std::string noPath = OnWindows ? systemText(3) : "No such file or directory";
    const std::string hint = " (-o FILE writes the page elsewhere)";
    touch(join(dir.path(), "plain.txt"));
    for (const char* format : {"map", "catalogue"}) {
        SCOPED_TRACE(format);
        for (const std::string name : {"missing/x.htm", "Нет папки/日本.htm"}) {
            const Outcome run = runMap({"--format", format, "--name", name, folder}, dir.path());
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "orvista-map: " + folder + "/" + name + ": " + noPath + hint + Eol);
        }

        // -o is taken against the starting directory, the name as given.
        Outcome run = runMap({"--format", format, "-o", "missing/page.htm", "catalogue"}, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "orvista-map: " + dir.path() + Sep + "missing/page.htm: " + noPath + Eol);

        // Windows says a missing folder's name in one of two ways, by how it was asked.
        run = runMap({"--format", format, join(dir.path(), "nowhere")}, dir.path());
        EXPECT_EQ(run.status, 1);
        const std::string nowhere = "orvista-map: " + join(dir.path(), "nowhere") + ": ";
        EXPECT_TRUE(run.err == nowhere + noFile + Eol || run.err == nowhere + noPath + Eol) << run.err;

        // A file given as FOLDER: the system's reason for it, which Windows words in more than one way.
        run = runMap({"--format", format, join(dir.path(), "plain.txt")}, dir.path());
        EXPECT_EQ(run.status, 1);
        if (OnWindows) {
            EXPECT_EQ(run.err.rfind("orvista-map: " + join(dir.path(), "plain.txt") + ": ", 0), 0u) << run.err;
            EXPECT_EQ(run.err.find("Invalid filename"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, "orvista-map: " + join(dir.path(), "plain.txt") + ": Not a directory" + Eol);
        }

        // A line break in the name cannot split the line. Windows refuses such a name before looking for it
        // (ERROR_INVALID_NAME, 123).
        run = runMap({"--format", format, join(dir.path(), "no\nwhere")}, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "orvista-map: " + join(dir.path(), "no?where") + ": " +
                               (OnWindows ? systemText(123) : "No such file or directory") + Eol);
        EXPECT_FALSE(exists(join(folder, "index_QZ5.htm")));
        EXPECT_FALSE(exists(join(folder, "index_catalogue.htm")));
    }
}

// A usage error: one line saying what is wrong, then where to look, exit 2, nothing written.
TEST_F(OrvistaMap, UsageErrorsExitTwoWithOneLineAndAHint) {
    const std::string unknown = "orvista-map: unknown option ";
    const std::string notColour = "' is not a colour: give #RRGGBB or R,G,B";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus", folder}, unknown + "'--bogus'"},
        {{"-x", folder}, unknown + "'-x'"},
        {{"-qx", folder}, unknown + "'-x'"},
        {{"--list", "everything", folder},
         "orvista-map: option '--list' takes files, folders, tree or tree-files, not 'everything'"},
        {{"-l", "everything", folder},
         "orvista-map: option '--list' takes files, folders, tree or tree-files, not 'everything'"},
        {{"--bg", "red", folder}, "orvista-map: option '--bg': 'red" + notColour},
        {{"--bg", "256,0,0", folder}, "orvista-map: option '--bg': '256,0,0" + notColour},
        {{"--text=#12345", folder}, "orvista-map: option '--text': '#12345" + notColour},
        // The font-size box's own message, final period included.
        // The font-size box's own words, after the option.
        {{"--font-size", "abc", folder}, "orvista-map: option '--font-size': 'abc' is not a valid integer value"},
        {{"--font-size=", folder}, "orvista-map: option '--font-size': '' is not a valid integer value"},
        {{}, "orvista-map: no FOLDER given"},
        {{folder, folder}, "orvista-map: more than one FOLDER given: '" + folder + "'"},
        {{folder, "--name"}, "orvista-map: option '--name' needs a value"},
        {{folder, "-o"}, "orvista-map: option '--output' needs a value"},
        {{"-o", "", folder}, "orvista-map: option '--output' takes a file name or -, not ''"},
        {{"--output=", folder}, "orvista-map: option '--output' takes a file name or -, not ''"},
        {{"--quiet=yes", folder}, "orvista-map: option '--quiet' takes no value"},
    };
    for (const auto& [args, line] : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome run = runMap(args, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, line + Eol + "Try 'orvista-map --help'." + Eol);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(exists(join(folder, "index_QZ5.htm")));
}

TEST_F(OrvistaMap, HelpAndVersion) {
    for (const char* option : {"--help", "-h"}) {
        const Outcome help = runMap({option}, dir.path());
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("Usage: orvista-map [OPTIONS] FOLDER" + Eol, 0), 0u);
        for (const std::string& listed :
             std::vector<std::string>{"-h, --help", "-V, --version", "-l, --list", "-m, --mask", "-o, --output FILE",
                                      "-q, --quiet", "--stdout", "links leading from the folder FILE is in"})
            EXPECT_NE(help.out.find(listed), std::string::npos) << listed;
        // Within 80 columns; a help text that goes on below its option is indented under it.
        std::size_t from = 0;
        for (std::size_t end; (end = help.out.find(Eol, from)) != std::string::npos; from = end + Eol.size()) {
            const std::string line = help.out.substr(from, end - from);
            EXPECT_LE(line.size(), 80u) << line;
            if (!line.empty() && line[0] == ' ' && line.find_first_not_of(' ') > 6) {
                EXPECT_EQ(line.find_first_not_of(' '), 24u) << line;
            }
        }
    }
    for (const char* option : {"--version", "-V"}) {
        const Outcome version = runMap({option}, dir.path());
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "orvista-map 2.11" + Eol);
        EXPECT_EQ(version.err, "");
    }
}

// -o FILE writes the page there, its links leading from FILE's folder; "-" is standard output, as --stdout,
// its links as from FOLDER.
TEST_F(OrvistaMap, OutputToAFileOrToStandardOutput) {
    PageShape shape;
    shape.title = "Список директории " + folder;
    const std::string page = expectedPage(shape, files);
    std::vector<Entry> fromAbove = files;
    for (Entry& e : fromAbove) e.href = "catalogue/" + e.href;

    Outcome run = runMap({"-o", "elsewhere.htm", "catalogue"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readBytes(join(dir.path(), "elsewhere.htm")), expectedPage(shape, fromAbove));
    EXPECT_FALSE(exists(join(folder, "index_QZ5.htm")));

    run = runMap({"--output=" + join(dir.path(), "again.htm"), "--name", "ignored.htm", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readBytes(join(dir.path(), "again.htm")), expectedPage(shape, fromAbove));
    EXPECT_FALSE(exists(join(folder, "ignored.htm")));

    // Into FOLDER itself under another name: the windows' page, byte for byte.
    run = runMap({"-o", join(folder, "other.htm"), folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readBytes(join(folder, "other.htm")), page);
    fs::remove(pathOf(join(folder, "other.htm")));

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"-o", "-", folder},
                                                                                      {"-o-", folder},
                                                                                      {"--output", "-", folder},
                                                                                      {"--stdout", folder},
                                                                                      {"-qo", "-", "--", folder}}) {
        run = runMap(args, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, page) << args[0];
        EXPECT_EQ(run.err, "");
    }
    EXPECT_FALSE(exists(join(folder, "index_QZ5.htm")));
    EXPECT_FALSE(exists(join(dir.path(), "-")));
}

// The short forms do what the long ones do, attached values included.
TEST_F(OrvistaMap, ShortOptions) {
    const Outcome longForm =
        runMap({"--list", "folders", "--mask", "*.txt", "--quiet", "--stdout", folder}, dir.path());
    const Outcome shortForm = runMap({"-lfolders", "-m", "*.txt", "-q", "-o", "-", folder}, dir.path());
    ASSERT_EQ(longForm.status, 0) << longForm.err;
    ASSERT_EQ(shortForm.status, 0) << shortForm.err;
    EXPECT_EQ(shortForm.out, longForm.out);

    const Outcome masked = runMap({"-m*.txt", "-o-", folder}, dir.path());
    ASSERT_EQ(masked.status, 0) << masked.err;
    EXPECT_EQ(masked.out, runMap({"--mask=*.txt", "--stdout", folder}, dir.path()).out);
    EXPECT_EQ(masked.out.find("a.jpg"), std::string::npos);
}

// After "--" a FOLDER may begin with a dash.
TEST_F(OrvistaMap, DoubleDashEndsTheOptions) {
    const std::string dashed = join(dir.path(), "-q");
    makeFolders(dashed);
    touch(join(dashed, "one.txt"));
    const Outcome run = runMap({"--", "-q"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(exists(join(dashed, "index_QZ5.htm")));
}

namespace {

// A small tree: the walk visits folders in pre-order, each folder's files right after its own line.
class OrvistaMapTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(isFile(programPath())) << programPath();
        folder = join(dir.path(), "tree");
        for (const char* sub : {"a/b/c", "a/d", "Папка & co", ".hidden"}) makeFolders(join(folder, sub));
        for (const char* file : {"x.txt", "a/y.jpg", "a/b/z.txt", "Папка & co/ф #1.txt", ".hidden/h.txt", ".h"})
            touch(join(folder, file));
        hide(join(folder, ".hidden"));
        hide(join(folder, ".h"));
    }
    orvtest::TempFolder dir;
    std::string folder;
};

}  // namespace

// A line of the tree roads: the link with "/", the text with the system's separator.
Entry treeLine(const std::string& href, std::string text) {
    std::replace(text.begin(), text.end(), '/', orv::platform::Separator);
    return {"", href, text};
}

// The folder tree shows the folders' names lowercased on Windows, as on disk elsewhere; files keep theirs.
const std::string Papka = OnWindows ? "папка &amp; co" : "Папка &amp; co";
const std::string PapkaHref =
    OnWindows ? "%D0%BF%D0%B0%D0%BF%D0%BA%D0%B0%20%26%20co" : "%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0%20%26%20co";

TEST_F(OrvistaMapTree, FolderStructure) {
    const Outcome run = runMap({"--list", "tree", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // standard error is no terminal: no progress
    PageShape shape;
    shape.title = "Список директории " + treeForm(folder);
    const std::vector<Entry> entries = {
        treeLine("", ""),           treeLine("a", "a"),     treeLine("a/b", "a/b"),
        treeLine("a/b/c", "a/b/c"), treeLine("a/d", "a/d"), treeLine(PapkaHref, Papka),
    };
    EXPECT_EQ(readBytes(join(folder, "index_QZ5.htm")), expectedPage(shape, entries));
}

TEST_F(OrvistaMapTree, FullStructureUnderAMask) {
    const Outcome run = runMap({"--list", "tree-files", "--mask", "*.txt", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    PageShape shape;
    shape.title = "Список директории " + treeForm(folder);
    const std::vector<Entry> entries = {
        treeLine("", ""),
        treeLine("x.txt", "x.txt"),
        treeLine("a", "a"),
        treeLine("a/b", "a/b"),
        treeLine("a/b/z.txt", "a/b/z.txt"),
        treeLine("a/b/c", "a/b/c"),
        treeLine("a/d", "a/d"),
        treeLine(PapkaHref, Papka),
        treeLine(PapkaHref + "/%D1%84%20%231.txt", Papka + "/ф #1.txt"),
    };
    const std::string page = readBytes(join(folder, "index_QZ5.htm"));
    EXPECT_EQ(page, expectedPage(shape, entries));
    for (const std::string& target : linkTargets(page)) EXPECT_TRUE(exists(join(folder, target))) << target;
}

// The folder tree leaves hidden folders out, so it cannot select one: the tree roads refuse such a FOLDER
// rather than walk the nearest folder it shows and save the page there.
TEST_F(OrvistaMapTree, AHiddenFolderIsRefusedNotSwappedForItsParent) {
    makeFolders(join(folder, ".hidden/deeper"));
    for (const std::string sub : {".hidden", ".hidden/deeper"}) {
        for (const char* road : {"tree", "tree-files"}) {
            SCOPED_TRACE(std::string(road) + " " + sub);
            const std::string hidden = join(folder, sub);
            const Outcome run = runMap({"--list", road, hidden}, dir.path());
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "orvista-map: " + hidden + ": The folder tree cannot select \"" + hidden +
                                   "\": it leaves out folders whose names begin with a dot." + Eol);
            EXPECT_FALSE(exists(join(folder, "index_QZ5.htm")));
            EXPECT_FALSE(exists(join(hidden, "index_QZ5.htm")));
        }
    }
}

#ifndef _WIN32
// A walk that cannot enter a folder below FOLDER stops there, as the window does, and its line names that
// folder, not FOLDER. The run is made as a user that a mode-000 folder refuses.
TEST_F(OrvistaMapTree, AWalkThatCannotEnterAFolderNamesThatFolder) {
    fs::permissions(pathOf(dir.path()), fs::perms(0755));
    const std::string tmp = join(dir.path(), "tmp");
    makeFolders(tmp);
    fs::permissions(pathOf(tmp), fs::perms(01777));
    fs::permissions(pathOf(join(folder, "a/b")), fs::perms(0));
    // The page's place is fine: the walk is what fails.
    fs::permissions(pathOf(folder), fs::perms(0777));
    for (const char* road : {"tree", "tree-files"}) {
        SCOPED_TRACE(road);
        orvtest::ProcessLaunch launch;
        launch.program = programPath();
        launch.args = {"--list", road, folder};
        launch.cwd = dir.path();
        launch.tmpdir = tmp;
        launch.asNobody = true;
        const Outcome run = orvtest::runProcess(launch);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "orvista-map: " + join(folder, "a/b") + ": Permission denied" + Eol);
        EXPECT_FALSE(exists(join(folder, "index_QZ5.htm")));
    }
    fs::permissions(pathOf(join(folder, "a/b")), fs::perms(0755));
}
#endif

namespace {

// A folder "d\xFFir" whose entries no plain line can carry: line breaks of every kind, bytes that are no
// UTF-8, a name that looks like a reference, and a subfolder whose first byte is a UTF-8 continuation byte.
// A Windows name is UTF-16 text without CR or LF: there the folder holds the line and paragraph separators,
// names outside the code page and the reference-like name.
class OrvistaMapNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(isFile(programPath())) << programPath();
        if (OnWindows) {
            folder = join(dir.path(), "d\u00FFir");
            makeFolders(join(folder, "sub\u2028folder"));
            makeFolders(join(folder, "日本"));
            for (const char* name : {"ls\u2028.txt", "ps\u2029.txt", "caf\u00E9.txt", "&#26085;.txt",
                                     "sub\u2028folder/in\u00FEside.txt", "日本/x.txt"})
                touch(join(folder, name));
            return;
        }
        folder = dir.path() + "/d\xFFir";
        fs::create_directories(folder + "/sub\nfolder");
        fs::create_directories(folder + "/\xBFsub");
        for (const std::string name :
             {"line\nfeed.txt", "cr\rname.txt", "ls\xE2\x80\xA8.txt", "ps\xE2\x80\xA9.txt", "caf\xE9.txt",
              "&#26085;.txt", "\x80lead.txt", "sub\nfolder/in\xFEside.txt", "\xBFsub/x.txt"})
            touch(folder + "/" + name);
    }

    // The entries relative to the folder that a road lists.
    std::multiset<std::string> entries(bool files, bool folders, bool recursive) const {
        std::multiset<std::string> names;
        if (recursive) names.insert("");
        const auto take = [&](const fs::directory_entry& e) {
            if ((e.is_directory() && folders) || (e.is_regular_file() && files))
                names.insert(utf8Of(fs::relative(e.path(), pathOf(folder)).generic_u8string()));
        };
        if (recursive)
            for (const auto& e : fs::recursive_directory_iterator(pathOf(folder))) take(e);
        else
            for (const auto& e : fs::directory_iterator(pathOf(folder))) take(e);
        return names;
    }

    orvtest::TempFolder dir;
    std::string folder;
};

}  // namespace

namespace {

struct Launch {
    std::vector<std::string> args;
    std::string cwd;
    std::string program = programPath();
    std::string tmpdir;  // the temporary folder for the run; unset when empty
    bool asNobody = false;
};

orvtest::ProcessLaunch launchOf(const Launch& launch) {
    orvtest::ProcessLaunch process;
    process.program = launch.program;
    process.args = launch.args;
    process.cwd = launch.cwd;
    process.tmpdir = launch.tmpdir;
    process.asNobody = launch.asNobody;
    return process;
}

Outcome runMapAs(const Launch& launch, int seconds = 60) { return orvtest::runProcess(launchOf(launch), seconds); }

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pathOf(folder))) names.push_back(utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

// `folders` folders under `root`, each holding three files whose names start with `tag`.
void makeTree(const std::string& root, const std::string& tag, int folders) {
    for (int i = 0; i < folders; ++i) {
        const std::string folder = join(root, "d" + std::to_string(i / 10) + "/e" + std::to_string(i % 10));
        makeFolders(folder);
        for (int f = 0; f < 3; ++f) touch(join(folder, tag + std::to_string(f) + ".txt"));
    }
}

void setMode(const std::string& path, fs::perms mode) { fs::permissions(pathOf(path), mode); }

class OrvistaMapWorkingFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(isFile(programPath())) << programPath();
        // Everyone may pass through, for the runs as another user.
        setMode(dir.path(), fs::perms(0755));
        tmp = join(dir.path(), "tmp");
        makeFolders(tmp);
        setMode(tmp, fs::perms(01777));
        folder = join(dir.path(), "catalogue");
        makeFolders(folder);
        touch(join(folder, "a.txt"));
        makeFolders(join(folder, "sub"));
    }
    orvtest::TempFolder dir;
    std::string tmp, folder;
};

}  // namespace

TEST_F(OrvistaMapNames, EveryLinkReachesItsEntryOnEveryRoad) {
    const struct {
        const char* road;
        bool files, folders, recursive;
    } roads[] = {
        {"files", true, false, false},
        {"folders", false, true, false},
        {"tree", false, true, true},
        {"tree-files", true, true, true},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        // Saved into the folder itself, whose name is no UTF-8 (on Windows, outside the code page).
        const Outcome run = runMap({"--list", r.road, folder}, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string page = readBytes(join(folder, "index_QZ5.htm"));
        fs::remove(pathOf(join(folder, "index_QZ5.htm")));
        fs::remove(pathOf(join(folder, "filetree.txt")));

        // No line holds a line break: every CR and LF is one line end.
        std::size_t lines = 0;
        for (std::size_t i = 0; i < page.size(); ++i) {
            if (page[i] == '\r') {
                ASSERT_TRUE(i + 1 < page.size() && page[i + 1] == '\n') << "a lone CR at " << i;
                ++lines;
                ++i;
            } else {
                ASSERT_NE(page[i], '\n') << "a lone LF at " << i;
            }
        }
        const std::multiset<std::string> expected = entries(r.files, r.folders, r.recursive);
        EXPECT_EQ(lines, expected.size() + 16);
        EXPECT_NE(page.find("\r\n<head><meta charset=\"windows-1251\">\r\n"), std::string::npos);

        const std::vector<std::string> targets = linkTargets(page);
        EXPECT_EQ(std::multiset<std::string>(targets.begin(), targets.end()), expected);
        for (const std::string& target : targets) EXPECT_TRUE(exists(join(folder, target))) << target;

        // Written elsewhere with -o, the page leads every link from the folder it lands in: another folder,
        // or the one a link in a third folder leads to.
        const std::string real = join(dir.path(), "real"), page2 = join(real, "page.htm");
        makeFolders(real);
        std::vector<std::string> outputs = {page2};
        if (!OnWindows) {
            makeFolders(join(dir.path(), "links/deeper"));
            const std::string link = join(dir.path(), "links/deeper/page.htm");
            fs::remove(pathOf(link));
            fs::create_symlink("../../real/page.htm", pathOf(link));
            outputs.push_back(link);
        }
        for (const std::string& output : outputs) {
            SCOPED_TRACE(output);
            const Outcome elsewhere = runMap({"--list", r.road, "-o", output, folder}, dir.path());
            ASSERT_EQ(elsewhere.status, 0) << elsewhere.err;
            std::multiset<std::string> reached;
            for (const std::string& target : linkTargets(readBytes(page2))) {
                const fs::path resolved = (pathOf(real) / pathOf(target)).lexically_normal();
                EXPECT_TRUE(fs::exists(resolved)) << target;
                reached.insert(utf8Of(resolved.lexically_relative(pathOf(folder)).generic_u8string()));
            }
            std::multiset<std::string> want;
            for (const std::string& entry : expected) want.insert(entry.empty() ? "." : entry);
            EXPECT_EQ(reached, want);
            fs::remove(pathOf(page2));
        }
    }
}

// What the page shows of such names: breaks as references, a stray byte as U+FFFD, a literal reference as
// the text it is.
TEST_F(OrvistaMapNames, ThePageShowsTheNamesAsText) {
    const Outcome run = runMap({"--list", "files", "--stdout", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> links =
        OnWindows ? std::vector<std::string>{"<a href=\"ls%E2%80%A8.txt\"><p>ls&#8232;.txt</p></a>",
                                             "<a href=\"ps%E2%80%A9.txt\"><p>ps&#8233;.txt</p></a>",
                                             "<a href=\"caf%C3%A9.txt\"><p>caf&#233;.txt</p></a>",
                                             "<a href=\"%26%2326085%3B.txt\"><p>&amp;#26085;.txt</p></a>"}
                  : std::vector<std::string>{"<a href=\"line%0Afeed.txt\"><p>line&#10;feed.txt</p></a>",
                                             "<a href=\"cr%0Dname.txt\"><p>cr&#13;name.txt</p></a>",
                                             "<a href=\"ls%E2%80%A8.txt\"><p>ls&#8232;.txt</p></a>",
                                             "<a href=\"caf%E9.txt\"><p>caf&#65533;.txt</p></a>",
                                             "<a href=\"%26%2326085%3B.txt\"><p>&amp;#26085;.txt</p></a>",
                                             "<a href=\"%80lead.txt\"><p>&#65533;lead.txt</p></a>"};
    for (const std::string& link : links) EXPECT_NE(run.out.find(link), std::string::npos) << link;
    const std::string shownFolder = OnWindows ? join(dir.path(), "d&#255;ir") : dir.path() + "/d&#65533;ir";
    EXPECT_NE(run.out.find("<title>\xD1\xef\xe8\xf1\xee\xea \xe4\xe8\xf0\xe5\xea\xf2\xee\xf0\xe8\xe8 " + shownFolder +
                           "</title>"),
              std::string::npos);
}

// Every road leaves the page and nothing else: no list file in the catalogue, nothing in the temporary
// folder; with --stdout not even the page.
TEST_F(OrvistaMapWorkingFiles, NothingButThePageIsLeft) {
    for (const char* road : {"files", "folders", "tree", "tree-files"}) {
        SCOPED_TRACE(road);
        fs::remove(pathOf(join(folder, "index_QZ5.htm")));
        const Outcome stdoutRun = runMapAs({{"--list", road, "--stdout", folder}, dir.path(), programPath(), tmp});
        EXPECT_EQ(stdoutRun.status, 0) << stdoutRun.err;
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a.txt", "sub"}));
        const Outcome run = runMapAs({{"--list", road, folder}, dir.path(), programPath(), tmp});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a.txt", "index_QZ5.htm", "sub"}));
        EXPECT_EQ(readBytes(join(folder, "index_QZ5.htm")), stdoutRun.out);
        EXPECT_EQ(namesIn(tmp), std::vector<std::string>{});
    }
}

// A link named like the page is replaced by the page, its target untouched.
TEST_F(OrvistaMapWorkingFiles, ThePageNeverGoesThroughALink) {
    const std::string outside = join(dir.path(), "outside.txt");
    touch(outside);
    std::error_code linkError;
    fs::create_symlink(pathOf(outside), pathOf(join(folder, "index_QZ5.htm")), linkError);
    if (OnWindows && linkError)
        GTEST_SKIP() << "Windows: no symbolic link can be made here (it takes a privilege, and Wine makes none): "
                     << linkError.message();
    ASSERT_FALSE(linkError) << linkError.message();
    const Outcome linked = runMapAs({{folder}, dir.path(), programPath(), tmp});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(readBytes(outside), "x");
    EXPECT_FALSE(fs::is_symlink(pathOf(join(folder, "index_QZ5.htm"))));
    EXPECT_NE(readBytes(join(folder, "index_QZ5.htm")).find("a.txt"), std::string::npos);
}

// A folder or FIFO named like the page is a clear error at once.
TEST_F(OrvistaMapWorkingFiles, AFolderOrFifoNamedLikeThePageIsAnError) {
    // Windows refuses to open a folder as a file with ERROR_ACCESS_DENIED, and gives its own text for it.
    const std::string hint = " (-o FILE writes the page elsewhere)";
    const Outcome folderNamed = runMapAs({{"--name", "sub", folder}, dir.path(), programPath(), tmp}, 20);
    EXPECT_EQ(folderNamed.status, 1);
    EXPECT_EQ(folderNamed.err,
              "orvista-map: " + folder + "/sub: " + (OnWindows ? systemText(5) : "Is a directory") + hint + Eol);

    if (OnWindows) GTEST_SKIP() << "Windows: the file system has no FIFOs";
    ASSERT_EQ(makeFifo(join(folder, "fifo.htm")), 0);
    const Outcome fifo = runMapAs({{"--name", "fifo.htm", folder}, dir.path(), programPath(), tmp}, 20);
    EXPECT_EQ(fifo.status, 1);
    EXPECT_EQ(fifo.err, "orvista-map: " + folder + "/fifo.htm: Not a regular file" + hint + "\n");
}

// Two runs at once on two trees give the pages each gives alone.
TEST_F(OrvistaMapWorkingFiles, TwoRunsAtOnceGiveThePagesOfRunsAlone) {
    const std::string one = join(dir.path(), "one"), two = join(dir.path(), "two");
    makeTree(one, "first", 300);
    makeTree(two, "second", 300);
    std::string alone[2];
    for (int i = 0; i < 2; ++i) {
        const Outcome run =
            runMapAs({{"--list", "tree-files", "--stdout", i == 0 ? one : two}, dir.path(), programPath(), tmp});
        ASSERT_EQ(run.status, 0) << run.err;
        alone[i] = run.out;
    }
    ASSERT_EQ(alone[0].find("second"), std::string::npos);
    for (int round = 0; round < 3; ++round) {
        orvtest::TempFolder captureOne, captureTwo;
        orvtest::RunningProcess a(launchOf({{"--list", "tree-files", "--stdout", one}, dir.path(), programPath(), tmp}),
                                  captureOne.path());
        orvtest::RunningProcess b(launchOf({{"--list", "tree-files", "--stdout", two}, dir.path(), programPath(), tmp}),
                                  captureTwo.path());
        const Outcome first = a.finish(), second = b.finish();
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_TRUE(first.out == alone[0]) << "round " << round << ": the first tree's page differs from its run alone";
        EXPECT_TRUE(second.out == alone[1])
            << "round " << round << ": the second tree's page differs from its run alone";
    }
}

// A run stopped by a signal removes its working files on the way out.
TEST_F(OrvistaMapWorkingFiles, AStoppedRunLeavesNothingBehind) {
    if (OnWindows)
        GTEST_SKIP() << "Windows: no signals; a stop comes as a console control event, which a test cannot send to "
                        "a program without a console of its own";
    makeTree(join(folder, "big"), "f", 1000);
    orvtest::TempFolder capture;
    orvtest::RunningProcess run(launchOf({{"--list", "tree-files", folder}, dir.path(), programPath(), tmp}),
                                capture.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    run.signal(SIGTERM);
    const Outcome outcome = run.finish();
    EXPECT_TRUE(outcome.status == 1000 + SIGTERM || outcome.status == 0) << outcome.status << outcome.err;
    EXPECT_EQ(namesIn(tmp), std::vector<std::string>{});
    for (const std::string& name : namesIn(folder))
        EXPECT_TRUE(name == "a.txt" || name == "sub" || name == "big" || name == "index_QZ5.htm") << name;
}

// An installed copy, in a folder its user cannot write and without a system folder beside it, makes every
// kind of map.
TEST_F(OrvistaMapWorkingFiles, AnInstalledCopyWorksForAUserWhoCannotWriteBesideIt) {
    // Windows has no second user to run it as, and a folder's read-only attribute refuses no new file in it:
    // there the copy runs as this user, and still writes nothing beside itself.
    const std::string installed = join(dir.path(), "usr/bin");
    const std::string program = join(installed, OnWindows ? "orvista-map.exe" : "orvista-map");
    makeFolders(installed);
    fs::copy_file(pathOf(programPath()), pathOf(program));
    setMode(program, fs::perms(0755));
    setMode(installed, fs::perms(0555));
    setMode(join(dir.path(), "usr"), fs::perms(0755));
    // The catalogue is the user's to write.
    setMode(folder, fs::perms(0777));
    setMode(join(folder, "sub"), fs::perms(0777));
    for (const char* road : {"files", "folders", "tree", "tree-files"}) {
        SCOPED_TRACE(road);
        fs::remove(pathOf(join(folder, "index_QZ5.htm")));
        const Outcome toStdout = runMapAs({{"--list", road, "--stdout", folder}, folder, program, "", true});
        EXPECT_EQ(toStdout.status, 0) << toStdout.err;
        const Outcome run = runMapAs({{"--list", road, folder}, folder, program, "", true});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readBytes(join(folder, "index_QZ5.htm")), toStdout.out);
    }
    EXPECT_EQ(namesIn(installed), std::vector<std::string>{utf8Of(pathOf(program).filename())});
}

namespace {

// The page the command gives for `folder` on standard output: what every output must receive.
std::string pageOnStdout(const std::string& folder, const std::string& cwd) {
    const Outcome run = runMap({"-q", "--stdout", folder}, cwd);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

#ifndef _WIN32
// Runs a bash script with the command as $1 (P), the catalogued folder as $2 (F) and a folder of the
// script's own as $3 (D).
Outcome runScript(const std::string& script, const std::string& folder, const std::string& own,
                  const std::string& cwd, const std::string& tmpdir = "") {
    orvtest::ProcessLaunch launch;
    launch.program = "/bin/bash";
    launch.args = {"-c", "P=$1 F=$2 D=$3\n" + script, "bash", programPath(), folder, own};
    launch.cwd = cwd;
    if (!tmpdir.empty()) launch.tmpdir = tmpdir;
    return orvtest::runProcess(launch, 60);
}

bool isSymlink(const std::string& path) { return fs::is_symlink(pathOf(path)); }
#endif

}  // namespace

// -o FILE is written as a shell's ">" writes it: a FIFO, a device or a descriptor straight through, a link
// followed to the file it leads to, which is replaced there; nothing is renamed where the user did not point.
TEST_F(OrvistaMapWorkingFiles, AnOutputTheUserNamesIsWrittenAsARedirectionWritesIt) {
    const std::string page = pageOnStdout(folder, dir.path());
#ifdef _WIN32
    // A device's name, in any folder: written through, no file of that name made.
    const Outcome run = runMapAs({{"-q", "-o", "NUL", folder}, dir.path(), programPath(), tmp});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"catalogue", "tmp"}));
    GTEST_SKIP() << "Windows: no FIFO, /dev/fd or /dev/stdout, and no symbolic link can be made here (it takes a "
                    "privilege, and Wine makes none)";
#else
    struct Case {
        const char* what;
        std::string script;
        std::string got;  // the file, below the case's folder, that must hold the page ("" none)
        std::string before;  // what that file held before the page, kept when written through
        std::vector<std::string> names;  // what the case's folder holds afterwards
        std::vector<std::string> links;  // names below it that must still be symbolic links
        int pages = 1;  // how many pages `got` holds after `before`
        // The way from the folder the page lands in to FOLDER, before each link; none for a page that goes
        // through a device, pipe or descriptor, whose links lead from FOLDER as on standard output.
        std::string linksFrom = "";
    };
    const std::vector<Case> cases = {
        {"a FIFO with a reader", R"(mkfifo "$D/fifo"; cat "$D/fifo" > "$D/got" & "$P" -q -o "$D/fifo" "$F"; s=$?
            [ $s -eq 0 ] || : > "$D/fifo"; wait; exit $s)",
         "got", "", {"fifo", "got"}, {}},
        {"a process substitution", R"("$P" -q -o >(cat > "$D/got") "$F"; s=$?; wait $!; exit $s)", "got", "", {"got"}, {}},
        {"/dev/fd/3 open for appending", R"(echo head > "$D/got"; "$P" -q -o /dev/fd/3 "$F" 3>>"$D/got")", "got",
         "head\n", {"got"}, {}},
        {"a link to this process's standard output, in a folder of links like /dev",
         R"(mkdir "$D/dev"; ln -s /proc/self/fd/1 "$D/dev/stdout"; ln -s /proc/self/fd "$D/dev/fd"
            "$P" -q -o "$D/dev/stdout" "$F" | cat > "$D/got" || exit 1
            "$P" -q -o "$D/dev/fd/1" "$F" >> "$D/got")",
         "got", "", {"dev", "got"}, {"dev/stdout", "dev/fd"}, 2},
        {"a link to a file in another folder",
         R"(mkdir "$D/there"; echo old > "$D/there/page.htm"; ln -s there/page.htm "$D/link.htm"
            "$P" -q -o "$D/link.htm" "$F")",
         "there/page.htm", "", {"link.htm", "there"}, {"link.htm"}, 1, "../../catalogue/"},
        {"a chain of links to a file not made yet",
         R"(mkdir "$D/a" "$D/there"; ln -s ../there/new.htm "$D/a/one.htm"; ln -s a/one.htm "$D/two.htm"
            "$P" -q -o "$D/two.htm" "$F")",
         "there/new.htm", "", {"a", "there", "two.htm"}, {"two.htm", "a/one.htm"}, 1, "../../catalogue/"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string own = join(dir.path(), "case" + std::to_string(i));
        makeFolders(own);
        const Outcome run = runScript(c.script, folder, own, dir.path(), tmp);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        std::string expected = c.before;
        PageShape shape;
        shape.title = "Список директории " + folder;
        const std::string rebased = expectedPage(shape, {{"a.txt", c.linksFrom + "a.txt", "a.txt"}});
        if (c.linksFrom.empty()) {
            EXPECT_EQ(rebased, page);
        }
        for (int p = 0; p < c.pages; ++p) expected += rebased;
        if (!c.got.empty()) {
            EXPECT_TRUE(readBytes(join(own, c.got)) == expected) << c.got;
        }
        EXPECT_EQ(namesIn(own), c.names);
        for (const std::string& link : c.links) EXPECT_TRUE(isSymlink(join(own, link))) << link;
        if (c.got == "there/page.htm" || c.got == "there/new.htm") {
            EXPECT_EQ(namesIn(join(own, "there")), std::vector<std::string>{c.got.substr(6)});
        }
        EXPECT_EQ(namesIn(tmp), std::vector<std::string>{});
    }

    // The system's own /dev/stdout, into a pipe, and /dev/null. Root may replace anything in /dev: as root
    // the runs go into a mount namespace of their own with a /dev of their own, so that a run that replaced
    // either could never harm the system's.
    const Outcome deviceRun = runScript(R"SH(
        runs() {
            "$P" -q -o /dev/stdout "$F" | cat > "$D/got" || exit 1
            "$P" -q -o /dev/null "$F" || exit 1
            [ -L /dev/stdout ] || { echo "/dev/stdout is no link now" >&2; exit 1; }
            [ -c /dev/null ] || { echo "/dev/null is no device now" >&2; exit 1; }
        }
        if [ "$(id -u)" -ne 0 ]; then runs; exit; fi
        unshare -m true 2>/dev/null || exit 77
        export P F D
        exec unshare -m bash -c "$(declare -f runs)"'
            mount -t tmpfs orvista-test /dev || exit 77
            mknod -m 666 /dev/null c 1 3 || exit 77
            ln -s /proc/self/fd/1 /dev/stdout
            runs'
        )SH",
                                        folder, dir.path(), dir.path(), tmp);
    if (deviceRun.status == 77)
        GTEST_SKIP() << "running as root, and no mount namespace with a /dev of its own can be made here to try "
                        "the system's /dev/stdout and /dev/null in";
    EXPECT_EQ(deviceRun.status, 0) << deviceRun.err;
    EXPECT_TRUE(readBytes(join(dir.path(), "got")) == page);
#endif
}

// A folder named by -o is refused, as a shell refuses it.
TEST_F(OrvistaMapWorkingFiles, AFolderNamedByTheOutputIsAnError) {
    const std::string sub = join(folder, "sub");
    const Outcome run = runMapAs({{"-q", "-o", sub, folder}, dir.path(), programPath(), tmp});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orvista-map: " + sub + ": " + (OnWindows ? systemText(5) : "Is a directory") + Eol);
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a.txt", "sub"}));
}

// The page saved under the program's own name into the catalogued folder keeps the stricter rule: whoever
// controls that folder chose what stands under that name, so a link there is replaced, never written through,
// whatever it points at.
TEST_F(OrvistaMapWorkingFiles, ThePageUnderItsOwnNameReplacesALinkToADeviceOrADescriptor) {
    if (OnWindows)
        GTEST_SKIP() << "Windows: no symbolic link can be made here (it takes a privilege, and Wine makes none)";
    for (const char* target : {"/proc/self/fd/1", "/dev/null"}) {
        SCOPED_TRACE(target);
        const std::string named = join(folder, "index_QZ5.htm");
        fs::remove(pathOf(named));
        fs::create_symlink(target, pathOf(named));
        // The page lists the name too.
        const std::string page = pageOnStdout(folder, dir.path());
        const Outcome run = runMapAs({{"-q", folder}, dir.path(), programPath(), tmp});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::is_symlink(pathOf(named)));
        EXPECT_TRUE(readBytes(named) == page);
    }
}

// A page or an output file its user may not write is refused with the message the window shows for it,
// and stays as it was. Run as root, the command runs as "nobody", since root may write any file.
TEST_F(OrvistaMapWorkingFiles, AFileItsUserMayNotWriteIsRefusedAndKept) {
    setMode(folder, fs::perms(0777));
    // The page's own path as the command names it: "/" before the page's name on every system.
    const std::string named = folder + "/index_QZ5.htm", other = join(folder, "other.htm");
    const std::string program = join(dir.path(), OnWindows ? "orvista-map.exe" : "orvista-map");
    fs::copy_file(pathOf(programPath()), pathOf(program));
    setMode(program, fs::perms(0755));
    for (const std::string& file : {named, other}) {
        touch(file);
#ifdef _WIN32
        ::SetFileAttributesW(pathOf(file).wstring().c_str(), FILE_ATTRIBUTE_READONLY);
#else
        setMode(file, fs::perms(0444));
#endif
    }
    const std::string denied = OnWindows ? systemText(5) : "Permission denied";
    for (const auto& [args, file, hint] : std::vector<std::tuple<std::vector<std::string>, std::string, std::string>>{
             {{"-q", folder}, named, " (-o FILE writes the page elsewhere)"}, {{"-q", "-o", other, folder}, other, ""}}) {
        SCOPED_TRACE(file);
        const Outcome run = runMapAs({args, dir.path(), program, tmp, true});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "orvista-map: " + file + ": " + denied + hint + Eol);
        EXPECT_EQ(readBytes(file), "x");
    }
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a.txt", "index_QZ5.htm", "other.htm", "sub"}));
#ifdef _WIN32
    for (const std::string& file : {named, other})
        ::SetFileAttributesW(pathOf(file).wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
}

// A reader that stops reading (`| head`) ends the run as a broken pipe ends any command, silently, and the
// run's working folder goes first.
// A full disk says the system's reason after the page's path, as cp says it, on every way out: a device
// named by -o, standard output, and the page saved into a folder on a full file system.
TEST_F(OrvistaMapWorkingFiles, AFullDiskSaysTheSystemsReasonWithThePath) {
    if (OnWindows) GTEST_SKIP() << "Windows: no /dev/full, and no small volume can be mounted here to fill";
#ifndef _WIN32
    for (const char* format : {"map", "catalogue"}) {
        SCOPED_TRACE(format);
        Outcome run = runMap({"-q", "--format", format, "-o", "/dev/full", folder}, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "orvista-map: /dev/full: No space left on device\n");
        run = runScript(std::string("\"$P\" -q --format ") + format + " --stdout \"$F\" > /dev/full", folder,
                        dir.path(), dir.path(), tmp);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "orvista-map: -: No space left on device\n");
    }
    // A tmpfs filled to its end, in a mount namespace of the run's own.
    const Outcome full = runScript(R"SH(
        unshare -m true 2>/dev/null || exit 77
        mkdir "$D" && export P D || exit 1
        exec unshare -m bash -c '
            mount -t tmpfs -o size=64k orvista-test "$D" || exit 77
            mkdir "$D/full" && touch "$D/full/a.txt" && cat /dev/zero > "$D/fill" 2>/dev/null
            "$P" -q "$D/full"; echo "status $?"; ls -A "$D/full"'
        )SH",
                                   folder, join(dir.path(), "small"), dir.path(), tmp);
    if (full.status == 77) GTEST_SKIP() << "no mount namespace with a tmpfs of its own can be made here";
    EXPECT_EQ(full.out, "status 1\na.txt\n");
    EXPECT_EQ(full.err, "orvista-map: " + join(dir.path(), "small/full/index_QZ5.htm") +
                            ": No space left on device (-o FILE writes the page elsewhere)\n");
#endif
}

TEST_F(OrvistaMapWorkingFiles, ABrokenPipeLeavesNothingBehind) {
    if (OnWindows) GTEST_SKIP() << "Windows: no SIGPIPE; a write into a broken pipe is an error the run reports";
#ifndef _WIN32
    // A page far larger than a pipe holds.
    const std::string many = join(dir.path(), "many");
    makeFolders(many);
    // A link like /dev/stdout, in a folder of the test's own: a run that replaced it harms nothing.
    const std::string own = join(dir.path(), "own");
    makeFolders(join(own, "dev"));
    fs::create_symlink("/proc/self/fd/1", pathOf(join(own, "dev/stdout")));
    for (int i = 0; i < 3000; ++i) touch(join(many, "a file with a long name to fill the pipe " + std::to_string(i)));
    for (const char* output :
         {"--stdout", "-o \"$D/dev/stdout\"", "-o >(head -c 1 >/dev/null)", "--format catalogue --stdout"}) {
        SCOPED_TRACE(output);
        const Outcome run =
            runScript(std::string("\"$P\" -q -l tree-files ") + output + " \"$F\" | head -c 1 >/dev/null\n"
                      "echo \"${PIPESTATUS[0]}\"",
                      many, own, dir.path(), tmp);
        EXPECT_EQ(run.out, "141\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(namesIn(tmp), std::vector<std::string>{});
    }
#endif
}

// The catalogue is of the whole tree unless -l says otherwise, and is saved as the windows save it,
// "index_catalogue.htm", beside a map rather than over it.
TEST_F(OrvistaMapWorkingFiles, TheCatalogueTakesTheWholeTreeAndANameOfItsOwn) {
    touch(join(folder, "sub/deep.txt"));
    const std::string map = join(folder, "index_QZ5.htm");
    touch(map);
    Outcome run = runMapAs({{"--format", "catalogue", folder}, dir.path(), programPath(), tmp});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readBytes(map), "x");
    const std::string page = readBytes(join(folder, "index_catalogue.htm"));
    EXPECT_NE(page.find("deep.txt"), std::string::npos);
    run = runMapAs({{"--format", "catalogue", "-l", "files", "--stdout", folder}, dir.path(), programPath(), tmp});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("a.txt"), std::string::npos);
    EXPECT_EQ(run.out.find("deep.txt"), std::string::npos);
}

#ifndef _WIN32
// The page's place is made ready before the walk: a place it cannot be written in is said at once, and the
// walk, here one that would fail (the map) or mark a folder (the catalogue), never starts. As nobody, whom
// a mode-000 folder refuses.
TEST_F(OrvistaMapWorkingFiles, ThePagesPlaceIsCheckedBeforeTheWalk) {
    makeFolders(join(folder, "sub/closed"));
    setMode(join(folder, "sub/closed"), fs::perms(0));
    const std::string missing = join(dir.path(), "missing/page.htm");
    const std::string hint = " (-o FILE writes the page elsewhere)";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"-l", "tree", "-o", missing, folder}, missing + ": No such file or directory"},
        {{"-l", "tree-files", "-o", missing, folder}, missing + ": No such file or directory"},
        {{"--format", "catalogue", "-o", missing, folder}, missing + ": No such file or directory"},
        // The catalogued folder itself refuses the page: -o is the way out.
        {{"-l", "tree", folder}, folder + "/index_QZ5.htm: Permission denied" + hint},
        {{"--format", "catalogue", folder}, folder + "/index_catalogue.htm: Permission denied" + hint},
    };
    setMode(folder, fs::perms(0755));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const Outcome run = runMapAs({c.args, dir.path(), programPath(), tmp, true});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "orvista-map: " + c.err + "\n");
    }
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a.txt", "sub"}));
    setMode(join(folder, "sub/closed"), fs::perms(0755));
}

// On a terminal the progress counts with the right plural, and one line after it says where the page went;
// with -q, or off a terminal, nothing.
TEST_F(OrvistaMapWorkingFiles, OnATerminalTheLastLineSaysWhereThePageWent) {
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1) to give a terminal";
    const std::string elsewhere = join(dir.path(), "page.htm");
    // script(1) gives the command a terminal and copies what it writes into $D/typescript.
    const std::string onTerminal = R"SH(script -qec "$(printf '%q ' "$@")" "$D/typescript" >/dev/null; s=$?
        sed 's/\r$//' "$D/typescript" | tr '\r' '\n' | sed '/^Script \(started\|done\) on /d; /^$/d'
        rm -f "$D/typescript"; exit $s)SH";
    const auto terminalRun = [&](const std::vector<std::string>& args) {
        std::string command = "set -- \"$P\"";
        for (const std::string& a : args) command += " '" + a + "'";
        return runScript(command + "\n" + onTerminal, folder, dir.path(), dir.path(), tmp);
    };
    Outcome run = terminalRun({"--format", "catalogue", folder});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("cataloguing 2 folders, 1 file\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(run.out.rfind("orvista-map: ", run.out.size() - 2)),
              "orvista-map: saved " + folder + "/index_catalogue.htm\n");
    run = terminalRun({"-l", "tree-files", "-o", elsewhere, folder});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.substr(run.out.rfind("orvista-map: ", run.out.size() - 2)),
              "orvista-map: saved " + elsewhere + "\n");
    run = terminalRun({"-q", "--format", "catalogue", folder});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    run = terminalRun({"--format", "catalogue", "--stdout", folder});
    EXPECT_EQ(run.out.find("saved"), std::string::npos);
}
#endif
