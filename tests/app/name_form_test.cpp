#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/Cp1251.h"
#include "app/NameForm.h"
#include "app/TextList.h"
#include "support/TempFolder.h"

using namespace orv;

namespace {

// Names a file system holds and a line cannot as they stand: line breaks of every kind, bytes that are no
// UTF-8 (a Latin-1 name, a lone lead or continuation byte, an overlong form, an encoded surrogate, a cut
// sequence), and text that looks like the line form's own references.
const std::vector<std::string> HardNames = {
    "line\nfeed.txt",
    "carriage\rreturn",
    "crlf\r\n",
    "ls\xE2\x80\xA8.txt",
    "ps\xE2\x80\xA9.txt",
    "caf\xE9.txt",
    "d\xFFir",
    "\x80lead",
    "\xBF",
    "overlong\xC0\xAF",
    "surrogate\xED\xA0\x80",
    "cut\xE6\x97",
    "&#26085;",
    "&#38;",
    "&#10;",
    "&#56553;",
    "&#55296;",
    "&#0;",
    "&&#65;;",
    "a&b",
    "&",
    "&#",
    "&#;",
    "&#x41;",
    "Фото 日本 😀",
    "\xEF\xBF\xBD",
    "",
};

bool isValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = decodeCharacter(text, i, cp);
        if (length == 1 && static_cast<unsigned char>(text[i]) >= 0x80) return false;
        i += length;
    }
    return true;
}

bool holdsLineBreak(const std::string& line) {
    return line.find_first_of("\r\n") != std::string::npos || line.find("\xE2\x80\xA8") != std::string::npos ||
           line.find("\xE2\x80\xA9") != std::string::npos;
}

}  // namespace

TEST(NameForm, EveryNameComesBackByteForByteFromALineAViewCanHold) {
    std::vector<std::string> names = HardNames;
    std::string allBytes;
    for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
    names.push_back(allBytes);
    // Random bytes, the characters that matter most often among them.
    std::mt19937 random(20261215);
    const std::string alphabet = "&#;0123456789\r\nab\xE2\x80\xA8\xA9\xD0\xA4\xE9\xFF";
    for (int k = 0; k < 3000; ++k) {
        std::string name;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            name += random() % 4 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
        names.push_back(name);
    }
    for (const std::string& name : names) {
        const std::string line = nameToLine(name);
        EXPECT_EQ(lineToName(line), name) << line;
        EXPECT_TRUE(isValidUtf8(line)) << line;
        EXPECT_FALSE(holdsLineBreak(line)) << line;
    }
}

TEST(NameForm, TheLineForm) {
    const struct {
        std::string name, line;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"Фото 日本.txt", "Фото 日本.txt"},
        {"line\nfeed", "line&#10;feed"},
        {"cr\r\nlf", "cr&#13;&#10;lf"},
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "ls&#8232;ps&#8233;"},
        {"caf\xE9.txt", "caf&#56553;.txt"},
        {"d\xFFir", "d&#56575;ir"},
        {"\x80lead", "&#56448;lead"},
        // An "&" is written as a reference only where it would be read as one.
        {"&#26085;", "&#38;#26085;"},
        {"&#38;", "&#38;#38;"},
        {"Tom & Jerry", "Tom & Jerry"},
        {"&#;&#x41;&#0;&#55296;", "&#;&#x41;&#0;&#55296;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nameToLine(c.name), c.line);
        EXPECT_EQ(lineToName(c.line), c.name);
    }
    // A reference typed into a view stands for its character like the writer's own.
    EXPECT_EQ(lineToName("&#26085;&#0026085;"), "日日");
}

TEST(NameForm, ThePageTextOfAName) {
    const struct {
        std::string name, text;
    } cases[] = {
        {"a&b <c> \"d\" 'e'", "a&amp;b &lt;c&gt; &quot;d&quot; &#39;e&#39;"},
        {"line\nfeed\rx", "line&#10;feed&#13;x"},
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "ls&#8232;ps&#8233;"},
        {"caf\xE9.txt", "caf\xEF\xBF\xBD.txt"},
        {"&#26085;", "&amp;#26085;"},
        {"Фото 日本", "Фото 日本"},
    };
    for (const auto& c : cases) EXPECT_EQ(nameToPageText(c.name), c.text);
}

// The page written straight in Windows-1251 shows every name as the view's page text converted does, and
// within the room it is given: a name of stray bytes or quotes alone grows the most.
TEST(NameForm, ThePageTextInWindows1251IsTheViewsTextConverted) {
    std::vector<std::string> names = HardNames;
    names.insert(names.end(), {"a&b <c> \"d\" 'e'", "Ёлка ёж № €—ґ\xC2\xA0", "λ &#955; é\xC2\x98", "日本 😀 \xF0\x9F",
                               std::string(9, '\xFF'), std::string(9, '"'), std::string(200, 'x') + "Ж"});
    for (const std::string& name : names) {
        const std::size_t room = PageTextRoom * name.size();
        std::string bytes(room + 16, '#');
        const std::size_t length = static_cast<std::size_t>(writePageTextCp1251(bytes.data(), name) - bytes.data());
        EXPECT_LE(length, room) << name;
        bytes.resize(length);
        EXPECT_EQ(bytes, toCp1251(nameToPageText(name))) << name;
    }
}

// The line form goes through a list file and back unchanged: the file's own references for characters
// outside Windows-1251 never swallow the line form's.
TEST(NameForm, ListFilesGiveBackEveryName) {
    orvtest::TempFolder dir;
    std::vector<std::string> lines;
    for (const std::string& name : HardNames) lines.push_back(nameToLine(name));
    const auto namesIn = [](const std::string& viewText) {
        std::vector<std::string> names;
        for (const std::string& line : splitLines(viewText)) names.push_back(lineToName(line));
        return names;
    };
    writeEntries(dir / "entries.txt", lines);
    EXPECT_EQ(namesIn(readWholeText(dir / "entries.txt")), HardNames);
    writeLineByLine(dir / "lines.txt", lines);
    EXPECT_EQ(namesIn(readWholeText(dir / "lines.txt")), HardNames);
    writeWholeText(dir / "whole.txt", joinEntries(lines));
    EXPECT_EQ(readWholeText(dir / "whole.txt"), joinEntries(lines));
}
