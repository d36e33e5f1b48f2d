#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/Cp1251.h"
#include "support/FileText.h"
#include "support/TempFolder.h"
#include "support/Url.h"

namespace fs = std::filesystem;
using orvtest::percentDecode;

namespace {

struct Outcome {
    int status = -1;
    std::string out, err;
};

// The built orvista-map, or the one ORVISTA_MAP names.
std::string programPath() {
    const char* path = std::getenv("ORVISTA_MAP");
    return path && *path ? path : ORVISTA_MAP_PATH;
}

// Runs orvista-map with `args` in `cwd`, standard output and error caught in files. With `cwdGone` the
// command starts in a current directory removed just before it starts.
Outcome runMap(const std::vector<std::string>& args, const std::string& cwd, bool cwdGone = false) {
    orvtest::TempFolder capture;
    const std::string out = capture.path() + "/out", err = capture.path() + "/err";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        if (cwdGone && rmdir(cwd.c_str()) != 0) _exit(126);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0) _exit(126);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        const std::string program = programPath();
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    Outcome run;
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = orvtest::readFile(out);
    run.err = orvtest::readFile(err);
    return run;
}

void touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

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
const std::vector<Entry> FixtureFolders = {
    {"Sub", "Sub", "Sub"},
    {"Папка & <co>", "%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0%20%26%20%3Cco%3E", "Папка &amp; &lt;co&gt;"},
};

// A folder with hostile file names, two subfolders and hidden entries the lists leave out.
std::vector<Entry> makeFixture(const std::string& folder) {
    for (const Entry& e : FixtureFiles) touch(folder + "/" + e.name);
    touch(folder + "/.hidden");
    fs::create_directory(folder + "/.git");
    for (const Entry& e : FixtureFolders) fs::create_directory(folder + "/" + e.name);
    return FixtureFiles;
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
        ASSERT_TRUE(fs::is_regular_file(programPath())) << programPath();
        folder = dir.path() + "/catalogue";
        fs::create_directory(folder);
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
    const std::string page = orvtest::readFile(folder + "/index_QZ5.htm");
    EXPECT_EQ(page, expectedPage(shape, files));

    // Each link leads to its file.
    const auto targets = linkTargets(page);
    ASSERT_EQ(targets.size(), files.size());
    for (const std::string& target : targets) EXPECT_TRUE(fs::is_regular_file(folder + "/" + target)) << target;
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
    EXPECT_FALSE(fs::exists(folder + "/index_QZ5.htm"));
}

