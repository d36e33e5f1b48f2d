#include "fsbrowse/DirectoryOutline.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <utility>

#include <gtest/gtest.h>

#include "app/Error.h"
#include "app/Platform.h"
#include "folder_fixture.h"
#include "fsbrowse/FolderReading.h"
#include "fsbrowse/Names.h"
#include "fsbrowse/Volumes.h"

namespace orv::fsbrowse::test {

namespace {

class Recorder : public OutlineListener {
public:
    void beginInsertChildren(OutlineItem& parent, int count) override {
        events.push_back("begin insert " + parent.text() + " " + std::to_string(count));
    }
    void endInsertChildren(OutlineItem& parent) override { events.push_back("end insert " + parent.text()); }
    void beginReset() override { events.push_back("begin reset"); }
    void endReset() override { events.push_back("end reset"); }
    void expandedChanged(OutlineItem& item) override {
        events.push_back((item.expanded() ? "expanded " : "collapsed ") + item.text());
    }
    void selectionChanged(OutlineItem* item) override { events.push_back("selected " + item->text()); }
    std::vector<std::string> take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

using orvtest::treeForm;

// The tree's own forms: the first drive as its root ("c:\\" on Windows, "/"), a path written from a tree
// root with the system's separator.
std::string firstTreeRoot() { return treeForm(orvtest::systemRoot()); }

// Folders compare as the system compares them (case ignored on Windows, where the tree lowercases what it
// enters); on POSIX byte for byte.
bool sameFolder(const std::string& a, const std::string& b) { return orv::platform::samePath(a, b); }

}  // namespace

using Outline = TempFolderTest;

TEST_F(Outline, CreationRevealsTheCurrentDirectory) {
    mkdirs("a/b/c");
    mkdirs(".cache/x");
    enter(at("a/b"));
    {
        DirectoryOutline tree;
        EXPECT_EQ(tree.drive(), firstTreeRoot());
        EXPECT_EQ(tree.folder(), treeForm(at("a/b")));
        ASSERT_NE(tree.selected(), nullptr);
        const OutlineItem& b = *tree.selected();
        EXPECT_EQ(b.text(), "b");
        EXPECT_EQ(tree.rawFolderPath(b), orvtest::rawForm(orvtest::systemRoot(), at("a/b")));
        EXPECT_EQ(tree.normalisedPath(b), treeForm(at("a/b")));
        EXPECT_FALSE(b.childrenRead());
        EXPECT_FALSE(b.expanded());
        for (const OutlineItem* a = b.parent(); a; a = a->parent()) EXPECT_TRUE(a->expanded()) << a->text();
        EXPECT_EQ(tree.selectedItem(), tree.numberOf(b));
        EXPECT_EQ(&tree.item(tree.selectedItem()), &b);
        EXPECT_EQ(tree.rootItem()->text(), firstTreeRoot());
        EXPECT_EQ(tree.rawFolderPath(*tree.rootItem()), firstTreeRoot());
        EXPECT_EQ(cwd(), at("a/b"));
    }
    // Below a folder the tree leaves out: the deepest item on the path is selected.
    enter(at(".cache/x"));
    DirectoryOutline hidden;
    EXPECT_EQ(hidden.folder(), treeForm(at(".cache/x")));
    ASSERT_NE(hidden.selected(), nullptr);
    EXPECT_EQ(hidden.normalisedPath(*hidden.selected()), treeForm(root_));
    EXPECT_EQ(hidden.reveal(at(".cache/x")), nullptr);
    EXPECT_EQ(hidden.reveal(at("a")), &hidden.item(hidden.numberOf(*hidden.selected()) + 1));
}

TEST_F(Outline, NumberingAfterExpansionsAndErrors) {
    for (const char* f : {"windows/x/y", "_old", "2005/b", "2005/a", "архив", ".cache/z"}) mkdirs(f);
    touch("file.txt");
    DirectoryOutline tree;
    tree.setDrive(root_);
    // The root's text is the folder's with a final separator; a raw path repeats the separator after it.
    const std::string r = treeForm(root_) + orvtest::separator();
    const auto raw = [&r](const std::string& relative) { return r + orvtest::separator() + native(relative); };
    EXPECT_EQ(tree.itemCount(), 1);
    tree.expand(1);
    tree.expand(2);  // 2005
    tree.expand(6);  // windows, after 2005's a and b
    struct Row {
        long long number;
        std::string raw;
        int level;
    };
    const Row table[] = {
        {1, r, 1},           {2, raw("2005"), 2},    {3, raw("2005/a"), 3},    {4, raw("2005/b"), 3},
        {5, raw("_old"), 2}, {6, raw("windows"), 2}, {7, raw("windows/x"), 3}, {8, raw("архив"), 2},
    };
    ASSERT_EQ(tree.itemCount(), 8);
    for (const Row& row : table) {
        EXPECT_EQ(tree.rawFolderPath(tree.item(row.number)), row.raw) << row.number;
        EXPECT_EQ(tree.item(row.number).level(), row.level) << row.number;
    }
    for (long long n = 8; n >= 1; --n) EXPECT_EQ(tree.numberOf(tree.item(n)), n);
    EXPECT_EQ(tree.normalisedPath(tree.item(7)), treeForm(at("windows/x")));
    EXPECT_EQ(tree.normalisedPath(tree.item(1)), r);

    EXPECT_EQ(messageOf([&] { tree.item(0); }), "Invalid outline index");
    EXPECT_EQ(messageOf([&] { tree.item(-3); }), "Invalid outline index");
    EXPECT_EQ(messageOf([&] { tree.item(9); }), "Outline index not found");
    EXPECT_EQ(messageOf([&] { tree.expand(9); }), "Outline index not found");

    // A collapsed branch still counts; its items cannot be expanded until it is shown again.
    tree.collapse(tree.item(6));
    EXPECT_EQ(tree.itemCount(), 8);
    EXPECT_EQ(messageOf([&] { tree.expand(7); }), "Parent must be expanded");
    EXPECT_FALSE(tree.item(7).childrenRead());
    tree.select(tree.item(7));
    EXPECT_EQ(tree.selectedItem(), 6);
    tree.collapse(*tree.rootItem());
    EXPECT_EQ(tree.selectedItem(), 1);
    tree.expand(1);
    tree.toggle(tree.item(6));
    EXPECT_EQ(tree.selectedItem(), 7);
    EXPECT_EQ(tree.itemCount(), 8);  // read once, never again
    tree.expand(7);
    EXPECT_EQ(tree.itemCount(), 9);
    EXPECT_EQ(tree.rawFolderPath(tree.item(8)), raw("windows/x/y"));
    EXPECT_EQ(tree.rawFolderPath(tree.item(9)), raw("архив"));
}

TEST_F(Outline, FolderAndDriveRules) {
    if (OnWindows) GTEST_SKIP() << "Windows: a drive is a letter, never a folder (FolderRulesOnADriveLetter)";
    mkdirs("a/inner");
    mkdirs("b");
    DirectoryOutline tree;
    Recorder recorder;
    tree.setListener(&recorder);
    int changes = 0;
    tree.onChange = [&] { ++changes; };

    tree.setDrive(root_);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(recorder.take(), (Events{"begin reset", "end reset", "selected " + root_ + "/"}));
    EXPECT_EQ(tree.drive(), root_ + "/");
    EXPECT_EQ(tree.folder(), root_ + "/");
    EXPECT_EQ(tree.itemCount(), 1);
    EXPECT_EQ(tree.selectedItem(), 1);
    EXPECT_FALSE(tree.rootItem()->childrenRead());
    EXPECT_EQ(cwd(), root_);

    // The drive or folder it has already: nothing happens, the current directory stays.
    enter(at("b"));
    tree.setDrive(root_);
    tree.setDrive(root_ + "/");
    tree.setFolder(root_);
    tree.setFolder(root_ + "/");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cwd(), at("b"));

