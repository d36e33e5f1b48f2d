// The catalogue's walk on real folders, also while the disk changes under it: a test changes the disk at
// the one moment that matters, after a folder was listed and before it is opened.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/Error.h"
#include "lists/CatalogueWalk.h"
#include "support/FileText.h"
#include "support/RunAsNobody.h"
#include "support/SystemForms.h"
#include "support/TempFolder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using orvtest::fsPath;
using orvtest::OnWindows;

// What a walk handed over, by path from the catalogued folder ("" for it, "/" between names).
struct Recorded {
    std::string kind;  // "folder" or "file"
    std::int64_t size = 0;
    unsigned listed = 0;
    std::string link, unread;
    bool dangling = false;
};

class RecordingSink : public orv::CatalogueSink {
public:
    std::int32_t addFolder(std::int32_t parent, const Entry& folder, Listed listed) override {
        const std::string path = parent < 0 ? std::string() : join(paths_[parent], std::string(folder.name));
        paths_.push_back(path);
        last_ = path;
        order.push_back(path);
        entries[path] = {"folder", folder.size, listed, folder.linkTarget ? std::string(*folder.linkTarget) : "", "",
                         folder.dangling};
        return static_cast<std::int32_t>(paths_.size() - 1);
    }
    void addFile(const Entry& file) override {
        const std::string path = join(last_, std::string(file.name));
        order.push_back(path);
        entries[path] = {"file", file.size, 0, file.linkTarget ? std::string(*file.linkTarget) : "", "", file.dangling};
    }
    void markUnread(std::string_view reason) override { entries[last_].unread = std::string(reason); }
    void countHidden(std::uint64_t entries, std::int64_t bytes) override {
        ++hiddenTold;
        hiddenEntries += entries;
        hiddenBytes += bytes;
    }

    int hiddenTold = 0;
    std::uint64_t hiddenEntries = 0;
    std::int64_t hiddenBytes = 0;

    std::map<std::string, Recorded> entries;
    std::vector<std::string> order;

private:
    static std::string join(const std::string& a, const std::string& b) { return a.empty() ? b : a + "/" + b; }
    std::vector<std::string> paths_;
    std::string last_;
};

TEST(CatalogueWalk, ListsEveryKindWithOwnSizesAndLinksNeverEntered) {
    orvtest::TempFolder dir;
    dir.put("a.txt", "12345");
    dir.put("Б/b.jpg", "1234567");
    dir.put("Б/c.txt", "");
    dir.put(".hidden/x.txt", "x");
    dir.put("Б/.h.txt", "x");
    dir.put("outside/secret.txt", "s");
    const bool links = orvtest::makeSymbolicLink(dir.at("outside"), dir.at("Б/to outside")) &&
                       orvtest::makeSymbolicLink("a.txt", dir.at("link.txt"));
    struct Case {
        orv::ListKind kind;
        const char* mask;
        std::vector<std::string> paths;
    } cases[] = {
        {orv::ListKind::Files, "*.*", {"", "a.txt", "link.txt"}},
        {orv::ListKind::Folders, "*.*", {"", "outside", "Б"}},
        {orv::ListKind::Tree, "*.*", {"", "outside", "Б", "Б/to outside"}},
        {orv::ListKind::TreeFiles,
         "*.txt;*.TXT",
         {"", "a.txt", "link.txt", "outside", "outside/secret.txt", "Б", "Б/c.txt", "Б/to outside"}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        const auto failures = orv::catalogueFolder(dir.path(), c.kind, c.mask, sink);
        EXPECT_TRUE(failures.empty());
        std::vector<std::string> want;
        for (const std::string& p : c.paths)
            if (links || (p.find("link") == std::string::npos && p.find("to outside") == std::string::npos))
                want.push_back(p);
        EXPECT_EQ(sink.order, want) << static_cast<int>(c.kind);
    }
    if (!links) return;
    RecordingSink sink;
    orv::catalogueFolder(dir.path(), orv::ListKind::TreeFiles, "*.*", sink);
    // A link's own size is the length of its text; it is never counted as what it leads to.
    EXPECT_EQ(sink.entries["link.txt"].size, 5);
    EXPECT_EQ(sink.entries["link.txt"].link, "a.txt");
    EXPECT_EQ(sink.entries["Б/to outside"].link, dir.at("outside"));
    EXPECT_EQ(sink.entries["Б/to outside"].size, static_cast<std::int64_t>(dir.at("outside").size()));
    EXPECT_EQ(sink.entries["Б/to outside"].listed, 0u);
    EXPECT_EQ(sink.entries.count("Б/to outside/secret.txt"), 0u);
    EXPECT_EQ(sink.entries["Б/b.jpg"].size, 7);
    EXPECT_EQ(sink.entries["Б"].size, 0);
}

#ifndef _WIN32
// The folder's name now leads to what the hook left there.
void exchange(const std::string& a, const std::string& b) {
    ASSERT_EQ(::syscall(SYS_renameat2, AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), 2 /* RENAME_EXCHANGE */), 0)
        << std::strerror(errno);
}
#endif

