/*
 * Runs the steps that turn a list of names into an HTML page and save it: the quick build, the
 * save, the parameter window with its grid and colours, and the build from that grid. Each test
 * owns a Session, whose shared state the operations read and write while a recording main window
 * notes what they tell it. Builders leave the page in HtmlText and SaveMap writes that text out,
 * so a save test either builds first or sets the text itself. The failure tests check which parts
 * of the state stay as they were.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Cp1251.h"
#include "app/Error.h"
#include "app/Ports.h"
#include "app/SharedState.h"
#include "app/TextList.h"
#include "htmlmap/HtmlMap.h"
#include "htmlmap/Page.h"
#include "htmlmap/ParamsModel.h"
#include "htmlmap/ScriptedColourDialog.h"
#include "support/ErrorMessage.h"
#include "support/FileText.h"
#include "support/RunAsNobody.h"
#include "support/SystemForms.h"
#include "support/TempFolder.h"

using namespace orv;

namespace {

// Shown until a field changes for the first time. The breaks in mid-sentence and the trailing
// blanks are part of the expected value.
const std::vector<std::string> InitialHints = {"при активации того или иного ", "элемента тут будут появляться ",
                                               "подсказки"};
const std::vector<std::string> TitleHintLines = {
    "Этот заголовок будет отражаться перед всеми ссылками вверху страницы"};
const std::vector<std::string> FileNameHintLines = {"В этот файл будет сохранена HTML - карта"};
const std::vector<std::string> FontSizeHintLines = {"5 - По - умолчанию - 5-ый размер шрифта - 18pt", "3 - 12pt",
                                                    "4 - 14pt", "6 - 24pt"};

// Everything one test needs. The order of the members matters: standalone must exist before state
// and params, which refer to it. A copy would still have its state bound to the first object, so a
// Session is made in place and not copied.
struct Session {
    Session() : params(&standalone.state) {}
    StandaloneState standalone;
    SharedState& state = standalone.state;
    RecordingMainWindow mainWindow;
    ParamsModel params;
    ScriptedColourDialog dialog;
};

// The text of n empty lines, which is what HtmlText holds after a build from the grid has stopped
// at a bad font size.
std::string crlfTimes(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += "\r\n";
    return text;
}

}  // namespace

TEST(MakeQuickMap, BuildsThePageFromMapListAndTurnsToStep3) {
    Session s;
    s.state.MapList.setText("a.txt\r\nb c.txt\r\n");
    s.state.BaseFolder.setText("/data");
    // Text from before the build must be gone afterwards, and the page index starts at 1 so that
    // the turn to 2, the third step, can be seen.
    s.state.HtmlText.setText("earlier page, edited");
    s.mainWindow.page = 1;
    MakeQuickMap(s.state, s.mainWindow);

    EXPECT_EQ(s.state.LinkTargets, (std::vector<std::string>{"a.txt", "b c.txt"}));
    EXPECT_EQ(s.state.HtmlText.text(), joinEntries(quickMapPage("/data", {"a.txt", "b c.txt"})));
    // The quick page has 16 fixed lines and one per link: 18 for two names, 19 for three.
    EXPECT_EQ(s.state.HtmlText.lineCount(), 18u);
    EXPECT_FALSE(s.mainWindow.listViewVisible);
    EXPECT_EQ(s.mainWindow.page, 2);
    EXPECT_EQ(s.state.PageFileName.text(), "index_QZ5.htm");

    // A list the user left without a final break still gives one link per line; an empty list none.
    s.state.MapList.setText("one\r\n\r\ntwo");
    MakeQuickMap(s.state, s.mainWindow);
    EXPECT_EQ(s.state.LinkTargets, (std::vector<std::string>{"one", "", "two"}));
    EXPECT_EQ(s.state.HtmlText.lineCount(), 19u);
    s.state.MapList.setText("");
    MakeQuickMap(s.state, s.mainWindow);
    EXPECT_EQ(s.state.HtmlText.text(), joinEntries(quickMapPage("/data", {})));
}

TEST(SaveMap, WritesExactWindows1251BytesWithCrLf) {
    orvtest::TempFolder dir;
    Session s;
    s.state.MapList.setText("Файл.txt\r\n");
    s.state.BaseFolder.setText(dir.path());
    MakeQuickMap(s.state, s.mainWindow);
    SaveMap(s.state, s.mainWindow);

    // Only the words are spelled in Windows-1251. The folder is appended as it is, which holds
    // while the temporary path is plain ASCII without characters that HTML escapes.
    const std::string title = "\xD1\xEF\xE8\xF1\xEE\xEA \xE4\xE8\xF0\xE5\xEA\xF2\xEE\xF0\xE8\xE8 " + dir.path();
    // The same name appears in two encodings: the visible text is Windows-1251, one byte per
    // letter, while the link holds the percent-encoded UTF-8 bytes, two per Cyrillic letter.
    const std::string expected =
        "<html>\r\n"
        "<!--Created with the  \xCE\xF0\xE2\xE8\xF1\xF2\xE0 2.11  HTML map generator-->\r\n"
        "<!--This page lists the files and folders of the folder it is saved in-->\r\n"
        "<head><meta charset=\"windows-1251\">\r\n"
        "  <title>" +
        title +
        "</title>\r\n"
        "  <meta name=\"description\" content=\"\">\r\n"
        "  <meta name=\"keywords\" content=\"\">\r\n"
        "</head>\r\n"
        "<body bgcolor=\"\" text=\"#000000\" link=\"#0000FF\" vlink=\"#FF00FF\">\r\n"
        "<h1>" +
        title +
        "</h1>\r\n"
        "<font size=\"5\"><a href=\"%D0%A4%D0%B0%D0%B9%D0%BB.txt\"><p>\xD4\xE0\xE9\xEB.txt</p></a></font>\r\n"
        "\r\n"
        "\r\n"
        "</body>\r\n"
        "</html>\r\n"
        "\r\n"
        "\r\n";
    EXPECT_EQ(orvtest::readFile(dir.path() + "/index_QZ5.htm"), expected);
    EXPECT_TRUE(s.mainWindow.saveNoticeVisible);
    EXPECT_EQ(s.mainWindow.savedFolder, dir.path());
}

// The headless command never shows the page: it builds it from MapList's text straight into the file or
// another sink. The bytes are those MakeQuickMap and SaveMap give, also for a page of many slices, for
// names that grow when escaped and for a list without a final break.
TEST(MakeAndSaveQuickMap, WritesThePageMakeQuickMapAndSaveMapWrite) {
    // Each line has 44 fixed bytes and its number twice, which makes 1057780 bytes in all. That
    // lifts the last list, and no other, over the million bytes asked for below.
    std::string big;
    for (int k = 0; k < 20000; ++k)
        big += "папка " + std::to_string(k) + "/Tom & Jerry's <b> 日本 #" + std::to_string(k) + ".mp3\r\n";
    // Some names already contain text that looks like a character reference, next to characters
    // that can only be written as one, so both ways of building must keep the two apart alike.
    const std::string lists[] = {"", "\r\n", "a.txt\r\n\r\nb c.txt",
                                 "λ &#955; Ёё\r\n/boot.ini\r\n😀 \"q\"\r\nline&#10;feed&#56575;\r\n", "Файл.txt\r\n" + big};
    for (const std::string& list : lists) {
        orvtest::TempFolder windowed, streamed;
        Session a;
        a.state.MapList.setText(list);
        a.state.BaseFolder.setText(windowed.path());
        MakeQuickMap(a.state, a.mainWindow);
        SaveMap(a.state, a.mainWindow);

        Session b;
        b.state.MapList.setText(list);
        b.state.BaseFolder.setText(streamed.path());
        // A marker: the direct way must leave the page view's text alone, where MakeQuickMap
        // replaces it.
        b.state.HtmlText.setText("kept");
        MakeAndSaveQuickMap(b.state, b.mainWindow);
        // The titles name the folders: the same page once both name the same.
        std::string page = orvtest::readFile(streamed.path() + "/index_QZ5.htm");
        // Ends only as long as the new path does not contain the old one.
        for (std::size_t at; (at = page.find(streamed.path())) != std::string::npos;)
            page.replace(at, streamed.path().size(), windowed.path());
        EXPECT_EQ(page, orvtest::readFile(windowed.path() + "/index_QZ5.htm")) << list.size();
        EXPECT_EQ(b.state.HtmlText.text(), "kept");
        EXPECT_FALSE(b.mainWindow.listViewVisible);
        EXPECT_EQ(b.mainWindow.page, 2);
        EXPECT_EQ(b.mainWindow.savedFolder, streamed.path());

        Session c;
        c.state.MapList.setText(list);
        // The folder of the windowed run is used again so that the titles agree without any
        // replacing.
        c.state.BaseFolder.setText(windowed.path());
        std::string text;
        std::size_t slices = 0;
        // The slices arrive in page order and already in Windows-1251, so joined together they
        // equal the converted text of the window's page.
        MakeQuickMapInto(c.state, c.mainWindow, [&](std::string_view slice) {
            text.append(slice);
            ++slices;
        });
        EXPECT_EQ(text, toCp1251(a.state.HtmlText.text()));
        // A long page must come in several slices and not as one string.
        if (list.size() > 1000000) {
            EXPECT_GT(slices, 2u);
        }
    }
}

TEST(SaveMap, NameOutsideWindows1251ReachesThePageAsReferenceAndUrl) {
    orvtest::TempFolder dir;
    Session s;
    s.state.MapList.setText("日本.txt\r\n");
    s.state.BaseFolder.setText(dir.path());
    MakeQuickMap(s.state, s.mainWindow);
    SaveMap(s.state, s.mainWindow);
    const std::string bytes = orvtest::readFile(dir.path() + "/index_QZ5.htm");
    // The visible text uses decimal code points, U+65E5 as 26085 and U+672C as 26412, because
    // Windows-1251 has no such letters. The link needs no reference, as it is made of UTF-8 bytes.
    EXPECT_NE(
        bytes.find("<font size=\"5\"><a href=\"%E6%97%A5%E6%9C%AC.txt\"><p>&#26085;&#26412;.txt</p></a></font>\r\n"),
        std::string::npos);
}

TEST(SaveMap, JoinsFolderAndNameAsTheyStandAndReplacesAnEarlierPage) {
    orvtest::TempFolder dir;
    Session s;
    // The folder already ends in a slash and the save adds its own, which gives two in a row. The
    // system treats them as one, so the file can be read under either spelling, and the notice
    // repeats the folder exactly as it was set.
    s.state.BaseFolder.setText(dir.path() + "/");
    s.state.PageFileName.setText("map.htm");
    s.state.HtmlText.setText("first");
    SaveMap(s.state, s.mainWindow);
    EXPECT_EQ(orvtest::readFile(dir.path() + "/map.htm"), "first");
    EXPECT_EQ(s.mainWindow.savedFolder, dir.path() + "/");

    // The user's edits are saved as the view holds them, last line without a break included.
    s.state.HtmlText.setText("second\r\nline");
    SaveMap(s.state, s.mainWindow);
    EXPECT_EQ(orvtest::readFile(dir.path() + "//map.htm"), "second\r\nline");
}

TEST(SaveMap, MissingFolderFailsAndChangesNothing) {
    orvtest::TempFolder dir;
    Session s;
    s.state.BaseFolder.setText(dir.path() + "/missing");
    s.state.HtmlText.setText("page\r\n");
    try {
        SaveMap(s.state, s.mainWindow);
        FAIL() << "no error";
    } catch (const Error& e) {
        // Windows: "path not found", in the system's own words.
        const std::string reason = orvtest::perSystem("No such file or directory", orvtest::systemText(3));
        EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + dir.path() + "/missing/index_QZ5.htm\". " + reason);
        // The error text carries no full stop at the end; the message box adds it.
        EXPECT_EQ(messageBoxText(e.what()),
                  "Cannot create file \"" + dir.path() + "/missing/index_QZ5.htm\". " + reason + ".");
    }
    // The page stays in the view, so nothing the user typed is lost, and no notice claims a save.
    EXPECT_EQ(s.state.HtmlText.text(), "page\r\n");
    EXPECT_FALSE(s.mainWindow.saveNoticeVisible);
    EXPECT_EQ(s.mainWindow.savedFolder, "");
}

// A page its user may not write (on Windows read-only, elsewhere without write permission for them), in a
// folder they may write, is refused with the message the window shows for a file it may not open for
// writing, and kept, with the notice of the earlier save. As root the save runs as the user nobody: root
// may write any file.
TEST(SaveMap, ReadOnlyPageFailsAndKeepsTheEarlierNotice) {
    orvtest::TempFolder dir;
    const std::string page = dir.path() + "/index_QZ5.htm";
    orvtest::writeFile(page, "earlier page");
    // Takes the write permission from all three classes, so it does not matter which of them the
    // saving user falls into.
    std::filesystem::permissions(orvtest::fsPath(page), std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::group_write |
                                                            std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    // Opens the folder to everyone, so that the refusal can only come from the page itself.
    if (!orvtest::OnWindows) std::filesystem::permissions(orvtest::fsPath(dir.path()), std::filesystem::perms::all);
    // "<message>|<html text>|<notice folder>".
    const std::function<std::string()> save = [&] {
        Session s;
        // An earlier notice is needed to tell a notice that was kept from one that was never set.
        s.mainWindow.showSaveNotice("/earlier");
        s.state.BaseFolder.setText(dir.path());
        s.state.HtmlText.setText("page\r\n");
        return orvtest::messageOf([&] { SaveMap(s.state, s.mainWindow); }) + "|" + s.state.HtmlText.text() + "|" +
               s.mainWindow.savedFolder;
    };
    const std::optional<std::string> report =
        orvtest::OnWindows ? std::optional<std::string>(save()) : orvtest::runAsNobody(save);
    // No report means the user could not be switched. As root the write would succeed, so the test
    // is skipped and not failed.
    if (!report) GTEST_SKIP() << "cannot switch to the user nobody to be denied the write";
    EXPECT_EQ(*report, "Cannot create file \"" + page + "\". " +
                           orvtest::perSystem("Permission denied", orvtest::systemText(5)) + "|page\r\n|/earlier");
    EXPECT_EQ(orvtest::readFile(page), "earlier page");
}

TEST(SaveMap, WriteProtectedFolderFailsAndKeepsTheEarlierNotice) {
    if (orvtest::OnWindows)
        GTEST_SKIP() << "Windows: no POSIX modes, and no other user to run the save as (a read-only page: "
                        "ReadOnlyPageFailsAndKeepsTheEarlierNotice)";
    using std::filesystem::perms;
    orvtest::TempFolder dir;
    const std::string locked = dir.path() + "/locked";
    std::filesystem::create_directory(locked);
    const perms readable = perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                           perms::others_read | perms::others_exec;
    // The other user must be able to pass through the outer folder to reach the locked one. The
    // owner keeps the write permission there, which removing the locked folder at the end
    // requires.
    std::filesystem::permissions(dir.path(), readable | perms::owner_write);
    // Set after the folder is made: reading and entering stay allowed, so creating the file is the
    // step that fails.
    std::filesystem::permissions(locked, readable);

    // The save runs in a child process, as another user when the tests run as root; the child reports
    // "<message>|<html text>|<notice folder>".
    const std::optional<std::string> report = orvtest::runAsNobody([&] {
        Session s;
        s.mainWindow.showSaveNotice("/earlier");
        s.state.BaseFolder.setText(locked);
        s.state.HtmlText.setText("page\r\n");
        return orvtest::messageOf([&] { SaveMap(s.state, s.mainWindow); }) + "|" + s.state.HtmlText.text() + "|" +
               s.mainWindow.savedFolder;
    });
    if (!report) GTEST_SKIP() << "cannot switch to the user nobody to be denied the write";
    EXPECT_EQ(*report, "Cannot create file \"" + locked + "/index_QZ5.htm\". Permission denied|page\r\n|/earlier");
    // The refused save must not leave an empty page behind either.
    EXPECT_FALSE(std::filesystem::exists(locked + "/index_QZ5.htm"));
}

TEST(ColorToHex, TwoUpperCaseDigitsPerComponentRedFirst) {
    // Red sits in the lowest byte of the number but comes first in the text: 0x0A0B0C has red 0C,
    // green 0B and blue 0A. The fourth byte is ignored, as 0xFFFFFFFF shows.
    const std::vector<std::pair<std::uint32_t, std::string>> cases = {
        {0xFF0000, "#0000FF"}, {0xFF00FF, "#FF00FF"}, {0, "#000000"},
        {0x030201, "#010203"}, {0x0A0B0C, "#0C0B0A"}, {0xFFFFFFFF, "#FFFFFF"},
    };
    for (const auto& [colour, text] : cases) EXPECT_EQ(ColorToHex(colour), text) << colour;
}

TEST(StrToInt, ConvertsLikeTheFontSizeBox) {
    // Accepted are leading spaces, then one sign, then an optional hexadecimal prefix, which may
    // be a dollar sign, 0x or a bare x. The smallest value is written as a difference because
    // 2147483648 does not fit an int before the minus is applied.
    const std::vector<std::pair<std::string, std::int32_t>> good = {
        {"5", 5},
        {" 6", 6},
        {"   6", 6},
        {"06", 6},
        {"$6", 6},
        {"+4", 4},
        {"0x6", 6},
        {"0X1f", 31},
        {"x10", 16},
        {"X10", 16},
        {"-6", -6},
        {"-$A", -10},
        {"0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"$7FFFFFFF", 2147483647},
    };
    for (const auto& [text, value] : good) EXPECT_EQ(StrToInt(text), value) << text;

    // Numbers past either end of the 32-bit range fail and do not wrap, even one too long for 64
    // bits. A sign or prefix without digits fails, and so does a blank after the number. The last
    // text is split in two so that the 6 is not read as part of the hexadecimal escape.
    const std::vector<std::string> bad = {"abc", "", "   ", "6 ", "2147483648", "-2147483649", "+", "-", "$", "0x",
                                          "--6", "+-6", "- 6", "6a", "$G", "1.5", "99999999999999999999",
                                          // Blanks are spaces: no other white space or control character.
                                          "\t6", "\n6", " \t6",
                                          "\x01"
                                          "6"};
    for (const std::string& text : bad) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const Error& e) {
            // The message quotes the text unchanged, blanks and control characters included.
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
        }
    }
}

TEST(PrepareMapParameters, FillsTheGridAndShowsTheWindow) {
    Session s;
    s.state.MapList.setText("a.txt\r\nTom & Jerry.mp3\r\n\r\n");
    s.state.BaseFolder.setText("/data");
    PrepareMapParameters(s.state, s.params);

    EXPECT_TRUE(s.params.visible());
    EXPECT_EQ(s.params.title(), "Список директории /data");
    EXPECT_EQ(s.state.LinkTargets, (std::vector<std::string>{"a.txt", "Tom & Jerry.mp3", ""}));
    // One heading row and three names. The empty line at the end of the list is a name too and
    // gets its own row.
    ASSERT_EQ(s.params.gridRowCount(), 4);
    // Indexed by row first, whereas cell and setCell take the column first. The second column
    // starts out as the name escaped for HTML.
    const std::vector<std::vector<std::string>> rows = {{"Имя файла/папки ", "HTML соответствие"},
                                                        {"a.txt", "a.txt"},
                                                        {"Tom & Jerry.mp3", "Tom &amp; Jerry.mp3"},
                                                        {"", ""}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(s.params.cell(column, row), rows[row][column]) << column << "," << row;

    // Each run fills the grid anew from the list, edits lost.
    s.params.setCell(1, 1, "edited");
    s.state.MapList.setText("");
    PrepareMapParameters(s.state, s.params);
    EXPECT_EQ(s.params.gridRowCount(), 1);
    EXPECT_EQ(s.params.cell(0, 0), "Имя файла/папки ");
    EXPECT_TRUE(s.state.LinkTargets.empty());
}

TEST(ParamsWindow, TitleResetAndHintsChangeOnlyOnRealChanges) {
    Session s;
    s.state.BaseFolder.setText("/data");
    // The title before the window is first shown; showing it puts in the default title made from
    // the folder.
    EXPECT_EQ(s.params.title(), "Edit1");
    EXPECT_EQ(s.params.hintLines(), InitialHints);

    // Setting the default title is a real change, so the hint moves from the initial text to that
    // of the title.
    s.params.showWindow();
    EXPECT_EQ(s.params.title(), "Список директории /data");
    EXPECT_EQ(s.params.hintLines(), TitleHintLines);

    s.params.setFontSizeText("5");  // the text it holds: no change
    EXPECT_EQ(s.params.hintLines(), TitleHintLines);
    s.params.setFontSizeText("6");
    EXPECT_EQ(s.params.hintLines(), FontSizeHintLines);
    // The title and the file name below are already the current ones, so neither call may take the
    // hint away from the font size.
    s.params.setTitle("Список директории /data");
    EXPECT_EQ(s.params.hintLines(), FontSizeHintLines);
    s.params.setFileName("index_QZ5.htm");
    EXPECT_EQ(s.params.hintLines(), FontSizeHintLines);
    s.params.setFileName("map.htm");
    EXPECT_EQ(s.params.hintLines(), FileNameHintLines);

    // Coming back from another window with the default title: no change, the hint stays.
    s.params.activate();
    EXPECT_EQ(s.params.hintLines(), FileNameHintLines);

    // A typed title lasts only until the user comes back to the window.
    s.params.setTitle("Мои файлы");
    EXPECT_EQ(s.params.hintLines(), TitleHintLines);
    // Moves the hint away from the title first. Otherwise it would already be the title's, and the
    // check after activate could not show that the reset counts as a change.
    s.params.setFileName("other.htm");
    s.params.activate();
    EXPECT_EQ(s.params.title(), "Список директории /data");
    EXPECT_EQ(s.params.hintLines(), TitleHintLines);

    TitleReset(s.state, s.params);
    // The default title is built from the folder at the time of the call, so a new folder shows
    // only after the next reset.
    s.state.BaseFolder.setText("/other");
    TitleReset(s.state, s.params);
    EXPECT_EQ(s.params.title(), "Список директории /other");
}

TEST(ColourOperations, CancelTakesTheLastConfirmedColourBlackBeforeAny) {
    Session s;
    EXPECT_EQ(s.state.LinkColor.text(), "#0000FF");
    EXPECT_EQ(s.state.VLinkColor.text(), "#FF00FF");

    // Cancelling still applies a colour: the one the dialog last confirmed, which is 0, black,
    // before any.
    s.dialog.cancelNext();
    ChooseBackgroundColour(s.state, s.params, s.dialog);
    EXPECT_EQ(s.state.BgColor, "#000000");
    EXPECT_EQ(s.params.backgroundPreview, std::optional<std::uint32_t>(0));

    // 0x3020FF has red FF, green 20 and blue 30, hence #FF2030. The state keeps the text, the
    // preview the number.
    s.dialog.confirmNext(0x3020FF);
    ChooseBackgroundColour(s.state, s.params, s.dialog);
    EXPECT_EQ(s.state.BgColor, "#FF2030");
    // All four operations share one dialog, so a cancelled text colour becomes the colour just
    // confirmed for the background.
    s.dialog.cancelNext();
    ChooseTextColour(s.state, s.params, s.dialog);
    EXPECT_EQ(s.state.TextColor, "#FF2030");
    EXPECT_EQ(s.params.textPreview, std::optional<std::uint32_t>(0x3020FF));

    s.dialog.confirmNext(0x00FF00);
    ChooseLinkColour(s.state, s.params, s.dialog);
    EXPECT_EQ(s.state.LinkColor.text(), "#00FF00");
    EXPECT_EQ(s.params.linkPreview, std::optional<std::uint32_t>(0x00FF00));
    // The same carrying over from links to visited links, which loses the earlier default of the
    // visited colour.
    s.dialog.cancelNext();
    ChooseVisitedLinkColour(s.state, s.params, s.dialog);
    EXPECT_EQ(s.state.VLinkColor.text(), "#00FF00");
    EXPECT_EQ(s.params.visitedLinkPreview, std::optional<std::uint32_t>(0x00FF00));
    EXPECT_EQ(s.state.BgColor, "#FF2030");
    EXPECT_EQ(s.dialog.runs(), 5);
}

TEST(MakeParameterisedMap, BuildsFromTheGridAndHandsThePageToStep3) {
    Session s;
    s.state.MapList.setText("a.txt\r\nb.txt\r\nc.txt\r\n");
    s.state.BaseFolder.setText("/data");
    PrepareMapParameters(s.state, s.params);
    s.state.MapList.setText("changed\r\n");  // the page follows the grid, not the list
    // The second column is HTML, so markup typed there reaches the page as it stands and is not
    // escaped again.
    s.params.setCell(1, 2, "<b>B</b>");
    // An emptied target keeps its row: the link leads nowhere but still shows its text, and
    // targets and texts stay paired.
    s.params.setCell(0, 3, "");
    s.params.setFileName("map.htm");
    s.params.setFontSizeText("4");
    s.dialog.confirmNext(0xFFFFFF);
    ChooseBackgroundColour(s.state, s.params, s.dialog);
    s.mainWindow.page = 1;

    MakeParameterisedMap(s.state, s.params, s.mainWindow);

    EXPECT_EQ(s.state.LinkTargets, (std::vector<std::string>{"a.txt", "b.txt", ""}));
    EXPECT_EQ(s.state.LinkTexts, (std::vector<std::string>{"a.txt", "<b>B</b>", "c.txt"}));
    EXPECT_EQ(s.state.FontSize, "4");
    EXPECT_EQ(s.state.PageFileName.text(), "map.htm");
    // The text colour is empty because none was chosen; the two link colours are the defaults of
    // the state.
    PageParameters p{"Список директории /data", "#FFFFFF", "", "#0000FF", "#FF00FF", "4"};
    EXPECT_EQ(s.state.HtmlText.text(), joinEntries(parameterisedPage(p, s.state.LinkTargets, s.state.LinkTexts)));
    // This page has 17 fixed lines, one more than the quick one, and three links. The links start
    // at index 10 in both.
    EXPECT_EQ(s.state.HtmlText.lineCount(), 20u);
    const auto lines = s.state.HtmlText.lines();
    EXPECT_EQ(lines[11], "<font size=\"4\"><a href=\"b.txt\"><p><b>B</b></p></a></font>");
    EXPECT_EQ(lines[12], "<font size=\"4\"><a href=\"\"><p>c.txt</p></a></font>");
    // With the default title, lines 4 and 9 are those of the quick map.
    const auto quick = quickMapPage("/data", {});
    EXPECT_EQ(lines[4], quick[4]);
    EXPECT_EQ(lines[9], quick[9]);

    // Success closes this window, shows the main window once at the third step and turns three of
    // its controls off. A failed build does none of this.
    EXPECT_FALSE(s.params.visible());
    EXPECT_EQ(s.mainWindow.showCount, 1);
    EXPECT_EQ(s.mainWindow.page, 2);
    EXPECT_FALSE(s.mainWindow.openEnabled);
    EXPECT_FALSE(s.mainWindow.saveEnabled);
    EXPECT_FALSE(s.mainWindow.paramsEnabled);
}

TEST(MakeParameterisedMap, FontSizeTable) {
    // The number is read first and then checked, so other spellings of 6 are stored as a plain 6.
    // A number that reads well but is no size on offer, such as 7, 0 or -3, becomes 5 without an
    // error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"5", "5"},  {"7", "5"},  {"0", "5"},   {"-6", "5"}, {" 6", "6"}, {"06", "6"},
        {"$6", "6"}, {"+4", "4"}, {"0x6", "6"}, {"3", "3"},  {"-3", "5"}, {"2147483647", "5"},
    };
    for (const auto& [text, size] : cases) {
        // A new Session per case, since a finished build closes the window and stores its size.
        Session s;
        s.state.MapList.setText("a\r\n");
        PrepareMapParameters(s.state, s.params);
        s.params.setFontSizeText(text);
        MakeParameterisedMap(s.state, s.params, s.mainWindow);
        EXPECT_EQ(s.state.FontSize, size) << text;
        EXPECT_EQ(s.state.HtmlText.lines().at(10), "<font size=\"" + size + "\"><a href=\"a\"><p>a</p></a></font>");
    }
}

TEST(MakeParameterisedMap, FontSizeErrorLeavesThePartialState) {
    for (const std::string text : {"abc", "", "6 ", "2147483648"}) {
        SCOPED_TRACE("'" + text + "'");
        Session s;
        s.state.MapList.setText("a.txt\r\nb.txt\r\n");
        PrepareMapParameters(s.state, s.params);
        // The edit and the values set below differ from what a fresh Session holds, so each check
        // can tell a step that ran from one that did not.
        s.params.setCell(1, 1, "A");
        s.params.setFileName("map.htm");
        s.params.setFontSizeText(text);
        s.state.FontSize = "3";
        s.state.HtmlText.setText("earlier page\r\n");
        s.mainWindow.page = 1;

        try {
            MakeParameterisedMap(s.state, s.params, s.mainWindow);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
            EXPECT_EQ(messageBoxText(e.what()), "'" + text + "' is not a valid integer value.");
        }
        // Targets, texts and the file name are taken over before the font size is read, so they
        // keep their new values despite the error.
        EXPECT_EQ(s.state.LinkTargets, (std::vector<std::string>{"a.txt", "b.txt"}));
        EXPECT_EQ(s.state.LinkTexts, (std::vector<std::string>{"A", "b.txt"}));
        // The page already has all its lines, 17 fixed and 2 for links, but they are still empty:
        // the earlier page is lost when the size turns out to be bad.
        EXPECT_EQ(s.state.HtmlText.text(), crlfTimes(19));
        EXPECT_EQ(s.state.PageFileName.text(), "map.htm");
        EXPECT_EQ(s.state.FontSize, "3");
        // The window stays open for another try, and the main window has not been told anything.
        EXPECT_TRUE(s.params.visible());
        EXPECT_EQ(s.mainWindow.page, 1);
        EXPECT_EQ(s.mainWindow.showCount, 0);
        EXPECT_TRUE(s.mainWindow.paramsEnabled);
        EXPECT_TRUE(s.mainWindow.saveEnabled);
    }
}

TEST(MakeParameterisedMap, EmptyGridGivesSeventeenLines) {
    Session s;
    s.state.MapList.setText("");
    PrepareMapParameters(s.state, s.params);
    MakeParameterisedMap(s.state, s.params, s.mainWindow);
    EXPECT_EQ(s.state.HtmlText.lineCount(), 17u);
    // With no names only the fixed lines remain. The text colour is empty here, where the quick
    // map writes black.
    EXPECT_EQ(s.state.HtmlText.lines().at(8), "<body bgcolor=\"\" text=\"\" link=\"#0000FF\" vlink=\"#FF00FF\">");
}