    tree.expand(1);
    EXPECT_EQ(recorder.take(),
              (Events{"begin insert " + root_ + "/ 2", "end insert " + root_ + "/", "expanded " + root_ + "/"}));
    tree.click(tree.item(2));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(tree.folder(), at("a"));
    EXPECT_EQ(cwd(), at("a"));
    EXPECT_EQ(recorder.take(), (Events{"selected a"}));
    tree.setFolder(at("a/"));
    tree.setFolder("../a");
    EXPECT_EQ(changes, 2);

    // Another folder on the drive leaves the selection; the root selects the root item.
    tree.setFolder(at("b"));
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(tree.folder(), at("b"));
    EXPECT_EQ(cwd(), at("b"));
    EXPECT_EQ(tree.selected()->text(), "a");
    tree.setFolder("..");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(tree.folder(), root_ + "/");
    EXPECT_EQ(tree.selected(), tree.rootItem());
    EXPECT_EQ(tree.itemCount(), 3);  // the branches stay

    EXPECT_EQ(messageOf([&] { tree.setFolder(at("missing")); }), "File not found");
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(tree.folder(), root_ + "/");
    EXPECT_EQ(cwd(), root_);

    // A folder on another drive switches to that drive, ending on its root.
    recorder.take();
    tree.setFolder(at("a/inner"));  // on this drive
    EXPECT_EQ(changes, 5);
    tree.setFolder("/");
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(tree.drive(), "/");
    EXPECT_EQ(tree.folder(), "/");
    EXPECT_EQ(tree.itemCount(), 1);
    EXPECT_EQ(tree.selectedItem(), 1);
    EXPECT_EQ(cwd(), "/");
    EXPECT_EQ(recorder.take(), (Events{"begin reset", "end reset", "selected /"}));
    tree.setFolder("/");
    tree.setDrive("/");
    EXPECT_EQ(changes, 6);
}

// Windows: the tree's drive is a letter and its folder moves below it, letter case ignored; a folder on
// another drive rebuilds the tree on that drive's root.
TEST_F(Outline, FolderRulesOnADriveLetter) {
    if (!OnWindows) GTEST_SKIP() << "POSIX has no drive letters: FolderAndDriveRules takes a folder as a volume";
    mkdirs("a/inner");
    mkdirs("b");
    enter(root_);
    DirectoryOutline tree;
    Recorder recorder;
    tree.setListener(&recorder);
    int changes = 0;
    tree.onChange = [&] { ++changes; };
    EXPECT_EQ(tree.drive(), firstTreeRoot());
    EXPECT_EQ(tree.folder(), treeForm(root_));

    std::string upper = root_;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& same : {root_, root_ + "\\", treeForm(root_), upper}) tree.setFolder(same);
    EXPECT_EQ(changes, 0);