// The roads start from FOLDER, not from the directory the command was started in, which may be gone.
TEST_F(OrvistaMap, EveryRoadRunsFromAStartingDirectoryThatIsGone) {
    for (const char* road : {"files", "folders", "tree", "tree-files"}) {
        SCOPED_TRACE(road);
        const std::string gone = dir.path() + "/gone";
        fs::create_directory(gone);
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
    const std::string page = orvtest::readFile(folder + "/folders.htm");
    EXPECT_EQ(page, expectedPage(shape, FixtureFolders));
    for (const std::string& target : linkTargets(page)) EXPECT_TRUE(fs::is_directory(folder + "/" + target)) << target;
    EXPECT_FALSE(fs::exists(folder + "/index_QZ5.htm"));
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
    EXPECT_EQ(orvtest::readFile(folder + "/map.htm"), expectedPage(shape, files));
    EXPECT_FALSE(fs::exists(folder + "/index_QZ5.htm"));
}

TEST_F(OrvistaMap, ParameterisedDefaultsOfTheFolders) {
    // Any one parameter makes the map parameterised; the others keep the window's defaults.
    const Outcome run = runMap({"--list", "folders", "--font-size", "7", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    PageShape shape;
    shape.parameterised = true;
    shape.title = "Список директории " + folder;
    shape.body = "<body bgcolor=\"\" text=\"\" link=\"#0000FF\" vlink=\"#FF00FF\">";
    EXPECT_EQ(orvtest::readFile(folder + "/index_QZ5.htm"), expectedPage(shape, FixtureFolders));
}

// A failed operation: one line, the folder or file it concerns, then the message box's text.
TEST_F(OrvistaMap, FailuresExitOneWithThePathAndTheMessageBoxText) {
    Outcome run = runMap({"--name", "missing/x.htm", folder}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orvista-map: " + folder + "/missing/x.htm: Cannot create file \"" + folder +
                           "/missing/x.htm\". No such file or directory.\n");

    run = runMap({"-o", "missing/page.htm", "catalogue"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orvista-map: " + dir.path() + "/missing/page.htm: Cannot create file \"" + dir.path() +
                           "/missing/page.htm\". No such file or directory.\n");

    run = runMap({dir.path() + "/nowhere"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orvista-map: " + dir.path() + "/nowhere: File not found.\n");

    // A line break in the name cannot split the line.
    run = runMap({dir.path() + "/no\nwhere"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "orvista-map: " + dir.path() + "/no?where: File not found.\n");
    EXPECT_FALSE(fs::exists(folder + "/index_QZ5.htm"));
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
        {{"--font-size", "abc", folder}, "orvista-map: 'abc' is not a valid integer value."},
        {{"--font-size=", folder}, "orvista-map: '' is not a valid integer value."},
        {{}, "orvista-map: no FOLDER given"},
        {{folder, folder}, "orvista-map: more than one FOLDER given: '" + folder + "'"},
        {{folder, "--name"}, "orvista-map: option '--name' needs a value"},
        {{folder, "-o"}, "orvista-map: option '--output' needs a value"},
        {{"--quiet=yes", folder}, "orvista-map: option '--quiet' takes no value"},
    };
    for (const auto& [args, line] : cases) {
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        SCOPED_TRACE(joined);
        const Outcome run = runMap(args, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, line + "\nTry 'orvista-map --help'.\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_FALSE(fs::exists(folder + "/index_QZ5.htm"));
}

TEST_F(OrvistaMap, HelpAndVersion) {
    for (const char* option : {"--help", "-h"}) {
        const Outcome help = runMap({option}, dir.path());
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("Usage: orvista-map [OPTIONS] FOLDER\n", 0), 0u);
        for (const char* listed : {"-h, --help", "-V, --version", "-l, --list", "-m, --mask", "-o, --output FILE",
                                   "-q, --quiet", "--stdout", "relative\n"})
            EXPECT_NE(help.out.find(listed), std::string::npos) << listed;
    }
    for (const char* option : {"--version", "-V"}) {
        const Outcome version = runMap({option}, dir.path());
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "orvista-map 2.11\n");
        EXPECT_EQ(version.err, "");
    }
}

// -o FILE writes the page there, its links still relative to FOLDER; "-" is standard output, as --stdout.
TEST_F(OrvistaMap, OutputToAFileOrToStandardOutput) {
    PageShape shape;
    shape.title = "Список директории " + folder;
    const std::string page = expectedPage(shape, files);

    Outcome run = runMap({"-o", "elsewhere.htm", "catalogue"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(orvtest::readFile(dir.path() + "/elsewhere.htm"), page);
    EXPECT_FALSE(fs::exists(folder + "/index_QZ5.htm"));

    run = runMap({"--output=" + dir.path() + "/again.htm", "--name", "ignored.htm", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(orvtest::readFile(dir.path() + "/again.htm"), page);
    EXPECT_FALSE(fs::exists(folder + "/ignored.htm"));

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
    EXPECT_FALSE(fs::exists(folder + "/index_QZ5.htm"));
    EXPECT_FALSE(fs::exists(dir.path() + "/-"));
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
    const std::string dashed = dir.path() + "/-q";
    fs::create_directory(dashed);
    touch(dashed + "/one.txt");
    const Outcome run = runMap({"--", "-q"}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(dashed + "/index_QZ5.htm"));
}

namespace {

// A small tree: the walk visits folders in pre-order, each folder's files right after its own line.
class OrvistaMapTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(programPath())) << programPath();
        folder = dir.path() + "/tree";
        for (const char* sub : {"a/b/c", "a/d", "Папка & co", ".hidden"}) fs::create_directories(folder + "/" + sub);
        for (const char* file : {"x.txt", "a/y.jpg", "a/b/z.txt", "Папка & co/ф #1.txt", ".hidden/h.txt", ".h"})
            touch(folder + "/" + file);
    }
    orvtest::TempFolder dir;
    std::string folder;
};

}  // namespace

TEST_F(OrvistaMapTree, FolderStructure) {
    const Outcome run = runMap({"--list", "tree", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // standard error is no terminal: no progress
    PageShape shape;
    shape.title = "Список директории " + folder;
    const std::vector<Entry> entries = {
        {"", "", ""},          {"a", "a", "a"},
        {"a/b", "a/b", "a/b"}, {"a/b/c", "a/b/c", "a/b/c"},
        {"a/d", "a/d", "a/d"}, {"Папка & co", "%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0%20%26%20co", "Папка &amp; co"},
    };
    EXPECT_EQ(orvtest::readFile(folder + "/index_QZ5.htm"), expectedPage(shape, entries));
}

TEST_F(OrvistaMapTree, FullStructureUnderAMask) {
    const Outcome run = runMap({"--list", "tree-files", "--mask", "*.txt", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    PageShape shape;
    shape.title = "Список директории " + folder;
    const std::vector<Entry> entries = {
        {"", "", ""},
        {"x.txt", "x.txt", "x.txt"},
        {"a", "a", "a"},
        {"a/b", "a/b", "a/b"},
        {"a/b/z.txt", "a/b/z.txt", "a/b/z.txt"},
        {"a/b/c", "a/b/c", "a/b/c"},
        {"a/d", "a/d", "a/d"},
        {"Папка & co", "%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0%20%26%20co", "Папка &amp; co"},
        {"Папка & co/ф #1.txt", "%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0%20%26%20co/%D1%84%20%231.txt",
         "Папка &amp; co/ф #1.txt"},
    };
    const std::string page = orvtest::readFile(folder + "/index_QZ5.htm");
    EXPECT_EQ(page, expectedPage(shape, entries));
    for (const std::string& target : linkTargets(page)) EXPECT_TRUE(fs::exists(folder + "/" + target)) << target;
}

// The folder tree leaves hidden folders out, so it cannot select one: the tree roads refuse such a FOLDER
// rather than walk the nearest folder it shows and save the page there.
TEST_F(OrvistaMapTree, AHiddenFolderIsRefusedNotSwappedForItsParent) {
    fs::create_directories(folder + "/.hidden/deeper");
    for (const std::string sub : {"/.hidden", "/.hidden/deeper"}) {
        for (const char* road : {"tree", "tree-files"}) {
            SCOPED_TRACE(std::string(road) + " " + sub);
            const Outcome run = runMap({"--list", road, folder + sub}, dir.path());
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "orvista-map: " + folder + sub + ": The folder tree cannot select \"" + folder + sub +
                                   "\": it leaves out folders whose names begin with a dot.\n");
            EXPECT_FALSE(fs::exists(folder + "/index_QZ5.htm"));
            EXPECT_FALSE(fs::exists(folder + sub + "/index_QZ5.htm"));
        }
    }
}

namespace {

// A folder "d\xFFir" whose entries no plain line can carry: line breaks of every kind, bytes that are no
// UTF-8, a name that looks like a reference, and a subfolder whose first byte is a UTF-8 continuation byte.
class OrvistaMapNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(programPath())) << programPath();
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
                names.insert(fs::relative(e.path(), folder).string());
        };
        if (recursive)
            for (const auto& e : fs::recursive_directory_iterator(folder)) take(e);
        else
            for (const auto& e : fs::directory_iterator(folder)) take(e);
        return names;
    }

    orvtest::TempFolder dir;
    std::string folder;
};

}  // namespace

namespace {

// A run started in the background: standard output and error go to files beside the run's own folder.
struct Background {
    pid_t pid = -1;
    std::string out, err;
};

struct Launch {
    std::vector<std::string> args;
    std::string cwd;
    std::string program = programPath();
    std::string tmpdir;  // TMPDIR for the run; unset when empty
    bool asNobody = false;
};

Background startMap(const Launch& launch, const std::string& captureFolder) {
    Background run;
    run.out = captureFolder + "/out";
    run.err = captureFolder + "/err";
    run.pid = fork();
    if (run.pid == 0) {
        if (launch.asNobody && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        if (launch.tmpdir.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", launch.tmpdir.c_str(), 1);
        if (chdir(launch.cwd.c_str()) != 0) _exit(126);
        const int o = open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int e = open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (o < 0 || e < 0) _exit(126);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(launch.program.c_str()));
        for (const std::string& arg : launch.args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(launch.program.c_str(), argv.data());
        _exit(127);
    }
    return run;
}

// Waits for a background run; one still running after `seconds` is killed and reported as -2 (a hang).
Outcome finishMap(const Background& run, int seconds = 60) {
    Outcome outcome;
    int status = 0;
    for (int waited = 0;; ++waited) {
        if (waitpid(run.pid, &status, WNOHANG) == run.pid) break;
        if (waited >= seconds * 20) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            outcome.status = -2;
            outcome.err = orvtest::readFile(run.err);
            return outcome;
        }
        usleep(50000);
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : (WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : -1);
    outcome.out = orvtest::readFile(run.out);
    outcome.err = orvtest::readFile(run.err);
    return outcome;
}

Outcome runMapAs(const Launch& launch, int seconds = 60) {
    orvtest::TempFolder capture;
    chmod(capture.path().c_str(), 0777);
    return finishMap(startMap(launch, capture.path()), seconds);
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// `folders` folders under `root`, each holding three files whose names start with `tag`.
void makeTree(const std::string& root, const std::string& tag, int folders) {
    for (int i = 0; i < folders; ++i) {
        const std::string folder = root + "/d" + std::to_string(i / 10) + "/e" + std::to_string(i % 10);
        fs::create_directories(folder);
        for (int f = 0; f < 3; ++f) touch(folder + "/" + tag + std::to_string(f) + ".txt");
    }
}

class OrvistaMapWorkingFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_regular_file(programPath())) << programPath();
        // Everyone may pass through, for the runs as another user.
        chmod(dir.path().c_str(), 0755);
        tmp = dir.path() + "/tmp";
        fs::create_directory(tmp);
        chmod(tmp.c_str(), 01777);
        folder = dir.path() + "/catalogue";
        fs::create_directory(folder);
        touch(folder + "/a.txt");
        fs::create_directory(folder + "/sub");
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
        // Saved into the folder itself, whose name is no UTF-8.
        const Outcome run = runMap({"--list", r.road, folder}, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string page = orvtest::readFile(folder + "/index_QZ5.htm");
        fs::remove(folder + "/index_QZ5.htm");
        fs::remove(folder + "/filetree.txt");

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
        for (const std::string& target : targets) EXPECT_TRUE(fs::exists(folder + "/" + target)) << target;
    }
}

// What the page shows of such names: breaks as references, a stray byte as U+FFFD, a literal reference as
// the text it is.
TEST_F(OrvistaMapNames, ThePageShowsTheNamesAsText) {
    const Outcome run = runMap({"--list", "files", "--stdout", folder}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string link :
         {"<a href=\"line%0Afeed.txt\"><p>line&#10;feed.txt</p></a>",
          "<a href=\"cr%0Dname.txt\"><p>cr&#13;name.txt</p></a>",
          "<a href=\"ls%E2%80%A8.txt\"><p>ls&#8232;.txt</p></a>", "<a href=\"caf%E9.txt\"><p>caf&#65533;.txt</p></a>",
          "<a href=\"%26%2326085%3B.txt\"><p>&amp;#26085;.txt</p></a>",
          "<a href=\"%80lead.txt\"><p>&#65533;lead.txt</p></a>"})
        EXPECT_NE(run.out.find(link), std::string::npos) << link;
    EXPECT_NE(run.out.find("<title>\xD1\xef\xe8\xf1\xee\xea \xe4\xe8\xf0\xe5\xea\xf2\xee\xf0\xe8\xe8 " + dir.path() +
                           "/d&#65533;ir</title>"),
              std::string::npos);
}

// Every road leaves the page and nothing else: no list file in the catalogue, nothing in the temporary
// folder; with --stdout not even the page.
TEST_F(OrvistaMapWorkingFiles, NothingButThePageIsLeft) {
    for (const char* road : {"files", "folders", "tree", "tree-files"}) {
        SCOPED_TRACE(road);
        fs::remove(folder + "/index_QZ5.htm");
        const Outcome stdoutRun = runMapAs({{"--list", road, "--stdout", folder}, dir.path(), programPath(), tmp});
        EXPECT_EQ(stdoutRun.status, 0) << stdoutRun.err;
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a.txt", "sub"}));
        const Outcome run = runMapAs({{"--list", road, folder}, dir.path(), programPath(), tmp});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a.txt", "index_QZ5.htm", "sub"}));
        EXPECT_EQ(orvtest::readFile(folder + "/index_QZ5.htm"), stdoutRun.out);
        EXPECT_EQ(namesIn(tmp), std::vector<std::string>{});
    }
}

// A link named like the page is replaced by the page, its target untouched; a FIFO or folder of that name
// is a clear error at once.
TEST_F(OrvistaMapWorkingFiles, ThePageNeverGoesThroughALinkOrIntoAFifo) {
    const std::string outside = dir.path() + "/outside.txt";
    touch(outside);
    fs::create_symlink(outside, folder + "/index_QZ5.htm");
    const Outcome linked = runMapAs({{folder}, dir.path(), programPath(), tmp});
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(orvtest::readFile(outside), "x");
    EXPECT_FALSE(fs::is_symlink(folder + "/index_QZ5.htm"));
    EXPECT_NE(orvtest::readFile(folder + "/index_QZ5.htm").find("a.txt"), std::string::npos);

    ASSERT_EQ(mkfifo((folder + "/fifo.htm").c_str(), 0644), 0);
    const Outcome fifo = runMapAs({{"--name", "fifo.htm", folder}, dir.path(), programPath(), tmp}, 20);
    EXPECT_EQ(fifo.status, 1);
    EXPECT_EQ(fifo.err, "orvista-map: " + folder + "/fifo.htm: Cannot create file \"" + folder +
                            "/fifo.htm\". Not a regular file.\n");
    const Outcome folderNamed = runMapAs({{"--name", "sub", folder}, dir.path(), programPath(), tmp}, 20);
    EXPECT_EQ(folderNamed.status, 1);
    EXPECT_EQ(folderNamed.err,
              "orvista-map: " + folder + "/sub: Cannot create file \"" + folder + "/sub\". Is a directory.\n");
}

// Two runs at once on two trees give the pages each gives alone.
TEST_F(OrvistaMapWorkingFiles, TwoRunsAtOnceGiveThePagesOfRunsAlone) {
    const std::string one = dir.path() + "/one", two = dir.path() + "/two";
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
        const Background a =
            startMap({{"--list", "tree-files", "--stdout", one}, dir.path(), programPath(), tmp}, captureOne.path());
        const Background b =
            startMap({{"--list", "tree-files", "--stdout", two}, dir.path(), programPath(), tmp}, captureTwo.path());
        const Outcome first = finishMap(a), second = finishMap(b);
        EXPECT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_TRUE(first.out == alone[0]) << "round " << round << ": the first tree's page differs from its run alone";
        EXPECT_TRUE(second.out == alone[1])
            << "round " << round << ": the second tree's page differs from its run alone";
    }
}

// A run stopped by a signal removes its working files on the way out.
TEST_F(OrvistaMapWorkingFiles, AStoppedRunLeavesNothingBehind) {
    makeTree(folder + "/big", "f", 1000);
    orvtest::TempFolder capture;
    const Background run = startMap({{"--list", "tree-files", folder}, dir.path(), programPath(), tmp}, capture.path());
    usleep(150000);
    kill(run.pid, SIGTERM);
    const Outcome outcome = finishMap(run);
    EXPECT_TRUE(outcome.status == 1000 + SIGTERM || outcome.status == 0) << outcome.status << outcome.err;
    EXPECT_EQ(namesIn(tmp), std::vector<std::string>{});
    for (const std::string& name : namesIn(folder))
        EXPECT_TRUE(name == "a.txt" || name == "sub" || name == "big" || name == "index_QZ5.htm") << name;
}

// An installed copy, in a folder its user cannot write and without a system folder beside it, makes every
// kind of map.
TEST_F(OrvistaMapWorkingFiles, AnInstalledCopyWorksForAUserWhoCannotWriteBesideIt) {
    const std::string installed = dir.path() + "/usr/bin";
    fs::create_directories(installed);
    fs::copy_file(programPath(), installed + "/orvista-map");
    chmod((installed + "/orvista-map").c_str(), 0755);
    chmod(installed.c_str(), 0555);
    chmod((dir.path() + "/usr").c_str(), 0755);
    // The catalogue is the user's to write.
    chmod(folder.c_str(), 0777);
    chmod((folder + "/sub").c_str(), 0777);
    for (const char* road : {"files", "folders", "tree", "tree-files"}) {
        SCOPED_TRACE(road);
        fs::remove(folder + "/index_QZ5.htm");
        const Outcome toStdout =
            runMapAs({{"--list", road, "--stdout", folder}, folder, installed + "/orvista-map", "", true});
        EXPECT_EQ(toStdout.status, 0) << toStdout.err;
        const Outcome run = runMapAs({{"--list", road, folder}, folder, installed + "/orvista-map", "", true});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(orvtest::readFile(folder + "/index_QZ5.htm"), toStdout.out);
    }
    EXPECT_EQ(namesIn(installed), std::vector<std::string>{"orvista-map"});
}
