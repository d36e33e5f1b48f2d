#include "fsbrowse/Names.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/FolderReadAhead.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Masks.h"
#include "fsbrowse/Place.h"
#include "fsbrowse/Volumes.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <random>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "folder_fixture.h"

namespace orv::fsbrowse::test {

using Names = std::vector<std::string>;

TEST(NameOrder, TreeExampleAndCaseRules) {
    Names names{"windows", "_old", "2005", "архив"};
    sortNames(names);
    EXPECT_EQ(names, (Names{"2005", "_old", "windows", "архив"}));

    struct Case {
        const char* less;
        const char* more;
    };
    const Case cases[] = {
        {"a", "B"},          // lowercased before comparing
        {"_", "Z"},          // "_" (0x5F) before "z" (0x7A), though "Z" (0x5A) is before "_" by byte
        {"A", "a"},          // equal keys: the name's own bytes decide
        {"яблоко", "Ящик"},  // Cyrillic lowercased within Windows-1251
        {"Ёж", "еж"},        // ё is 0xB8 in Windows-1251, before а..я
        {"я", "ä"},          // ä has no Windows-1251 byte: after every byte
        {"ä", "日"},         // two such characters: by code point
        {"Ä", "ä"},          // not lowercased, so Ä (U+00C4) stands before ä (U+00E4)
        {"ab", "abc"},
        {"Я", "яа"},     // a key that is a prefix of the other's comes first, whatever the case
        {"日", "\xff"},  // a malformed byte stands for U+FFFD
        {"b\xff"
         "a",
         "b\xff"
         "b"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(nameLess(c.less, c.more)) << c.less << " < " << c.more;
        EXPECT_FALSE(nameLess(c.more, c.less)) << c.more << " !< " << c.less;
    }
    EXPECT_FALSE(nameLess("same", "same"));
}

// The order written out the long way: a whole key per name (each character lowercased by the system's rule
// where its lower case is in the code page too, then taken as its byte; any other 256 + its code point),
// the keys compared as sequences, ties broken by the bytes.
bool referenceLess(const std::string& a, const std::string& b) {
    const auto key = [](const std::string& name) {
        std::u32string k = utf8ToU32(name);
        for (char32_t& c : k) {
            unsigned char byte = 0;
            if (!cp1251Byte(c, &byte)) {
                c += 256;
                continue;
            }
            char32_t lower = c;
            orvtest::systemLowerCase(c, &lower);
            unsigned char lowerByte = 0;
            c = (lower != c && cp1251Byte(lower, &lowerByte)) ? lowerByte : byte;
        }
        return k;
    };
    const std::u32string ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a < b;
}

TEST(NameOrder, AgreesWithWholeKeysOnMixedNames) {
    const std::vector<std::string> pieces = {"a", "B", "z", "_", "0", ".",  " ", "Я",    "я",    "Ё",    "ё",
                                             "ж", "Ў", "ў", "ä", "Ä", "日", "😀", "\xFF", "\xD0", "\x80", "€"};
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int n = 0; n < 250; ++n) {
        std::string name;
        const int length = static_cast<int>(random() % 6);
        for (int k = 0; k < length; ++k) name += pieces[random() % pieces.size()];
        names.push_back(name);
        // A name that shares all of it, so that names parting in the middle of a character are compared.
        names.push_back(name + pieces[random() % pieces.size()]);
    }
    for (const std::string& a : names)
        for (const std::string& b : names) ASSERT_EQ(nameLess(a, b), referenceLess(a, b)) << a << " < " << b;
    // Sorting makes each name's key once and compares the keys: the same order.
    std::vector<std::string> sorted = names, expected = names;
    sortNames(sorted);
    std::stable_sort(expected.begin(), expected.end(), referenceLess);
    EXPECT_EQ(sorted, expected);
}

TEST(Masks, PatternsCaseAndSeparators) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    const Case cases[] = {
        {"a.jpg", "*.jpg;", true},
        {"a.jpg", ";*.jpg;;", true},
        {"a.jpeg", "*.jpg;", false},
        {"A.JPG", "*.jpg", true},
        {"a.htm", "*.*htm*", true},
        {"b.html", "*.*htm*", true},
        {"b.shtml", "*.*htm*", true},
        {"htm", "*.*htm*", false},
        {"README", "*.*", true},  // every name, also one without a dot
        {".profile", "*.*", true},
        {"a.txt", "", true},  // no pattern at all is "*.*"
        {"a.txt", ";", true},
        {"x.png", "*.jpg;*.png", true},
        {"x.gif", "*.jpg;*.png", false},
        {"я.txt", "?.txt", true},  // "?" is one character, not one byte
        {"ab.txt", "?.txt", false},
        {".txt", "?.txt", false},
        {"ФОТО.Jpg", "фото.*", true},
        {"Ёлка.txt", "ёЛКА.TXT", true},
        {"abc", "a*c", true},
        {"abcd", "a*c", false},
        {"aXbXc", "a*b*c", true},
        {"a", "a**", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!namesMatching({c.name}, c.mask).empty(), c.matches) << c.name << " ~ " << c.mask;
}

TEST(Drives, RootOfAPathAtComponentBoundaries) {
    struct Case {
        const char* path;
        const char* drive;
    };
    if (OnWindows) {
        // Every absolute path names its own drive, a letter or a network share, in its own letter case.
        const Case cases[] = {
            {"C:\\", "C:\\"},
            {"C:\\docs\\a", "C:\\"},
            {"d:", "d:\\"},
            {"\\\\server\\share\\a", "\\\\server\\share\\"},
        };
        for (const Case& c : cases) EXPECT_EQ(driveAmong({"C:\\"}, c.path), c.drive) << c.path;
    } else {
        const Names roots{"/", "/media/usb/", "/media/usb2/", "/mnt/"};
        const Case cases[] = {
            {"/", "/"},
            {"/home/me", "/"},
            {"/media/usb", "/media/usb/"},
            {"/media/usb/", "/media/usb/"},
            {"/media/usb/photos/2005", "/media/usb/"},
            {"/media/usbx", "/"},
            {"/media/usb2/a", "/media/usb2/"},
            {"/mnt", "/mnt/"},
        };
        for (const Case& c : cases) EXPECT_EQ(driveAmong(roots, c.path), c.drive) << c.path;
    }

    // Roots end with the separator; the system's first drive is among them (first, on POSIX).
    const Names live = volumeRoots();
    ASSERT_FALSE(live.empty());
    EXPECT_NE(std::find(live.begin(), live.end(), orvtest::systemRoot()), live.end());
    if (!OnWindows) {
        EXPECT_EQ(live.front(), "/");
    }
    for (const std::string& r : live) {
        EXPECT_EQ(r.back(), orvtest::separator()[0]) << r;
        EXPECT_EQ(std::count(live.begin(), live.end(), r), 1) << r;
    }
    EXPECT_EQ(driveOf(orvtest::systemRoot()), orvtest::systemRoot());
}

TEST(Paths, AbsoluteFolderAndRoots) {
    const std::string here = orvtest::currentFolder();
    struct Case {
        std::string path, absolute;
    };
    // "." and ".." by name, doubled and final separators dropped, a relative path against the current
    // directory; a root keeps its separator.
    const std::vector<Case> cases =
        OnWindows ? std::vector<Case>{
                          {"C:\\a\\b\\", "C:\\a\\b"},
                          {"c:/a/./b/../c", "C:\\a\\c"},
                          {"C:\\", "C:\\"},
                          {"C:\\a\\\\b", "C:\\a\\b"},
                          {"C:\\a\\b\\..", "C:\\a"},
                          {"C:\\a\\.b\\..c", "C:\\a\\.b\\..c"},
                          {"x\\y", here + (here.back() == '\\' ? "" : "\\") + "x\\y"},
                      }
                    : std::vector<Case>{
                          {"/a/b/", "/a/b"},
                          {"/a/./b/../c", "/a/c"},
                          {"/", "/"},
                          {"//a", "/a"},
                          {"/a//b", "/a/b"},
                          {"/a/b/..", "/a"},
                          {"/a/.b/..c", "/a/.b/..c"},
                          {"x/y", (here == "/" ? "" : here) + "/x/y"},
                      };
    for (const Case& c : cases) EXPECT_EQ(absoluteFolder(c.path), c.absolute) << c.path;
    if (OnWindows) {
        EXPECT_EQ(asRoot("c:"), "C:\\");
        EXPECT_EQ(asRoot("C:\\"), "C:\\");
    } else {
        EXPECT_EQ(asRoot("/media/usb"), "/media/usb/");
        EXPECT_EQ(asRoot("/"), "/");
    }
}

using Reading = TempFolderTest;

TEST_F(Reading, SubfoldersLeaveOutHiddenAndFollowLinks) {
    mkdirs("windows");
    mkdirs("_old");
    mkdirs("2005");
    mkdirs("архив");
    mkdirs(".cache");
    mkdirs("скрытая");
    touch("file.txt");
    Names expected{"2005", "_old", "windows", "архив"};
    // Windows hides by attribute: a dot name stays unless the system marks it (Wine does), and a folder
    // with the hidden attribute is left out.
    if (OnWindows) orvtest::markHidden(at("скрытая"));
    if (!orvtest::hiddenBySystem(at(".cache"))) expected.insert(expected.begin(), ".cache");
    if (!orvtest::hiddenBySystem(at("скрытая"))) expected.push_back("скрытая");
    if (orvtest::makeLink(at("windows"), at("link"))) expected.insert(expected.begin() + 2, "link");
    // A link whose folder is gone is no folder.
    orvtest::makeLink(at("missing"), at("broken"));
    sortNames(expected);
    EXPECT_EQ(readSubfolders(root_), expected);
    EXPECT_EQ(messageOf([&] { readSubfolders(at("missing")); }), readingMissingMessage());
}

TEST_F(Reading, FilesOfEveryPatternInOneOrder) {
    for (const char* f : {"b.jpg", "A.JPG", "c.png", "a.png", ".hidden.jpg", "x.txt", "Я.jpg", "d.html"}) touch(f);
    mkdirs("folder.jpg");
    const bool linked = orvtest::makeLink(at("x.txt"), at("linked.jpg"));
    orvtest::makeLink(at("missing"), at("broken.jpg"));
    // Where the system hides a dot name by attribute (Wine), it is not listed; Windows itself lists it.
    const bool dotListed = OnWindows && !orvtest::hiddenBySystem(at(".hidden.jpg"));
    const Names withLink = linked ? Names{"linked.jpg"} : Names{};
    const Names withDot = dotListed ? Names{".hidden.jpg"} : Names{};

    // The patterns are searched one after another, but the list stands in one alphabetical order.
    Names jpgAndPng{"A.JPG", "a.png", "b.jpg", "c.png", "Я.jpg"};
    jpgAndPng.insert(jpgAndPng.end(), withLink.begin(), withLink.end());
    jpgAndPng.insert(jpgAndPng.end(), withDot.begin(), withDot.end());
    sortNames(jpgAndPng);
    EXPECT_EQ(readFiles(root_, "*.jpg;*.png"), jpgAndPng);
    EXPECT_EQ(readFiles(root_, "*.png;*.jpg"), readFiles(root_, "*.jpg;*.png"));
    EXPECT_EQ(readFiles(root_, "*.txt;*.*htm*;*.png"), (Names{"a.png", "c.png", "d.html", "x.txt"}));
    EXPECT_EQ(readFiles(root_, "*.jpg;"), readFiles(root_, "*.jpg"));
    // As the Windows control did, a name matched by two patterns is listed twice.
    EXPECT_EQ(readFiles(root_, "*.png;*.PNG"), (Names{"a.png", "a.png", "c.png", "c.png"}));
    EXPECT_EQ(readFiles(root_, "*.*htm*"), (Names{"d.html"}));
    EXPECT_EQ(readFiles(root_, "?.png"), (Names{"a.png", "c.png"}));
    EXPECT_EQ(readFiles(root_, "").size(), 7u + withLink.size() + withDot.size());
}

// The shared form hands out the reading itself only where the mask lists every name once; a mask that
// lists them twice, or picks some, still gets its own list.
TEST_F(Reading, SharedFilesListWhatReadFilesLists) {
    for (const char* f : {"b.jpg", "a.txt", "c"}) touch(f);
    for (const char* mask : {"*.*", "", ";", "*.*;", ";*.*", "*.*;*.*", "*.*;*.jpg", "*.jpg", "*.*htm*", "*"}) {
        const Names own = readFiles(root_, mask);
        EXPECT_EQ(*sharedFiles(root_, mask), own) << mask;
        const SharedFolderReads shared;
        EXPECT_EQ(*sharedFiles(root_, mask), own) << mask << " in a shared reading";
    }
    EXPECT_EQ(sharedFiles(root_, "*.*;*.*")->size(), 6u);
    EXPECT_EQ(messageOf([&] { sharedFiles(at("missing"), "*.*"); }), readingMissingMessage());
}

TEST_F(Reading, SharedReadsServeOneFolderUntilAnotherIsRead) {
    mkdirs("a/x");
    touch("a/1.txt");
    mkdirs("b");
    {
        const SharedFolderReads shared;
        FolderIdentity identity;
        EXPECT_EQ(readSubfolders(at("a"), identity), (Names{"x"}));
        mkdirs("a/y");
        touch("a/2.txt");
        // The same folder right after: the one reading serves both lists.
        EXPECT_EQ(readSubfolders(at("a")), (Names{"x"}));
        EXPECT_EQ(readFiles(at("a"), "*.*"), (Names{"1.txt"}));
        // A relative path is never shared: it names another folder when the current directory moves.
        enterFolder(root_);
        EXPECT_EQ(readSubfolders("a"), (Names{"x", "y"}));
        // Another folder read in between: the first one is read afresh.
        EXPECT_TRUE(readSubfolders(at("b")).empty());
        EXPECT_EQ(readSubfolders(at("a")), (Names{"x", "y"}));
        {
            const SharedFolderReads nested;
            mkdirs("a/z");
            EXPECT_EQ(readFiles(at("a"), "*.*"), (Names{"1.txt", "2.txt"}));
        }
        // The inner scope's end keeps the outer one's reading.
        EXPECT_EQ(readSubfolders(at("a")), (Names{"x", "y"}));
    }
    EXPECT_EQ(readSubfolders(at("a")), (Names{"x", "y", "z"}));

    const SharedFolderReads shared;
    EXPECT_EQ(messageOf([&] { readFiles(at("missing"), "*.*"); }), readingMissingMessage());
    FolderIdentity a, b, link;
    readSubfolders(at("a"), a);
    readSubfolders(at("b"), b);
    EXPECT_NE(a.inode, 0u);
    EXPECT_NE(a.inode, b.inode);
    if (!orvtest::makeLink(at("a"), at("link")))
        GTEST_SKIP() << "Windows: the system made no symbolic link (Wine makes none; Windows needs the privilege)";
    readSubfolders(at("link"), link);
    EXPECT_EQ(a.device, link.device);
    EXPECT_EQ(a.inode, link.inode);
}

// A walk goes down one level at a time and enters each folder it has just read, then climbs back to a
// sibling: whatever was opened or entered on the way, each read and each move lands on the folder named.
TEST_F(Reading, WalkScopeReadsAndEntersTheFolderNamed) {
    mkdirs("a/x/deep");
    mkdirs("b/y");
    touch("a/x/1.txt");
    touch("b/2.txt");
    const SharedFolderReads shared;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(readSubfolders(at("a")), (Names{"x"}));
        EXPECT_EQ(readSubfolders(at("a/x")), (Names{"deep"}));
        enterFolder(at("a/x"));
        EXPECT_EQ(cwd(), at("a/x"));
        EXPECT_EQ(readFiles(at("a/x"), "*.*"), (Names{"1.txt"}));
        enterFolder(at("a/x"));
        EXPECT_EQ(cwd(), at("a/x"));
        EXPECT_TRUE(readSubfolders(at("a/x/deep")).empty());
        EXPECT_EQ(readSubfolders(at("b")), (Names{"y"}));
        EXPECT_EQ(readFiles(at("b"), "*.*"), (Names{"2.txt"}));
        enterFolder(at("a"));
        EXPECT_EQ(cwd(), at("a"));
        enterFolder(at("b"));
        EXPECT_EQ(cwd(), at("b"));
    }
    // Removed after its parent was read: its reading and entering fail as without the scope.
    EXPECT_EQ(readSubfolders(at("b")), (Names{"y"}));
    std::filesystem::remove(fsPath(at("b/y")));
    EXPECT_THROW(readSubfolders(at("b/y")), Error);
    EXPECT_THROW(enterFolder(at("b/y")), Error);
    EXPECT_EQ(cwd(), at("b"));
}