    tree.setFolder(at("a"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tree.drive(), firstTreeRoot());
    EXPECT_EQ(tree.folder(), treeForm(at("a")));
    EXPECT_PRED2(sameFolder, cwd(), at("a"));
    tree.setFolder(at("A"));
    tree.setFolder("..\\a");
    EXPECT_EQ(changes, 1);
    tree.setFolder("..\\b");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(tree.folder(), treeForm(at("b")));

    EXPECT_EQ(messageOf([&] { tree.setFolder(at("missing")); }), "File not found");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(tree.folder(), treeForm(at("b")));
    EXPECT_PRED2(sameFolder, cwd(), at("b"));

    OutlineItem* a = tree.reveal(at("a"));
    ASSERT_NE(a, nullptr);
    recorder.take();
    tree.click(*a);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(tree.selected(), a);
    EXPECT_EQ(tree.folder(), treeForm(at("a")));
    EXPECT_EQ(recorder.take(), (Events{"selected a"}));

    std::string other;
    for (const std::string& r : volumeRoots())
        if (r != orvtest::systemRoot() && messageOf([&] { readSubfolders(r); }) == orvtest::NoError) other = r;
    if (other.empty()) GTEST_SKIP() << "Windows: no readable drive besides C:";
    tree.setFolder(other);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(tree.drive(), treeForm(other));
    EXPECT_EQ(tree.folder(), treeForm(other));
    EXPECT_EQ(tree.itemCount(), 1);
    EXPECT_EQ(recorder.take(), (Events{"begin reset", "end reset", "selected " + treeForm(other)}));
    tree.setFolder(orvtest::systemRoot());
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(tree.drive(), firstTreeRoot());
    EXPECT_EQ(tree.selected(), tree.rootItem());
}

// "*" lists links to folders but never goes into them, wherever they lead; opened by hand, a link opens.
TEST_F(Outline, ABranchListsLinksWithoutGoingIntoThem) {
    mkdirs("a/b");
    mkdirs("c/d");
    if (!orvtest::makeLink(at("a"), at("a/b/up")))
        GTEST_SKIP() << "Windows: the system made no symbolic link (Wine makes none; Windows needs the privilege)";
    orvtest::makeLink(".", at("a/self"));
    orvtest::makeLink(at("c"), at("a/b/peer"));
    DirectoryOutline tree;
    tree.setDrive(root_);
    tree.expandBranch(*tree.rootItem());
    const std::string top = treeForm(root_) + orvtest::separator();
    const std::string r = top + orvtest::separator();
    std::vector<std::string> expected{top};
    for (const char* below : {"a", "a/b", "a/b/peer", "a/b/up", "a/self", "c", "c/d"})
        expected.push_back(r + native(below));
    ASSERT_EQ(tree.itemCount(), static_cast<int>(expected.size()));
    for (int n = 1; n <= tree.itemCount(); ++n) {
        const std::string path = tree.rawFolderPath(tree.item(n));
        EXPECT_EQ(path, expected[n - 1]);
        const bool link = path.ends_with("peer") || path.ends_with("up") || path.ends_with("self");
        EXPECT_EQ(tree.item(n).expanded(), !link) << path;
        EXPECT_EQ(tree.item(n).childrenRead(), !link) << path;
    }
    tree.expand(4);  // a/b/peer by hand
    EXPECT_EQ(tree.rawFolderPath(tree.item(5)), r + native("a/b/peer/d"));
}

// "*" a part at a time (the window's way, with input between the parts) leaves the very tree that "*" in
// one go leaves: the same items, numbers, paths and expansions.
TEST_F(Outline, BranchExpansionInPartsGivesTheTreeOfOneGo) {
    for (const char* path : {"b/x/1", "b/x/2", "b/y", "a", "Ё/ж", "c/d/e/f"}) mkdirs(path);
    DirectoryOutline whole, parts;
    whole.setDrive(root_);
    parts.setDrive(root_);
    whole.expandBranch(*whole.rootItem());
    BranchExpansion branch(parts, *parts.rootItem());
    int runs = 0;
    while (!branch.done()) {
        branch.run(std::chrono::steady_clock::duration::zero());
        ++runs;
    }
    EXPECT_EQ(runs, whole.itemCount());
    ASSERT_EQ(parts.itemCount(), whole.itemCount());
    for (int n = 1; n <= whole.itemCount(); ++n) {
        EXPECT_EQ(parts.rawFolderPath(parts.item(n)), whole.rawFolderPath(whole.item(n)));
        EXPECT_TRUE(parts.item(n).expanded());
    }
}

// Builds about 2,000 folders and walks a subtree the way the full-tree window's "Раскрыть" does: expand
// item i, look at the count, take item i and its raw path, for i from S to E.
TEST_F(Outline, WalkPatternNumbersTheSubtreeInPreOrder) {
    const char* stems[] = {"Alpha", "beta", "Гамма", "_x", "2005", "zeta", "Ёж", "é", "ДОКИ"};
    int made = 0;
    std::function<void(const std::string&, int)> build = [&](const std::string& rel, int depth) {
        const int width = depth < 2 ? 9 : 30;
        for (int k = 0; k < width; ++k) {
            std::string name = std::string(stems[(k * 7 + depth) % 9]) + std::to_string(k);
            if (k % 5 == 4) name = ".hidden" + std::to_string(k);
            const std::string child = rel + "/" + name;
            mkdirs(child);
            ++made;
            if (depth < 2 && name[0] != '.') build(child, depth + 1);
        }
    };
    build("big", 0);
    mkdirs("aaa/before");
    mkdirs("zzz/after");
    ASSERT_GT(made, 1900);

    // A plain recursive listing: pre-order, subfolders by the tree's order of the names as it shows them,
    // dot names and what the system hides left out.
    std::function<void(const std::string&, std::vector<std::string>&)> listing = [&](const std::string& rel,
                                                                                     std::vector<std::string>& out) {
        out.push_back(native(rel));
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fsPath(at(rel)))) {
            const std::string name = orvtest::utf8Of(entry.path().filename());
            if (entry.is_directory() && name[0] != '.' && !orvtest::hiddenBySystem(at(rel + "/" + name)))
                names.push_back(treeForm(name));
        }
        sortNames(names);
        for (const std::string& n : names) listing(rel + "/" + n, out);
    };

    DirectoryOutline tree;
    tree.setDrive(root_);
    tree.expand(1);
    ASSERT_EQ(tree.rootItem()->childCount(), 3);
    tree.expand(*tree.rootItem()->child(0));  // items before the walked folder
    tree.expand(*tree.rootItem()->child(2));  // and after it
    OutlineItem& selected = *tree.rootItem()->child(1);
    std::vector<std::string> expected;
    listing(selected.text(), expected);

    const auto started = std::chrono::steady_clock::now();
    const long long s = tree.numberOf(selected);
    const long long t = tree.itemCount() - s;
    long long e = s;
    std::vector<std::string> walked;
    for (long long i = s; i <= e; ++i) {
        tree.expand(i);
        e = tree.itemCount() - t;
        walked.push_back(tree.rawFolderPath(tree.item(i)));
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::cout << "[ walk     ] " << walked.size() << " folders walked in " << ms << " ms (reading included)\n";

    ASSERT_EQ(walked.size(), expected.size());
    const std::string r = treeForm(root_) + orvtest::separator() + orvtest::separator();
    for (size_t j = 0; j < walked.size(); ++j) ASSERT_EQ(walked[j], r + expected[j]) << j;
    EXPECT_EQ(e, s + static_cast<long long>(expected.size()) - 1);
    // Lookups in the other direction, each on its own, agree with the numbering.
    for (long long n = tree.itemCount(); n >= 1; --n) ASSERT_EQ(tree.numberOf(tree.item(n)), n);
    EXPECT_EQ(&tree.item(e + 1), tree.rootItem()->child(2));
    EXPECT_EQ(tree.selected(), tree.rootItem());  // the walk moves neither the selection nor the folder
    EXPECT_EQ(tree.folder(), treeForm(root_) + orvtest::separator());
}

}  // namespace orv::fsbrowse::test
