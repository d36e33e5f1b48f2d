#include "fsbrowse/Names.h"
#include "fsbrowse/FolderPaths.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Masks.h"
#include "fsbrowse/Volumes.h"

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <filesystem>
#include <random>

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

// The order written out the long way: a whole key per name (each character lowercased by the C library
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
            const auto lower = static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
            unsigned char lowerByte = 0;
            c = (lower != c && cp1251Byte(lower, &lowerByte)) ? lowerByte : byte;
        }
        return k;
    };
    const std::u32string ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a < b;
}

TEST(NameOrder, AgreesWithWholeKeysOnMixedNames) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr)
        GTEST_SKIP() << "no C.UTF-8 locale for the reference case rules";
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
    const Names roots{"/", "/media/usb/", "/media/usb2/", "/mnt/"};
    struct Case {
        const char* path;
        const char* drive;
    };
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

    const Names live = volumeRoots();
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.front(), "/");
    for (const std::string& r : live) {
        EXPECT_EQ(r.back(), '/') << r;
        EXPECT_EQ(std::count(live.begin(), live.end(), r), 1) << r;
    }
    EXPECT_EQ(driveOf("/"), "/");
}

TEST(Paths, AbsoluteFolderAndRoots) {
    const std::string here = std::filesystem::current_path().string();
    EXPECT_EQ(absoluteFolder("/a/b/"), "/a/b");
    EXPECT_EQ(absoluteFolder("/a/./b/../c"), "/a/c");
    EXPECT_EQ(absoluteFolder("/"), "/");
    EXPECT_EQ(absoluteFolder("//a"), "/a");
    EXPECT_EQ(absoluteFolder("/a//b"), "/a/b");
    EXPECT_EQ(absoluteFolder("/a/b/.."), "/a");
    EXPECT_EQ(absoluteFolder("/a/.b/..c"), "/a/.b/..c");
    EXPECT_EQ(absoluteFolder("x/y"), (here == "/" ? "" : here) + "/x/y");
    EXPECT_EQ(asRoot("/media/usb"), "/media/usb/");
    EXPECT_EQ(asRoot("/"), "/");
}

using Reading = TempFolderTest;

TEST_F(Reading, SubfoldersLeaveOutHiddenAndFollowLinks) {
    mkdirs("windows");
    mkdirs("_old");
    mkdirs("2005");
    mkdirs("архив");
    mkdirs(".cache");
    touch("file.txt");
    std::filesystem::create_directory_symlink(at("windows"), at("link"));
    std::filesystem::create_symlink(at("missing"), at("broken"));
    EXPECT_EQ(readSubfolders(root_), (Names{"2005", "_old", "link", "windows", "архив"}));
    try {
        readSubfolders(at("missing"));
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
}

TEST_F(Reading, FilesOfEveryPatternInOneOrder) {
    for (const char* f : {"b.jpg", "A.JPG", "c.png", "a.png", ".hidden.jpg", "x.txt", "Я.jpg", "d.html"}) touch(f);
    mkdirs("folder.jpg");
    std::filesystem::create_symlink(at("x.txt"), at("linked.jpg"));
    std::filesystem::create_symlink(at("missing"), at("broken.jpg"));

    // The patterns are searched one after another, but the list stands in one alphabetical order.
    EXPECT_EQ(readFiles(root_, "*.jpg;*.png"), (Names{"A.JPG", "a.png", "b.jpg", "c.png", "linked.jpg", "Я.jpg"}));
    EXPECT_EQ(readFiles(root_, "*.png;*.jpg"), readFiles(root_, "*.jpg;*.png"));
    EXPECT_EQ(readFiles(root_, "*.txt;*.*htm*;*.png"), (Names{"a.png", "c.png", "d.html", "x.txt"}));
    EXPECT_EQ(readFiles(root_, "*.jpg;"), readFiles(root_, "*.jpg"));
    // As the Windows control did, a name matched by two patterns is listed twice.
    EXPECT_EQ(readFiles(root_, "*.png;*.PNG"), (Names{"a.png", "a.png", "c.png", "c.png"}));
    EXPECT_EQ(readFiles(root_, "*.*htm*"), (Names{"d.html"}));
    EXPECT_EQ(readFiles(root_, "?.png"), (Names{"a.png", "c.png"}));
    EXPECT_EQ(readFiles(root_, "").size(), 8u);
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
    try {
        readFiles(at("missing"), "*.*");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "File not found");
    }
    FolderIdentity a, link;
    std::filesystem::create_directory_symlink(at("a"), at("link"));
    readSubfolders(at("a"), a);
    readSubfolders(at("link"), link);
    EXPECT_EQ(a.device, link.device);
    EXPECT_EQ(a.inode, link.inode);
    EXPECT_NE(a.inode, 0u);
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
    std::filesystem::remove(at("b/y"));
    EXPECT_THROW(readSubfolders(at("b/y")), Error);
    EXPECT_THROW(enterFolder(at("b/y")), Error);
    EXPECT_EQ(cwd(), at("b"));
}

TEST_F(Reading, EnterFolderMessages) {
    touch("plain");
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {at("missing"), "File not found"},
        {at("plain"), "Invalid filename"},
        {at("plain/below"), "Invalid filename"},
    };
    for (const Case& c : cases) {
        try {
            enterFolder(c.path);
            ADD_FAILURE() << "no error for " << c.path;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message) << c.path;
        }
    }
    enterFolder(root_);
    EXPECT_EQ(cwd(), root_);
}

}  // namespace orv::fsbrowse::test