// A walk with its folders read ahead reads and enters each one as without, also where it reads a relative
// path in between; a reader that leaves the walk's order gets each folder as it is now. Either way the
// process ends in the folder entered last.
TEST_F(Reading, AReadAheadGivesEachFolderAsTheWalkFindsIt) {
    mkdirs("a/x");
    mkdirs("a/.hidden/deep");
    touch("a/x/1.txt");
    touch("a/2.txt");
    mkdirs("b");
    touch("b/3.txt");
    mkdirs("c");
    const bool links = orvtest::makeLink(at("a"), at("b/to a"));
    struct Visit {
        std::string folder;
        Names subfolders, files;
    };
    const std::vector<Visit> walk = {{root_, {"a", "b", "c"}, {}},
                                     {at("a"), {"x"}, {"2.txt"}},
                                     {at("a/x"), {}, {"1.txt"}},
                                     {at("b"), links ? Names{"to a"} : Names{}, {"3.txt"}},
                                     {at("c"), {}, {}}};
    {
        const SharedFolderReads shared;
        const FolderReadAhead ahead(root_);
        for (const Visit& v : walk) {
            EXPECT_EQ(readSubfolders(v.folder), v.subfolders) << v.folder;
            enterFolder(v.folder);
            EXPECT_EQ(readFiles(v.folder, "*.*"), v.files) << v.folder;
            enterFolder(v.folder);
            // Whatever asks for the current directory or a relative path finds the folder entered last.
            if (v.folder == at("a/x")) {
                EXPECT_EQ(readFiles(".", "*.*"), (Names{"1.txt"}));
                EXPECT_EQ(absoluteFolder("1.txt"), at("a/x/1.txt"));
            }
            if (v.folder == at("b")) {
                EXPECT_EQ(orv::fsbrowse::currentFolder(), at("b"));
                enterFolder("../a");
                EXPECT_EQ(cwd(), at("a"));
                enterFolder(v.folder);
            }
        }
    }
    EXPECT_EQ(cwd(), at("c"));

    {
        const SharedFolderReads shared;
        const FolderReadAhead ahead(root_);
        EXPECT_EQ(readSubfolders(root_), (Names{"a", "b", "c"}));
        enterFolder(root_);
        // b before a: from here on each folder is read as it is at that moment.
        EXPECT_EQ(readFiles(at("b"), "*.*"), (Names{"3.txt"}));
        enterFolder(at("b"));
        mkdirs("a/y");
        EXPECT_EQ(readSubfolders(at("a")), (Names{"x", "y"}));
        enterFolder(at("a"));
        std::filesystem::remove(fsPath(at("a/x/1.txt")));
        EXPECT_TRUE(readFiles(at("a/x"), "*.*").empty());
        EXPECT_THROW(enterFolder(at("missing")), Error);
        EXPECT_EQ(cwd(), at("a"));
    }
    EXPECT_EQ(cwd(), at("a"));
}