TEST(CatalogueWalk, AFolderChangedBetweenListingAndOpeningIsNeverFollowedAndTheWalkGoesOn) {
    if (OnWindows) GTEST_SKIP() << "the folder is swapped with renameat2";
#ifndef _WIN32
    enum Change { SwappedForLink, Removed, ReplacedByFile };
    for (Change change : {SwappedForLink, Removed, ReplacedByFile}) {
        SCOPED_TRACE(change);
        orvtest::TempFolder dir;
        dir.put("d/inside.txt", "i");
        dir.put("e/after.txt", "a");
        dir.put("outside/secret.txt", "s");
        ::symlink(dir.at("outside").c_str(), dir.at("spare").c_str());
        orv::CatalogueWatch watch;
        watch.beforeOpening = [&](const std::string& path) {
            if (path != dir.at("d")) return;
            if (change == SwappedForLink) exchange(dir.at("d"), dir.at("spare"));
            if (change != SwappedForLink) std::filesystem::remove_all(path);
            if (change == ReplacedByFile) orvtest::writeFile(path, "now a file");
        };
        RecordingSink sink;
        const auto failures = orv::catalogueFolder(dir.path(), orv::ListKind::TreeFiles, "*.*", sink, watch);
        // Never what a link leads to; the folders after it still walked.
        EXPECT_EQ(sink.entries.count("d/secret.txt"), 0u);
        EXPECT_EQ(sink.entries.count("e/after.txt"), 1u);
        ASSERT_EQ(sink.entries.count("d"), 1u);
        EXPECT_EQ(sink.entries["d"].listed, 0u);
        if (change == SwappedForLink) {
            // Listed as the link it now is, which is no failure.
            EXPECT_EQ(sink.entries["d"].link, dir.at("outside"));
            EXPECT_TRUE(failures.empty());
        } else {
            EXPECT_EQ(sink.entries["d"].link, "");
            EXPECT_NE(sink.entries["d"].unread, "");
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].path, dir.at("d"));
            EXPECT_EQ(failures[0].message, change == Removed ? "No such file or directory" : "Not a directory");
        }
    }
#endif
}

// The walk opens its folders ahead of itself on threads of their own: each subfolder it goes into is still
// announced once before it is opened, whichever thread opens it, and a link or a hidden folder never; the
// folders come out in the walk's order with their files under them.
TEST(CatalogueWalk, EachFolderIsAnnouncedOnceAndListedInTheWalksOrder) {
    orvtest::TempFolder dir;
    for (int a = 0; a < 6; ++a) {
        const std::string top = "t" + std::to_string(a);
        for (int b = 0; b < 30; ++b) dir.put(top + "/s" + std::to_string(10 + b) + "/f.txt", "x");
    }
    dir.put(".hidden/h.txt", "h");
#ifndef _WIN32
    ::symlink(dir.at("t0").c_str(), dir.at("t9 link").c_str());
#endif
    std::mutex mutex;
    std::map<std::string, int> announced;
    orv::CatalogueWatch watch;
    watch.beforeOpening = [&](const std::string& path) {
        const std::lock_guard lock(mutex);
        ++announced[path];
    };
    RecordingSink sink;
    EXPECT_TRUE(orv::catalogueFolder(dir.path(), orv::ListKind::TreeFiles, "*.*", sink, watch).empty());
    std::vector<std::string> order{""};
    for (int a = 0; a < 6; ++a) {
        const std::string top = "t" + std::to_string(a);
        order.push_back(top);
        for (int b = 0; b < 30; ++b) {
            order.push_back(top + "/s" + std::to_string(10 + b));
            order.push_back(top + "/s" + std::to_string(10 + b) + "/f.txt");
        }
    }
    if (!OnWindows) order.push_back("t9 link");
    EXPECT_EQ(sink.order, order);
    EXPECT_EQ(announced.size(), 6u + 6u * 30u);
    for (const auto& [path, times] : announced) EXPECT_EQ(times, 1) << path;
    EXPECT_EQ(announced.count(dir.at("t9 link")), 0u);
    EXPECT_EQ(announced.count(dir.at(".hidden")), 0u);
}

