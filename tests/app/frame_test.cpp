#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Frame.h"
#include "app/SharedState.h"
#include "support/FileText.h"
#include "support/TempFolder.h"

using namespace orv;
namespace fs = std::filesystem;

// The build passes the folder it puts this executable in, so the check does not lean on /proc itself.
#ifndef ORV_TEST_EXECUTABLE_DIR
#error "ORV_TEST_EXECUTABLE_DIR must be defined by the build"
#endif

TEST(Frame, ApplicationTitle) { EXPECT_STREQ(ApplicationTitle, "Орвиста 2.11"); }

TEST(Frame, ProgramFolderIsTheExecutablesFolder)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    EXPECT_EQ(fs::canonical(folder), fs::canonical(ORV_TEST_EXECUTABLE_DIR));
    EXPECT_EQ(SystemFolder(), folder + "system/");
    // The build makes system/ beside every executable; the program only uses it.
    EXPECT_TRUE(fs::is_directory(SystemFolder()));
}

TEST(Frame, ProgramFolderDoesNotFollowTheCurrentDirectory)
{
    orvtest::CurrentDirectoryGuard guard;
    const std::string before = ProgramFolder();
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(ProgramFolder(), before);
}

TEST(Frame, OverrideForTests)
{
    const std::string real = ProgramFolder();
    overrideProgramFolderForTests("/tmp/elsewhere/");
    EXPECT_EQ(ProgramFolder(), "/tmp/elsewhere/");
    EXPECT_EQ(SystemFolder(), "/tmp/elsewhere/system/");
    overrideProgramFolderForTests("");
    EXPECT_EQ(ProgramFolder(), real);
}

TEST(Frame, AbsoluteNameAgainstTheCurrentDirectory)
{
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
    for (const auto& c : cases)
        EXPECT_EQ(absoluteName(c.name), c.absolute) << c.name;

    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(currentDirectory(), "/");
    EXPECT_EQ(absoluteName("filetree.txt"), "/filetree.txt");
}

TEST(SharedState, StandaloneStartsWithTheInitialValues)
{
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