#ifndef _WIN32
// A walk goes deeper than a path the system takes in one piece: it still ends in the last folder it entered.
TEST_F(Reading, AReadAheadWalkEndsInItsLastFolderBeyondTheLongestPath) {
    const std::string name(200, 'd');
    std::vector<std::string> folders{root_};
    struct stat deepest {};
    int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (std::size_t length = root_.size(); length <= PATH_MAX; length += name.size() + 1) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(fd = next, 0);
        folders.push_back(folders.back() + "/" + name);
    }
    ::fstat(fd, &deepest);
    ::close(fd);
    {
        const SharedFolderReads shared;
        const FolderReadAhead ahead(root_);
        for (std::size_t i = 0; i < folders.size(); ++i) {
            EXPECT_EQ(readSubfolders(folders[i]), i + 1 < folders.size() ? Names{name} : Names{});
            enterFolder(folders[i]);
        }
    }
    struct stat here {};
    ::stat(".", &here);
    EXPECT_EQ(here.st_dev, deepest.st_dev);
    EXPECT_EQ(here.st_ino, deepest.st_ino);
    // Removed a level at a time from below: a path this long cannot be removed whole.
    for (std::size_t i = 1; i < folders.size(); ++i) {
        ASSERT_EQ(::chdir(".."), 0);
        ASSERT_EQ(::rmdir(name.c_str()), 0);
    }
}
#endif

