/*
 * Checks the HTML list pages line by line against expected lines built here, then checks that the
 * Windows-1251 writers give the same page as bytes. The helpers assemble a page as header, entries
 * and tail, or take a link line apart again so that its target and text can be compared with the
 * original name. The quick map is the reference: its lines joined must equal its text, that text
 * converted must equal the streamed bytes, and the streamed bytes of a whole list must equal those
 * of the same list handed over in parts. The last tests pin down the two escapings, one for link
 * targets and one for shown text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Cp1251.h"
#include "app/Platform.h"
#include "htmlmap/Page.h"
#include "support/Url.h"

using namespace orv;

using orvtest::percentDecode;

namespace {

const std::string Line1 = "<!--Created with the  Орвиста 2.11  HTML map generator-->";
const std::string Line2 = "<!--This page lists the files and folders of the folder it is saved in-->";

// The first list is taken by value and grown, so calls can be nested, header with entries and then
// tail, without changing the shared constants.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> quickHeader(const std::string& folder) {
    return {"<html>",
            Line1,
            Line2,
            "<head><meta charset=\"windows-1251\">",
            "  <title>Список директории " + folder + "</title>",
            "  <meta name=\"description\" content=\"\">",
            "  <meta name=\"keywords\" content=\"\">",
            "</head>",
            "<body bgcolor=\"\" text=\"#000000\" link=\"#0000FF\" vlink=\"#FF00FF\">",
            "<h1>Список директории " + folder + "</h1>"};
}

// The empty strings are lines of the page and count in its size: an empty quick map has 10 + 6 =
// 16 lines.
const std::vector<std::string> QuickTail = {"", "", "</body>", "</html>", "", ""};
// One empty line longer than the quick map's tail, so the two are not interchangeable.
const std::vector<std::string> ParamsTail = {"", "", "</body>", "</html>", "", "", ""};

// Undoes the escaping in a single pass from left to right. What has been written out is not looked
// at again, so "&amp;lt;" gives "&lt;" and not "<". References other than these five, numeric ones
// included, are copied unchanged.
std::string htmlUnescape(std::string text) {
    const std::vector<std::pair<std::string, std::string>> refs = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [ref, ch] : refs) {
            if (text.compare(i, ref.size(), ref) == 0) {
                out += ch;
                i += ref.size();
                replaced = true;
                break;
            }
        }
        // Copying byte by byte keeps UTF-8 sequences whole, since none of their bytes can begin a
        // reference.
        if (!replaced) out += text[i++];
    }
    return out;
}

// The search resumes one byte after each hit, so overlapping hits count too: "aa" occurs twice in
// "aaa".
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Takes the text from the first `open` to the nearest `close` after it. For "<p>x</p>" the
// positions are 0 and 4, so it returns 4 - 0 - 3 = 1 character, "x". A missing mark gives a
// "<missing ...>" text, which makes the comparison fail readably instead of throwing.
std::string between(const std::string& text, const std::string& open, const std::string& close) {
    const auto start = text.find(open);
    if (start == std::string::npos) return "<missing " + open + ">";
    const auto end = text.find(close, start + open.size());
    if (end == std::string::npos) return "<missing " + close + ">";
    return text.substr(start + open.size(), end - start - open.size());
}

}  // namespace

TEST(QuickMapPage, EmptyListGivesSixteenLines) {
    EXPECT_EQ(quickMapPage("/data/Фото", {}), concat(quickHeader("/data/Фото"), QuickTail));
}

TEST(QuickMapPage, OneAndThreeEntries) {
    EXPECT_EQ(
        quickMapPage("/d", {"readme.txt"}),
        concat(concat(quickHeader("/d"), {"<font size=\"5\"><a href=\"readme.txt\"><p>readme.txt</p></a></font>"}),
               QuickTail));

    // An empty name still gets its own line, so entry k stays at index 10 + k.
    const auto page = quickMapPage("/d", {"a.txt", "", "sub/b.txt"});
    EXPECT_EQ(page,
              concat(concat(quickHeader("/d"), {"<font size=\"5\"><a href=\"a.txt\"><p>a.txt</p></a></font>",
                                                "<font size=\"5\"><a href=\"\"><p></p></a></font>",
                                                "<font size=\"5\"><a href=\"sub/b.txt\"><p>sub/b.txt</p></a></font>"}),
                     QuickTail));
    // 10 header lines, 3 entries and 6 tail lines; "</body>" is the third tail line, hence index
    // 10 + 3 + 2 = 15.
    ASSERT_EQ(page.size(), 19u);
    EXPECT_EQ(page[15], "</body>");
    EXPECT_EQ(page[16], "</html>");
}

// A list line holds a name in its line form: the link goes to the name's real bytes and the text shows the
// name, a line break as its reference and a stray byte as U+FFFD.
TEST(QuickMapPage, LineFormEntriesLinkToTheNamesTheyStandFor) {
    // In the second name "&#38;" is a literal "&", so the file is called "&#65;.txt" and must not
    // turn into "A.txt". In the last one the character and its reference name the same letter, so
    // both give the same link bytes and the same text.
    EXPECT_EQ(quickMapPage("/d", {"a&#13;&#10;b.txt", "&#38;#65;.txt", "&#56575;x.txt", "p&#8232;q", "λ &#955;"}),
              concat(concat(quickHeader("/d"),
                            {"<font size=\"5\"><a href=\"a%0D%0Ab.txt\"><p>a&#13;&#10;b.txt</p></a></font>",
                             "<font size=\"5\"><a href=\"%26%2365%3B.txt\"><p>&amp;#65;.txt</p></a></font>",
                             "<font size=\"5\"><a href=\"%FFx.txt\"><p>\xEF\xBF\xBDx.txt</p></a></font>",
                             "<font size=\"5\"><a href=\"p%E2%80%A8q\"><p>p&#8232;q</p></a></font>",
                             "<font size=\"5\"><a href=\"%CE%BB%20%CE%BB\"><p>λ λ</p></a></font>"}),
                     QuickTail));
}

TEST(QuickMapPage, FolderInTitleIsHtmlText) {
    // The folder holds all five escaped characters; the "&" of a reference just produced must not
    // be escaped a second time.
    const auto page = quickMapPage("/d/<b>&\"'", {});
    EXPECT_EQ(page[4], "  <title>Список директории /d/&lt;b&gt;&amp;&quot;&#39;</title>");
    EXPECT_EQ(page[9], "<h1>Список директории /d/&lt;b&gt;&amp;&quot;&#39;</h1>");
}

TEST(QuickMapPage, TextIsTheLinesJoined) {
    const std::vector<std::vector<std::string>> lists = {
        {},
        {""},
        {"a.txt", "", "Фото/日本 #1.jpg", "Tom & Jerry's <b>\"x\".mp3", "100%~_-.", "a\r\nb", "\xFF"},
    };
    for (const auto& targets : lists) {
        std::string expected;
        // The last line gets a break as well, so the text always ends in "\r\n".
        for (const std::string& line : quickMapPage("/d/<&>", targets)) expected += line + "\r\n";
        const std::string text = quickMapPageText("/d/<&>", targets);
        EXPECT_EQ(text, expected) << targets.size();
    }
}

// The page written straight in Windows-1251 is the view's page converted, byte for byte, for list lines of
// every kind a name gives (its line form: "&#955;" stands for the character, "&#38;" for a literal "&"),
// with or without a break after the last line, and in slices that each end at the end of a line.
TEST(QuickMapPage, TheWindows1251PageIsTheViewsPageConverted) {
    // Mixes characters that Windows-1251 has, such as "Ё", "№" and "€", with ones it lacks, such
    // as "λ", "é" and the emoji, each written directly or as a reference.
    const std::vector<std::string> names = {"a.txt",
                                            "Tom & Jerry's <b>\"x\".mp3",
                                            "Ёлка/ёжик № 5 — €.txt",
                                            "λ.txt",
                                            "日本/😀.txt",
                                            "&#955; is λ",
                                            "&#38;#955; stays text",
                                            "line&#10;feed&#13;&#8232;",
                                            "caf&#56553;.txt",
                                            "/boot.ini",
                                            "",
                                            "100%~_-.",
                                            "é\xC2\xA0ґ"};
    std::string big;
    // The size is checked only after a full round of names, so the list ends a little above 786432
    // bytes with every kind of name in it. The running size in each line makes the lines differ.
    while (big.size() < 3 * (1u << 18))
        for (const std::string& name : names) big += "папка " + std::to_string(big.size()) + "/" + name + "\r\n";
    // A single line of 524288 bytes, twice the size the slice count is checked against below,
    // which still may not be cut in the middle.
    const std::string longLine(1u << 19, 'x');
    const std::string lists[] = {"", "\r\n", "a.txt", "a.txt\r\n\r\nb c.txt\r\n", big, big + longLine + "λ\r\nЖ"};
    for (const std::string& list : lists) {
        std::vector<std::string> lines;
        // Splits the list as the writer is expected to: "" gives no line, "\r\n" gives one empty
        // line, and a break at the very end adds no further line. Without a last break, `start`
        // lands past the end and the loop stops.
        for (std::size_t start = 0; start < list.size();) {
            std::size_t brk = list.find("\r\n", start);
            if (brk == std::string::npos) brk = list.size();
            lines.push_back(list.substr(start, brk - start));
            start = brk + 2;
        }
        for (const std::string& folder : {std::string("/d/Фото &#955; <&>"), std::string("/")}) {
            std::string bytes;
            std::size_t slices = 0;
            writeQuickMapCp1251(folder, list, [&](std::string_view slice) {
                // A slice must hold at least two bytes: for a shorter one the subtraction wraps
                // around and `substr` throws.
                EXPECT_EQ(slice.substr(slice.size() - 2), "\r\n");
                bytes += slice;
                ++slices;
            });
            EXPECT_EQ(bytes, toCp1251(quickMapPageText(folder, lines))) << list.size();
            // Ties slicing to size in both directions: up to 262144 bytes of list give at most two
            // slices, anything larger at least three.
            EXPECT_EQ(slices > 2, list.size() > (1u << 18)) << list.size();
        }
    }
}

// Lines in parts made side by side give the page of the same lines handed over whole, every part told written
// in order; a part that fails, whichever thread makes it, fails the page there, after the parts before it.
TEST(QuickMapPage, PartsMadeSideBySideGiveThePageOfTheWholeList) {
    // Part p gets (p * 37) % 300 lines, so the sizes are uneven: part 0 is empty, part 8 has 296
    // lines and part 9 only 33.
    std::vector<std::vector<std::string>> parts(41);
    std::string whole;
    for (std::size_t p = 0; p < parts.size(); ++p)
        for (std::size_t i = 0; i < (p * 37) % 300; ++i) {
            parts[p].push_back("п " + std::to_string(p) + "/" + std::to_string(i) + (i % 7 ? ".txt" : " &#955; & <x>"));
            whole += parts[p].back() + "\r\n";
        }
    const std::string folder = "/d/Фото";
    std::string expected;
    writeQuickMapCp1251(folder, whole, [&](std::string_view slice) { expected += slice; });
    for (const bool concurrent : {true, false}) {
        // `parts.size()` matches no part, so that round is the one without a failure.
        for (const std::size_t failing : {parts.size(), std::size_t{7}, std::size_t{8}}) {
            LineSource source;
            source.parts = parts.size();
            source.concurrent = concurrent;
            // May run on several threads at once when `concurrent` is set; it only reads `parts`,
            // which no longer changes. The failing part throws before handing over a line.
            source.lines = [&](std::size_t part, const std::function<void(std::string_view)>& take) {
                if (part == failing) throw std::runtime_error("part " + std::to_string(part));
                for (const std::string& line : parts[part]) take(line);
            };
            std::vector<std::size_t> written;
            // Appends without a lock, so calls of it must not overlap; the same goes for the slice
            // callback that fills `bytes`.
            source.written = [&written](std::size_t part) { written.push_back(part); };
            std::string bytes, error;
            try {
                writeQuickMapLinesCp1251(folder, source, [&](std::string_view slice) {
                    EXPECT_EQ(slice.substr(slice.size() - 2), "\r\n");
                    bytes += slice;
                });
            } catch (const std::runtime_error& e) {
                error = e.what();
            }
            // The parts expected to be told written: 0 to 40 when nothing fails, 0 to 6 when part
            // 7 does.
            std::vector<std::size_t> before(std::min(failing, parts.size()));
            for (std::size_t p = 0; p < before.size(); ++p) before[p] = p;
            EXPECT_EQ(written, before) << concurrent << failing;
            if (failing == parts.size()) {
                EXPECT_EQ(bytes, expected) << concurrent;
                EXPECT_EQ(error, "");
            } else {
                // After a failure the bytes are not compared, only the error that came through and
                // the parts told written before it.
                EXPECT_EQ(error, "part " + std::to_string(failing));
            }
        }
    }
}

TEST(ParameterisedPage, DefaultsAndCounts) {
    PageParameters p;
    p.title = "Список директории /d";
    p.linkColor = "#0000FF";
    p.vlinkColor = "#FF00FF";
    p.fontSize = "5";
    std::vector<std::string> header = quickHeader("/d");
    // Unlike the quick map, no chosen text colour leaves it empty.
    header[8] = "<body bgcolor=\"\" text=\"\" link=\"#0000FF\" vlink=\"#FF00FF\">";

    EXPECT_EQ(parameterisedPage(p, {}, {}), concat(header, ParamsTail));
    // The two lists are paired by index and treated differently: the target is percent-encoded,
    // while the text is already HTML and goes in as it stands, so "&amp;" is not escaped again.
    EXPECT_EQ(
        parameterisedPage(p, {"a b.txt"}, {"A &amp; B"}),
        concat(concat(header, {"<font size=\"5\"><a href=\"a%20b.txt\"><p>A &amp; B</p></a></font>"}), ParamsTail));

    p.title = "Мои <файлы>";
    p.bgColor = "#102030";
    p.textColor = "#000000";
    p.linkColor = "#00FF00";
    p.vlinkColor = "#0A0B0C";
    p.fontSize = "3";
    // An empty target or an empty text does not drop the entry. The title, unlike the entry texts,
    // is plain text and does get escaped.
    const auto page = parameterisedPage(p, {"a", "", "c"}, {"<i>A</i>", "B", ""});
    EXPECT_EQ(page,
              concat(concat(std::vector<std::string>{"<html>", Line1, Line2, "<head><meta charset=\"windows-1251\">",
                                                     "  <title>Мои &lt;файлы&gt;</title>",
                                                     "  <meta name=\"description\" content=\"\">",
                                                     "  <meta name=\"keywords\" content=\"\">", "</head>",
                                                     "<body bgcolor=\"#102030\" text=\"#000000\" "
                                                     "link=\"#00FF00\" vlink=\"#0A0B0C\">",
                                                     "<h1>Мои &lt;файлы&gt;</h1>"},
                            {"<font size=\"3\"><a href=\"a\"><p><i>A</i></p></a></font>",
                             "<font size=\"3\"><a href=\"\"><p>B</p></a></font>",
                             "<font size=\"3\"><a href=\"c\"><p></p></a></font>"}),
                     ParamsTail));
    // 10 header lines, 3 entries and the 7 lines of the longer tail.
    EXPECT_EQ(page.size(), 20u);
}

TEST(LinkTarget, PercentEncodesAllButUnreservedAndSlash) {
    // Each byte of a UTF-8 character is encoded on its own, so "Ф" gives "%D0%A4". A name passed
    // here is taken literally: "&#65;" is encoded character by character and not read as a
    // reference, unlike a list line given to the quick map.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"readme.txt", "readme.txt"},
        {"A-Z_a~z/0.9", "A-Z_a~z/0.9"},
        {"a#1.txt", "a%231.txt"},
        {"100%.txt", "100%25.txt"},
        {"q?.txt", "q%3F.txt"},
        {"Tom & Jerry.mp3", "Tom%20%26%20Jerry.mp3"},
        {"Фото", "%D0%A4%D0%BE%D1%82%D0%BE"},
        {"日本.txt", "%E6%97%A5%E6%9C%AC.txt"},
        // "\\" is a separator on Windows, written "/" in a link; elsewhere it is part of a name.
        {"a\\b:c", platform::Separator == '\\' ? "a/b%3Ac" : "a%5Cb%3Ac"},
        {"&#65;", "%26%2365%3B"},
        // The files of a walked volume root stand as "/name": the link stays inside the page's folder.
        {"/boot.ini", "boot.ini"},
        {"//a/b", "a/b"},
        {"/", ""},
    };
    for (const auto& [name, encoded] : cases) EXPECT_EQ(encodeLinkTarget(name), encoded) << name;
}

TEST(HtmlText, EscapesTheFiveCharacters) {
    EXPECT_EQ(escapeHtml("a&b<c>d\"e'f Ж"), "a&amp;b&lt;c&gt;d&quot;e&#39;f Ж");
    // Text that is already escaped is escaped once more, so it must be applied exactly once to
    // plain text.
    EXPECT_EQ(escapeHtml("&amp;"), "&amp;amp;");
}

// Whatever a name holds, its link leads to it and it adds no markup to the page.
TEST(QuickMapPage, HostileNamesStayOneLinkEach) {
    // These names are chosen to survive the round trip: none holds a numeric reference, which a
    // list line would resolve, or a leading "/", which the link drops.
    const std::vector<std::string> names = {
        "a#1.txt",        "100%.txt", "q?.txt",           "Tom & Jerry.mp3", "<script>alert(1)</script>.htm",
        "say \"hi\".txt", "it's.txt", "Отчёт за май.doc", "日本.txt",        "x\"><a href=\"evil\">.txt",
        "sub/Фото 1.jpg"};
    const auto page = quickMapPage("/d", names);
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::string& line = page[10 + k];
        SCOPED_TRACE(names[k]);
        // The name that carries its own "<a href=" would raise this count and the next to 2 if its
        // markup came through.
        EXPECT_EQ(occurrences(line, "<a "), 1u);
        EXPECT_EQ(occurrences(line, "href=\""), 1u);
        EXPECT_EQ(occurrences(line, "<script"), 0u);
        EXPECT_EQ(occurrences(line, "\""), 4u);  // size="5" and href="..." only
        // Decoding link and text separately must give back the same name, which shows that neither
        // escaping loses or alters a character. Reading up to the next quote works because an
        // encoded target contains none.
        EXPECT_EQ(percentDecode(between(line, "href=\"", "\"")), names[k]);
        EXPECT_EQ(htmlUnescape(between(line, "<p>", "</p>")), names[k]);
    }
}
