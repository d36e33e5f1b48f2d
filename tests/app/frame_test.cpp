#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/FileSystem.h"
#include "app/Frame.h"
#include "app/Platform.h"
#include "app/SharedState.h"
#include "app/WorkingStore.h"
#include "support/FileText.h"
#include "support/SystemForms.h"
#include "support/TempFolder.h"

using namespace orv;
using orvtest::fsPath;
using orvtest::OnWindows;
using orvtest::perSystem;
namespace fs = std::filesystem;

// The build passes the folder it puts this executable in, so the check does not lean on /proc itself.
#ifndef ORV_TEST_EXECUTABLE_DIR
#error "ORV_TEST_EXECUTABLE_DIR must be defined by the build"
#endif

TEST(Frame, ProgramFolderIsTheExecutablesFolder) {
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(platform::isAbsolute(folder)) << folder;
    EXPECT_EQ(folder.back(), platform::Separator);
    if (OnWindows) {
        // The build folder's name is the build machine's (a Linux one under Wine): the executable itself
        // is what stands there.
        EXPECT_TRUE(fs::is_regular_file(fsPath(folder + "test_frame.exe"))) << folder;
    } else {
        EXPECT_EQ(folder.front(), '/');
        EXPECT_EQ(fs::canonical(folder), fs::canonical(ORV_TEST_EXECUTABLE_DIR));
    }
    // "system/" is joined with "/" on every system.
    EXPECT_EQ(SystemFolder(), folder + "system/");
    // The build makes system/ beside every executable; the program only uses it.
    EXPECT_TRUE(fs::is_directory(fsPath(SystemFolder())));
}

TEST(Frame, ProgramFolderDoesNotFollowTheCurrentDirectory) {
    orvtest::CurrentDirectoryGuard guard;
    const std::string before = ProgramFolder();
    ASSERT_EQ(platform::changeDirectory(orvtest::systemRoot()), 0);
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
    const std::string cwd = orvtest::utf8Of(fs::canonical(fsPath(dir.path())));
    ASSERT_EQ(platform::changeDirectory(cwd), 0);
    EXPECT_EQ(currentDirectory(), cwd);
    struct Case {
        std::string name;
        std::string absolute;
    };
    const std::vector<Case> posix = {
        {"filetree.txt", cwd + "/filetree.txt"},
        {"sub/help.htm", cwd + "/sub/help.htm"},
        {"../x.txt", cwd + "/../x.txt"},  // no normalisation
        {"./a//b", cwd + "/./a//b"},
        {"/abs/olute.txt", "/abs/olute.txt"},
        {"Фото.txt", cwd + "/Фото.txt"},
    };
    const std::vector<Case> windows = {
        {"filetree.txt", cwd + "\\filetree.txt"},
        {"sub\\help.htm", cwd + "\\sub\\help.htm"},
        {"sub/help.htm", cwd + "\\sub/help.htm"},
        {"..\\x.txt", cwd + "\\..\\x.txt"},  // no normalisation
        {".\\a\\\\b", cwd + "\\.\\a\\\\b"},
        {"C:\\abs\\olute.txt", "C:\\abs\\olute.txt"},
        {"d:/abs/olute.txt", "d:/abs/olute.txt"},
        {"\\\\server\\share\\a.txt", "\\\\server\\share\\a.txt"},
        // From a separator: the root of the current drive; a drive alone: that drive's current folder.
        {"\\a.txt", cwd.substr(0, 2) + "\\a.txt"},
        {cwd.substr(0, 2) + "a.txt", cwd + "\\a.txt"},
        {cwd.substr(0, 2), cwd},
        {"Фото.txt", cwd + "\\Фото.txt"},
    };
    for (const auto& c : OnWindows ? windows : posix) EXPECT_EQ(absoluteName(c.name), c.absolute) << c.name;

    const std::string root = orvtest::systemRoot();
    ASSERT_EQ(platform::changeDirectory(root), 0);
    EXPECT_EQ(currentDirectory(), root);
    EXPECT_EQ(absoluteName("filetree.txt"), root + "filetree.txt");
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
    // The user's folder for working files: $XDG_STATE_HOME/orvista on POSIX, %LOCALAPPDATA%\orvista on
    // Windows.
    const std::string variable = perSystem("XDG_STATE_HOME", "LOCALAPPDATA");
    std::optional<orvtest::ScopedVariable> state(std::in_place, variable, dir / "state");
    fs::create_directories(fsPath(dir / "portable/system"));
    fs::create_directories(fsPath(dir / "installed"));

    overrideProgramFolderForTests(dir / "portable/");
    EXPECT_EQ(windowsWorkingFolder(), dir / "portable/");
    EXPECT_FALSE(fs::exists(fsPath(dir / "state")));

    overrideProgramFolderForTests(dir / "installed/");
    EXPECT_EQ(windowsWorkingFolder(), dir / "state/orvista/");
    EXPECT_TRUE(fs::is_directory(fsPath(dir / "state/orvista/system")));
    // Windows keeps who may read a new folder in its inherited access list, not in a mode.
    if (!OnWindows) {
        EXPECT_EQ(fs::status(dir / "state/orvista").permissions() & fs::perms::all, fs::perms::owner_all);
    }

    state.emplace(variable, std::nullopt);
    if (OnWindows) {
        EXPECT_EQ(userStateFolder(), "");
    } else {
        const char* home = std::getenv("HOME");
        if (home && *home == '/') {
            EXPECT_EQ(userStateFolder(),
                      std::string(home) + (std::string(home).ends_with("/") ? "" : "/") + ".local/state/orvista/");
        }
    }
    state.reset();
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
        EXPECT_TRUE(fs::is_directory(fsPath(kept + "system")));
        orvtest::writeFile(kept + "system/1.txt", "x");
    }
    EXPECT_FALSE(fs::exists(fsPath(kept)));
}