#if defined(__linux__)
// A folder swapped for a symbolic link after the walk read it, and before it enters it, is entered as the
// folder that was read (the walk's own descriptor of it) or not at all, as a folder that became a file;
// never through the link. Whether the walk holds its own descriptor depends on whether the reading was
// read ahead, which depends on the processors: both outcomes are allowed, the link's target neither.
TEST_F(Reading, AFolderSwappedForALinkAfterItWasReadIsNotEnteredThroughIt) {
    mkdirs("tree/a/x");
    touch("tree/a/1.txt");
    mkdirs("target/inner");
    ASSERT_EQ(::symlink(at("target").c_str(), at("link").c_str()), 0);
    struct stat read {};
    struct stat target {};
    ASSERT_EQ(::stat(at("tree/a").c_str(), &read), 0);
    ASSERT_EQ(::stat(at("target").c_str(), &target), 0);
    const SharedFolderReads shared;
    const FolderReadAhead ahead(at("tree"));
    EXPECT_EQ(readSubfolders(at("tree")), (Names{"a"}));
    enterFolder(at("tree"));
    EXPECT_EQ(readSubfolders(at("tree/a")), (Names{"x"}));
    if (::renameat2(AT_FDCWD, at("tree/a").c_str(), AT_FDCWD, at("link").c_str(), RENAME_EXCHANGE) != 0)
        GTEST_SKIP() << "this file system cannot exchange two names";
    std::string message;
    try {
        enterFolder(at("tree/a"));
    } catch (const Error& e) {
        message = e.what();
    }
    // Looked at directly, the current directory is asked for: the process moves into the folder entered last.
    settleCurrentDirectory();
    struct stat here {};
    ASSERT_EQ(::stat(".", &here), 0);
    if (message.empty()) {
        EXPECT_EQ(here.st_ino, read.st_ino);
        // Below it, the folder that was read and entered, not the link's target.
        EXPECT_EQ(readSubfolders(at("tree/a/x")), Names{});
        EXPECT_THROW(readSubfolders(at("tree/a/inner")), Error);
    } else {
        EXPECT_EQ(message, "Invalid filename");
        EXPECT_EQ(cwd(), at("tree"));
        EXPECT_THROW(readSubfolders(at("tree/a/inner")), Error);
    }
    EXPECT_NE(here.st_ino, target.st_ino);
}
#endif

