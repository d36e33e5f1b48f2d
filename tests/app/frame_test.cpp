#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/FileSystem.h"
#include "app/Frame.h"
#include "app/SharedState.h"
#include "app/WorkingStore.h"
#include "support/FileText.h"
#include "support/TempFolder.h"

using namespace orv;
namespace fs = std::filesystem;

// The build passes the folder it puts this executable in, so the check does not lean on /proc itself.
#ifndef ORV_TEST_EXECUTABLE_DIR
#error "ORV_TEST_EXECUTABLE_DIR must be defined by the build"
#endif

TEST(Frame, ApplicationTitle) { EXPECT_STREQ(ApplicationTitle, "Орвиста 2.11"); }

TEST(Frame, ProgramFolderIsTheExecutablesFolder) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(fs::canonical(folder), fs::canonical(ORV_TEST_EXECUTABLE_DIR));
    EXPECT_EQ(SystemFolder(), folder + "system/");
    // The build makes system/ beside every executable; the program only uses it.
    EXPECT_TRUE(fs::is_directory(SystemFolder()));
}

TEST(Frame, ProgramFolderDoesNotFollowTheCurrentDirectory) {
    orvtest::CurrentDirectoryGuard guard;
    const std::string before = ProgramFolder();
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(ProgramFolder(), before);
}

TEST(Frame, OverrideForTests) {
    const std::string real = ProgramFolder();
    overrideProgramFolderForTests("/tmp/elsewhere/");
    EXPECT_EQ(ProgramFolder(), "/tmp/elsewhere/");
    EXPECT_EQ(SystemFolder(), "/tmp/elsewhere/system/");
    overrideProgramFolderForTests("");
    EXPECT_EQ(ProgramFolder(), real);
}

TEST(Frame, AbsoluteNameAgainstTheCurrentDirectory) {
    orvtest::CurrentDirectoryGuard guard;
    orvtest::TempFolder dir;
    const std::string cwd = fs::canonical(dir.path()).string();
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(currentDirectory(), cwd);
    struct Case {
        std::string name;
        std::string absolute;
    } cases[] = {
        {"filetree.txt", cwd + "/filetree.txt"},
        {"sub/help.htm", cwd + "/sub/help.htm"},
        {"../x.txt", cwd + "/../x.txt"},  // no normalisation
        {"./a//b", cwd + "/./a//b"},
        {"/abs/olute.txt", "/abs/olute.txt"},
        {"Фото.txt", cwd + "/Фото.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(absoluteName(c.name), c.absolute) << c.name;

    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(currentDirectory(), "/");
    EXPECT_EQ(absoluteName("filetree.txt"), "/filetree.txt");
}

TEST(SharedState, StandaloneStartsWithTheInitialValues) {
    StandaloneState standalone;
    SharedState& s = standalone.state;
    EXPECT_EQ(s.MapList.text(), "Здесь появится список сформированных файлов после его формирования на шаге 1");
    EXPECT_EQ(s.MapList.lineCount(), 1u);
    EXPECT_EQ(s.BaseFolder.text(), "Именно в этой папке на следующем шаге сформируется файл-карта.");
    EXPECT_EQ(s.HtmlText.text(), "Memo2");
    EXPECT_EQ(s.PageFileName.text(), "index_QZ5.htm");
    EXPECT_EQ(s.LinkColor.text(), "#0000FF");
    EXPECT_EQ(s.VLinkColor.text(), "#FF00FF");
    EXPECT_TRUE(s.FolderPaths.empty());
    EXPECT_TRUE(s.FolderNumbers.empty());
    EXPECT_EQ(s.WalkCount, 0u);
    EXPECT_TRUE(s.WalkBaseFolder.empty());
    EXPECT_TRUE(s.SubfolderNames.empty());
    EXPECT_TRUE(s.LinkTargets.empty());
    EXPECT_TRUE(s.LinkTexts.empty());
    EXPECT_TRUE(s.BgColor.empty());
    EXPECT_TRUE(s.TextColor.empty());
    EXPECT_TRUE(s.FontSize.empty());
    // The state reaches the standalone views themselves.
    s.MapList.appendLine("a");
    EXPECT_EQ(standalone.mapList.lineCount(), 2u);
    s.LinkColor.setText("#123456");
    EXPECT_EQ(standalone.linkColor.text(), "#123456");
}

// The windows keep their working files beside the program where the user may write and a system/ stands;
// otherwise in the user's state folder, made with its system/ on first use.
TEST(Frame, TheWindowsWorkingFolder) {
    orvtest::TempFolder dir;
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const std::string saved = savedState ? savedState : "";
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    fs::create_directories(dir / "portable/system");
    fs::create_directories(dir / "installed");

    overrideProgramFolderForTests(dir / "portable/");
    EXPECT_EQ(windowsWorkingFolder(), dir / "portable/");
    EXPECT_FALSE(fs::exists(dir / "state"));

    overrideProgramFolderForTests(dir / "installed/");
    EXPECT_EQ(windowsWorkingFolder(), dir / "state/orvista/");
    EXPECT_TRUE(fs::is_directory(dir / "state/orvista/system"));
    EXPECT_EQ(fs::status(dir / "state/orvista").permissions() & fs::perms::all, fs::perms::owner_all);

    ::unsetenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (home && *home == '/') {
        EXPECT_EQ(userStateFolder(),
                  std::string(home) + (std::string(home).ends_with("/") ? "" : "/") + ".local/state/orvista/");
    }
    if (savedState) ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    overrideProgramFolderForTests("");
}

// One window instance holds the working folder's lock; a second one finds it taken and works elsewhere.
TEST(Frame, OneInstanceHoldsTheWorkingFolder) {
    orvtest::TempFolder dir;
    {
        FolderLock first(dir / ".lock");
        EXPECT_TRUE(first.held());
        FolderLock second(dir / ".lock");
        EXPECT_FALSE(second.held());
    }
    FolderLock again(dir / ".lock");
    EXPECT_TRUE(again.held());

    std::string kept;
    {
        PrivateFolder own("orv-test-");
        kept = own.path();
        EXPECT_TRUE(fs::is_directory(kept + "system"));
        orvtest::writeFile(kept + "system/1.txt", "x");
    }
    EXPECT_FALSE(fs::exists(kept));
}