TEST(CatalogueWalk, AnUnreadableFolderIsListedMarkedAndReported) {
    if (OnWindows) GTEST_SKIP() << "permissions are POSIX modes here";
    orvtest::TempFolder dir;
    dir.put("closed/x.txt", "x");
    dir.put("open/y.txt", "y");
    std::filesystem::permissions(fsPath(dir.at("closed")), std::filesystem::perms::none);
    const auto outcome = orvtest::runAsNobody([&] {
        RecordingSink sink;
        const auto failures = orv::catalogueFolder(dir.path(), orv::ListKind::TreeFiles, "*.*", sink);
        std::string out;
        for (const auto& f : failures) out += f.path + ": " + f.message + "\n";
        out += "unread=" + sink.entries["closed"].unread + " y=" + std::to_string(sink.entries.count("open/y.txt"));
        return out;
    });
    std::filesystem::permissions(fsPath(dir.at("closed")), std::filesystem::perms::owner_all);
    if (!outcome) GTEST_SKIP() << "cannot run as a user the permissions refuse";
    EXPECT_EQ(*outcome, dir.at("closed") + ": Permission denied\nunread=нет доступа к папке y=1");
}

TEST(CatalogueWalk, GoesToAnyDepth) {
    orvtest::TempFolder dir;
    // Twenty levels of 250-byte names: a path longer than the system takes in one piece, made and removed
    // a level at a time.
    std::string chain;
    for (int level = 0; level < 20; ++level) chain += (level ? "/" : "") + std::string(250, static_cast<char>('a' + level));
#ifndef _WIN32
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < 20; ++level) {
        const std::string name(250, static_cast<char>('a' + level));
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    const int file = ::openat(fd, "bottom.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(file, "bottom", 6), 6);
    ::close(file);
    ::close(fd);
    {
        RecordingSink sink;
        EXPECT_TRUE(orv::catalogueFolder(dir.path(), orv::ListKind::TreeFiles, "*.*", sink).empty());
        EXPECT_EQ(sink.entries.count(chain + "/bottom.txt"), 1u);
        EXPECT_EQ(sink.entries[chain + "/bottom.txt"].size, 6);
    }
    // The folder's own removal goes by paths, which this chain is too long for.
    ASSERT_EQ(std::system(("rm -rf '" + dir.at(std::string(250, 'a')) + "'").c_str()), 0);
#endif
    // Deeper than the walk keeps folders open, with a folder to come back to on every level.
    orvtest::TempFolder deep;
    std::string path;
    for (int level = 0; level < 300; ++level) {
        path += (level ? "/" : "") + std::string("d");
        std::filesystem::create_directories(fsPath(deep.at(path + "/z")));
    }
    RecordingSink sink;
    EXPECT_TRUE(orv::catalogueFolder(deep.path(), orv::ListKind::Tree, "*.*", sink).empty());
    EXPECT_EQ(sink.order.size(), 1u + 300u * 2u);
    EXPECT_EQ(sink.entries.count(path + "/z"), 1u);
    EXPECT_EQ(sink.entries.count("d/z"), 1u);
}

TEST(CatalogueWalk, AFolderThatCannotBeOpenedIsAnError) {
    orvtest::TempFolder dir;
    RecordingSink sink;
    EXPECT_THROW(orv::catalogueFolder(dir.at("missing"), orv::ListKind::Tree, "*.*", sink), orv::Error);
}

// A chain deeper than the walk keeps open, and a folder after it: the walk comes back up past the folders it
// closed on the way down and goes on.
TEST(CatalogueWalk, ADeepChainFollowedByAnotherFolderIsListedWhole) {
    for (const int depth : {129, 130, 400}) {
        orvtest::TempFolder dir;
        std::string chain = "a";
        for (int level = 0; level < depth; ++level) chain += "/x";
        std::filesystem::create_directories(fsPath(dir.at(chain)));
        dir.put("b/f.txt", "f");
        for (const orv::ListKind kind : {orv::ListKind::Tree, orv::ListKind::TreeFiles}) {
            SCOPED_TRACE(std::to_string(depth) + " " + std::to_string(static_cast<int>(kind)));
            RecordingSink sink;
            EXPECT_TRUE(orv::catalogueFolder(dir.path(), kind, "*.*", sink).empty());
            EXPECT_EQ(sink.order.size(), 1u + 1u + static_cast<std::size_t>(depth) + 1u +
                                             (kind == orv::ListKind::TreeFiles ? 1u : 0u));
            EXPECT_EQ(sink.entries.count(chain), 1u);
            EXPECT_EQ(sink.order.back(), kind == orv::ListKind::TreeFiles ? "b/f.txt" : "b");
        }
    }
}

// A folder that may be read but not searched gives its names and nothing else: they are listed, the folder
// marked as one without access and given back, never shown as an empty folder.
TEST(CatalogueWalk, AFolderThatMayBeReadButNotEnteredIsListedMarkedAndReported) {
    if (OnWindows) GTEST_SKIP() << "permissions are POSIX modes here";
    orvtest::TempFolder dir;
    dir.put("shut/x.txt", "xyz");
    dir.put("shut/sub/deep.txt", "d");
    dir.put("open/y.txt", "y");
    std::filesystem::permissions(fsPath(dir.at("shut")),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    const auto outcome = orvtest::runAsNobody([&] {
        std::string out;
        for (const orv::ListKind kind : {orv::ListKind::Tree, orv::ListKind::TreeFiles}) {
            RecordingSink sink;
            const auto failures = orv::catalogueFolder(dir.path(), kind, "*.*", sink);
            for (const auto& f : failures) out += f.path + ": " + f.message + "\n";
            for (const std::string& path : sink.order) {
                const Recorded& r = sink.entries[path];
                out += path + " " + r.kind + " " + std::to_string(r.size) + " " + std::to_string(r.listed) +
                       (r.unread.empty() ? "" : " [" + r.unread + "]") + "\n";
            }
        }
        return out;
    });
    std::filesystem::permissions(fsPath(dir.at("shut")), std::filesystem::perms::owner_all);
    if (!outcome) GTEST_SKIP() << "cannot run as a user the permissions refuse";
    const std::string failure = dir.at("shut") + ": Permission denied\n";
    EXPECT_EQ(*outcome, failure +
                            " folder 0 2\nopen folder 0 2\nshut folder 0 2 [нет доступа к папке]\n"
                            "shut/sub folder 0 0\n" +
                            failure +
                            " folder 0 3\nopen folder 0 3\nopen/y.txt file 1 0\nshut folder 0 3 [нет доступа к папке]\n"
                            "shut/x.txt file -1 0\nshut/sub folder 0 0\n");
}

// Hidden entries are left out and counted, with their own sizes, once per catalogued folder; asked for,
// they are listed as any other.
TEST(CatalogueWalk, HiddenEntriesAreCountedOrListed) {
    orvtest::TempFolder dir;
    dir.put(".h.txt", "abc");
    dir.put(".hdir/inner.txt", "12345");
    dir.put("Б/.x", "1234567");
    dir.put("Б/a.txt", "a");
    if (OnWindows) GTEST_SKIP() << "hidden is an attribute on Windows";
    for (const orv::ListKind kind : {orv::ListKind::Tree, orv::ListKind::TreeFiles}) {
        SCOPED_TRACE(static_cast<int>(kind));
        RecordingSink sink;
        EXPECT_TRUE(orv::catalogueFolder(dir.path(), kind, "*.*", sink).empty());
        EXPECT_EQ(sink.hiddenTold, 1);
        EXPECT_EQ(sink.hiddenEntries, 3u);
        EXPECT_EQ(sink.hiddenBytes, 3 + 7);
        RecordingSink all;
        EXPECT_TRUE(orv::catalogueFolder(dir.path(), kind, "*.*", all, {}, true).empty());
        EXPECT_EQ(all.hiddenEntries, 0u);
        const std::vector<std::string> want =
            kind == orv::ListKind::Tree
                ? std::vector<std::string>{"", ".hdir", "Б"}
                : std::vector<std::string>{"", ".h.txt", ".hdir", ".hdir/inner.txt", "Б", "Б/.x", "Б/a.txt"};
        EXPECT_EQ(all.order, want);
    }
}

#ifndef _WIN32
// Whatever a link leads to, it is listed as the link it is; one that leads nowhere is marked so. Anything
// else a folder holds is listed as a file.
TEST(CatalogueWalk, EveryLinkAndEveryOtherEntryIsListed) {
    orvtest::TempFolder dir;
    dir.put("f.txt", "f");
    ASSERT_EQ(::symlink("nowhere", dir.at("gone").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", dir.at("null").c_str()), 0);
    ASSERT_EQ(::symlink("f.txt", dir.at("to f").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.at("pipe").c_str(), 0644), 0);
    RecordingSink sink;
    EXPECT_TRUE(orv::catalogueFolder(dir.path(), orv::ListKind::TreeFiles, "*.*", sink).empty());
    EXPECT_EQ(sink.order, (std::vector<std::string>{"", "f.txt", "gone", "null", "pipe", "to f"}));
    EXPECT_EQ(sink.entries["gone"].link, "nowhere");
    EXPECT_TRUE(sink.entries["gone"].dangling);
    EXPECT_EQ(sink.entries["gone"].size, 7);
    EXPECT_EQ(sink.entries["null"].link, "/dev/null");
    EXPECT_FALSE(sink.entries["null"].dangling);
    EXPECT_EQ(sink.entries["to f"].link, "f.txt");
    EXPECT_FALSE(sink.entries["to f"].dangling);
    EXPECT_EQ(sink.entries["pipe"].link, "");
}

// A folder mounted inside itself is one of its own ancestors: listed, marked, reported once, not gone into.
TEST(CatalogueWalk, AFolderThatIsItsOwnAncestorIsListedAsALoop) {
    orvtest::TempFolder dir;
    dir.put("a/m/placeholder.txt", "p");
    dir.put("b.txt", "b");
    if (::mount(dir.path().c_str(), dir.at("a/m").c_str(), nullptr, MS_BIND, nullptr) != 0) {
        std::printf("SKIP: cannot bind a folder inside itself here: %s\n", std::strerror(errno));
        GTEST_SKIP() << "SKIP: mount --bind refused: " << std::strerror(errno);
    }
    std::vector<std::string> order;
    std::vector<orv::CatalogueFailure> failures;
    std::map<std::string, Recorded> entries;
    for (const orv::ListKind kind : {orv::ListKind::TreeFiles, orv::ListKind::Tree}) {
        RecordingSink sink;
        const auto found = orv::catalogueFolder(dir.path(), kind, "*.*", sink);
        if (kind == orv::ListKind::TreeFiles) {
            order = sink.order;
            failures = found;
            entries = sink.entries;
        } else {
            EXPECT_EQ(found.size(), 1u);
        }
    }
    ::umount2(dir.at("a/m").c_str(), MNT_DETACH);
    EXPECT_EQ(order, (std::vector<std::string>{"", "b.txt", "a", "a/m"}));
    EXPECT_EQ(entries["a/m"].unread, "цикл в файловой системе: папка уже открыта выше");
    EXPECT_EQ(entries["a/m"].listed, 0u);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, dir.at("a/m"));
    EXPECT_EQ(failures[0].message, "File system loop detected");
}

// What a walk listed, one line an entry, and its failures.
std::string walkText(const std::string& folder) {
    RecordingSink sink;
    std::string out;
    for (const auto& f : orv::catalogueFolder(folder, orv::ListKind::TreeFiles, "*.*", sink))
        out += "! " + f.path + ": " + f.message + "\n";
    for (const std::string& path : sink.order) out += path + " " + sink.entries[path].unread + "\n";
    return out;
}

// walkText in a child process allowed `descriptors` open descriptors at most.
std::string walkTextWithin(const std::string& folder, rlim_t descriptors) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const struct rlimit limit {descriptors, descriptors};
        std::string text = ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::string() : "no limit set";
        try {
            text += walkText(folder);
        } catch (const std::exception& e) {
            text += std::string("exception: ") + e.what();
        }
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
            if (n <= 0) ::_exit(2);
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "(died)";
    return text;
}

// With few descriptors the walk and its readers share what there is: every run lists what a run without a
// limit lists, however deep the tree.
TEST(CatalogueWalk, FewDescriptorsListTheSameAsMany) {
    orvtest::TempFolder dir;
    std::string chain;
    for (int level = 0; level < 70; ++level) {
        chain += (level ? "/" : "") + std::string("c") + std::to_string(level);
        dir.put(chain + "/f.txt", "f");
        if (level % 5 == 0)
            for (int side = 0; side < 6; ++side) dir.put(chain + "/s" + std::to_string(side) + "/g.txt", "g");
    }
    const std::string whole = walkText(dir.path());
    ASSERT_EQ(whole.find("! "), std::string::npos) << whole;
    for (const rlim_t limit : {20, 32, 64})
        for (int run = 0; run < 8; ++run) {
            SCOPED_TRACE(std::to_string(limit) + " descriptors, run " + std::to_string(run));
            EXPECT_EQ(walkTextWithin(dir.path(), limit), whole);
        }
}
#endif

}  // namespace