#if defined(__linux__)
// Folders each heavier than the bytes the reader may hold ready, or more of them than it may hold, pass
// through the bound one at a time: the reader waits for room while the walk waits for a reading, and each
// must wake the other. So must the readers kept back while the folders come from the caches, and those let
// read again when some come from the disk. The walk runs in a child process given a bounded time, so that a
// lost wake-up fails the test instead of hanging it.
TEST_F(Reading, HeavyFoldersPassThroughTheReadAheadsBounds) {
    const std::string name(200, 'n');
    constexpr std::size_t Folders = 8, Files = 150;
    for (std::size_t f = 0; f < Folders; ++f) {
        const int fd = ::open(mkdirs("heavy " + std::to_string(f)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (std::size_t i = 0; i < Files; ++i) {
            const int file = ::openat(fd, (name + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0);
            ::close(file);
        }
        ::close(fd);
    }
    struct Bounds {
        std::size_t folders, bytes;
    };
    struct Caches {
        const char* name;
        bool (*cached)(const std::string& folder);
    };
    const Caches caches[] = {
        {"the kernel's caches", nullptr},
        {"every folder from the disk", [](const std::string&) { return false; }},
        {"every other folder from the disk", [](const std::string& folder) { return (folder.back() - '0') % 2 == 0; }},
    };
    for (const Caches& cache : caches)
        for (const Bounds bounds : {Bounds{0, 4096}, Bounds{2, 0}, Bounds{1, 1}}) {
            SCOPED_TRACE(std::string(cache.name) + ", " + std::to_string(bounds.folders) + " folders, " +
                         std::to_string(bounds.bytes) + " bytes");
            setReadAheadBoundsForTests(bounds.folders, bounds.bytes);
            setCacheAnswerForTests(cache.cached);
            const pid_t child = ::fork();
            if (child == 0) {
                // What the child found: 0 when each folder came as it is on disk.
                int found = 0;
                try {
                    const SharedFolderReads shared;
                    const FolderReadAhead ahead(root_);
                    const Names top = readSubfolders(root_);
                    enterFolder(root_);
                    if (top.size() != Folders) found = 2;
                    for (const std::string& folder : top) {
                        if (!readSubfolders(at(folder)).empty()) found = 3;
                        enterFolder(at(folder));
                        if (readFiles(at(folder), "*.*").size() != Files) found = 4;
                    }
                } catch (...) {
                    found = 5;
                }
                ::_exit(found);
            }
            setReadAheadBoundsForTests(0, 0);
            setCacheAnswerForTests(nullptr);
            ASSERT_GT(child, 0);
            int status = 0;
            pid_t ended = 0;
            for (int wait = 0; wait < 3000 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (ended == 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                ADD_FAILURE() << "no end within 30 s: the walk and the reader each wait for the other";
                continue;
            }
            EXPECT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0);
        }
}
#endif

#if defined(__linux__)
namespace {

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace

// The readings held ready ahead of the walk hold their folders' descriptors open, but never so many that the
// rest of the process finds none to open: a process allowed few descriptors still opens files while the
// readers run ahead, and walks a tree of many more folders than that, each folder read and entered as it is.
// Whether the walk keeps to the read-ahead's order to the end or leaves it halfway, every descriptor is
// given back when the walk's scope ends. The walk runs in a child process, where the limit is lowered.
TEST_F(Reading, TheReadAheadKeepsWithinTheDescriptorsTheProcessMayOpen) {
    constexpr int Folders = 300;
    for (int f = 0; f < Folders; ++f) touch("many/f" + std::to_string(1000 + f) + "/1.txt");
    const std::string top = at("many");
    for (const int leaveAt : {Folders, Folders / 2}) {
        SCOPED_TRACE(leaveAt);
        const pid_t child = ::fork();
        if (child == 0) {
            int found = 0;
            try {
                const struct rlimit limit = {64, 64};
                if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(9);
                const std::size_t before = openDescriptors();
                {
                    const SharedFolderReads shared;
                    const FolderReadAhead ahead(top);
                    // Time for the readers to run as far ahead as they may.
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    // The rest of the process still finds descriptors to open meanwhile.
                    std::vector<int> others;
                    for (int i = 0; i < 8; ++i) others.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
                    for (const int fd : others)
                        if (fd < 0)
                            found = 1;
                        else
                            ::close(fd);
                    const Names folders = readSubfolders(top);
                    enterFolder(top);
                    if (folders.size() != Folders) found = 2;
                    for (int f = 0; f < Folders && found == 0; ++f) {
                        const std::string folder = top + "/" + folders[static_cast<std::size_t>(f)];
                        if (f == leaveAt) {
                            // Out of the walk's order: the reading ahead ends with the readings it held.
                            if (readSubfolders(top).size() != Folders) found = 3;
                            break;
                        }
                        if (!readSubfolders(folder).empty()) found = 3;
                        enterFolder(folder);
                        settleCurrentDirectory();
                        if (cwd() != folder) found = 4;
                        if (readFiles(folder, "*.*") != Names{"1.txt"}) found = 5;
                    }
                }
                if (found == 0 && openDescriptors() != before) found = 6;
            } catch (...) {
                found = 7;
            }
            ::_exit(found);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
#endif

#ifndef _WIN32
// Deeper than the descriptors a walk keeps open: climbing back to a folder near the top, and down again,
// each read and each move still lands on the folder named, found from the walk's first folder.
TEST_F(Reading, AWalkDeeperThanItsOpenFoldersFindsItsWayBackUp) {
    std::string deep = "t";
    for (int level = 0; level < 100; ++level) deep += "/d";
    mkdirs(deep);
    mkdirs("t/d/e");
    touch("t/d/e/1.txt");
    touch(deep + "/2.txt");
    const SharedFolderReads shared;
    std::string folder = at("t");
    for (int level = 0; level <= 100; ++level) {
        EXPECT_EQ(readSubfolders(folder).size(), level == 0 ? 1u : level == 1 ? 2u : level == 100 ? 0u : 1u);
        enterFolder(folder);
        if (level < 100) folder += "/d";
    }
    EXPECT_EQ(readFiles(folder, "*.*"), (Names{"2.txt"}));
    EXPECT_EQ(readFiles(at("t/d/e"), "*.*"), (Names{"1.txt"}));
    enterFolder(at("t/d/e"));
    EXPECT_EQ(cwd(), at("t/d/e"));
    enterFolder(folder);
    EXPECT_EQ(readFiles(".", "*.*"), (Names{"2.txt"}));
}
#endif

TEST_F(Reading, EnterFolderMessages) {
    touch("plain");
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {at("missing"), "File not found"},
        {at("plain"), fileAsFolderMessage()},
        {at("plain/below"), "Invalid filename"},
    };
    for (const Case& c : cases) {
        try {
            enterFolder(c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const Error& e) {
            EXPECT_EQ(e.what(), c.message) << c.path;
        }
    }
    enterFolder(root_);
    EXPECT_EQ(cwd(), root_);
}

}  // namespace orv::fsbrowse::test
