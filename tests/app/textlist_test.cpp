/*
 * Checks how lists of lines travel between view texts, which separate lines with CR LF, and list
 * files, which hold Windows-1251 bytes with numeric references for what that code page lacks. The
 * file tests write through one of three writers and compare raw bytes, or place raw bytes and
 * compare the text read back. The later tests need no file: they pin down splitting, counting,
 * joining and appending on strings, then run the same operations through two view classes. One
 * rule runs through all of it: a final break ends the last line and does not open another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Platform.h"
#include "app/TextList.h"
#include "app/Views.h"
#include "support/FileText.h"
#include "support/TempFolder.h"

using namespace orv;
using orvtest::readFile;
using orvtest::writeFile;

namespace {

// The framework builds a new fixture object for each test, so every test gets its own folder and
// no file is carried over from another one.
class TextListFile : public ::testing::Test {
protected:
    orvtest::TempFolder dir;
    // Initialised from dir, so it has to stay declared after it: members are constructed in
    // declaration order.
    std::string file = dir / "filetree.txt";
};

using Lines = std::vector<std::string>;

// Lines that a list file must bring back unchanged (a name's line form holds no CR or LF; one that a
// caller hands over all the same comes back as its reference, which reads back as the same name).
const Lines RoundTripNames = {
    "Фото",    "日本.txt", "😀",        "€", "&#65;",  "a&#1040;", "a&#13;b",
    "a&#10;b", "&#56553;", "\xC2\x98", "",  " ёЁ № ", "x.y",      "«»—",
};

}  // namespace

TEST_F(TextListFile, WholeTextWriteStoresTheViewTextAsItIs) {
    struct Case {
        const char* name;
        std::string viewText;
        std::string bytes;
    } cases[] = {
        {"filled line by line", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"final break deleted", "a\r\nb", "a\r\nb"},
        {"empty lines and spaces stay", "a\r\n\r\n  \r\n", "a\r\n\r\n  \r\n"},
        {"empty view", "", ""},
        {"cyrillic", "Фото\r\n", "\xD4\xEE\xF2\xEE\r\n"},
        {"outside the code page", "日本.txt\r\n€", "&#26085;&#26412;.txt\r\n\x88"},
    };
    // All cases write to the same file, so a short text that follows a longer one also has to
    // replace it completely; the empty view must leave zero bytes.
    for (const auto& c : cases) {
        writeWholeText(file, c.viewText);
        EXPECT_EQ(readFile(file), c.bytes) << c.name;
    }
}

// With 1000 bytes already there, a writer that did not cut the file would leave 999 of them behind
// the "a". The empty list matters separately, since there is no line to write and the old content
// must still go.
TEST_F(TextListFile, WriteEmptiesALongerFile) {
    writeFile(file, std::string(1000, 'x'));
    writeWholeText(file, "a");
    EXPECT_EQ(readFile(file), "a");
    writeFile(file, std::string(1000, 'x'));
    writeLineByLine(file, {});
    EXPECT_EQ(readFile(file), "");
}

TEST_F(TextListFile, WriteOverAShorterOrEqualFileLeavesJustTheNewText) {
    // Both writes produce three bytes ("Фот" takes one byte per letter, "a" gains CR LF), so the
    // earlier lengths 0, 2 and 3 cover an empty, a shorter and an equally long file.
    for (const std::string& before : {std::string(), std::string("zz"), std::string(3, 'z')}) {
        writeFile(file, before);
        writeWholeText(file, "Фот");
        EXPECT_EQ(readFile(file), "\xD4\xEE\xF2") << before;
        writeFile(file, before);
        writeEntries(file, {"a"});
        EXPECT_EQ(readFile(file), "a\r\n") << before;
    }
}

TEST_F(TextListFile, WriteEntriesEndsEveryEntryWithABreak) {
    // Four entries must give four breaks. The CR LF inside the last entry is therefore written as
    // references; stored raw, it would read back as two entries.
    writeEntries(file, {"a", "", "Фото", "x\r\ny"});
    EXPECT_EQ(readFile(file), "a\r\n\r\n\xD4\xEE\xF2\xEE\r\nx&#13;&#10;y\r\n");
    writeEntries(file, {});
    EXPECT_EQ(readFile(file), "");
}

TEST_F(TextListFile, LineByLineWrite) {
    writeLineByLine(file, {"sub", "", "Папка", "日本", "a\nb"});
    EXPECT_EQ(readFile(file), "sub\r\n\r\n\xCF\xE0\xEF\xEA\xE0\r\n&#26085;&#26412;\r\na&#10;b\r\n");
    writeLineByLine(file, {});
    EXPECT_EQ(readFile(file), "");
}

// Each case is followed through two stages, bytes to view text and view text to lines. A CR
// directly before an LF counts as one break with it, and any other CR or LF is a break alone: in
// "a\r\r\nb" the first CR stands alone and the second pairs with the LF, which leaves an empty
// line between "a" and "b".
TEST_F(TextListFile, WholeTextReadMakesEveryBreakCrLf) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string viewText;
        Lines lines;
    } cases[] = {
        {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n", {"a", "b"}},
        {"LF only", "a\nb\n", "a\r\nb\r\n", {"a", "b"}},
        {"CR only", "a\rb\r", "a\r\nb\r\n", {"a", "b"}},
        {"mixed", "a\r\nb\rc\nd", "a\r\nb\r\nc\r\nd", {"a", "b", "c", "d"}},
        {"LF then CR are two breaks", "a\n\rb", "a\r\n\r\nb", {"a", "", "b"}},
        {"CR then CR LF are two breaks", "a\r\r\nb", "a\r\n\r\nb", {"a", "", "b"}},
        {"two breaks at the end", "a\r\n\r\n", "a\r\n\r\n", {"a", ""}},
        {"one break", "\r\n", "\r\n", {""}},
        {"empty file", "", "", {}},
        // A reference to a CR or LF stays a reference inside its line.
        {"cyrillic and references",
         "\xD4\xEE\xF2\xEE\n&#26085;&#10;x&#13;\n",
         "Фото\r\n日&#10;x&#13;\r\n",
         {"Фото", "日&#10;x&#13;"}},
    };
    for (const auto& c : cases) {
        writeFile(file, c.bytes);
        const std::string text = readWholeText(file);
        EXPECT_EQ(text, c.viewText) << c.name;
        EXPECT_EQ(splitLines(text), c.lines) << c.name;
    }
}

TEST_F(TextListFile, NamesRoundTripThroughAListFile) {
    writeEntries(file, RoundTripNames);
    EXPECT_EQ(splitLines(readWholeText(file)), RoundTripNames);
    writeLineByLine(file, RoundTripNames);
    EXPECT_EQ(splitLines(readWholeText(file)), RoundTripNames);
    // A view text read from a file is written back byte for byte, as long as no name holds a CR or LF:
    // in a view text those count as breaks.
    Lines plain;
    // An entry such as "a&#13;b" passes this filter, as it holds the characters of a reference and
    // no actual CR.
    for (const std::string& name : RoundTripNames)
        if (name.find_first_of("\r\n") == std::string::npos) plain.push_back(name);
    writeEntries(file, plain);
    // Kept before the next statement overwrites the same file. That statement reads the whole text
    // into memory before the write begins.
    const std::string bytes = readFile(file);
    writeWholeText(file, readWholeText(file));
    EXPECT_EQ(readFile(file), bytes);
}

TEST_F(TextListFile, RelativeNamesLandInTheCurrentDirectory) {
    orvtest::CurrentDirectoryGuard guard;
    // A fatal check, because after a failed change the relative names below would be written into
    // whatever directory the run started in.
    ASSERT_EQ(platform::changeDirectory(dir.path()), 0);
    writeWholeText("whole.txt", "w");
    writeEntries("entries.txt", {"e"});
    writeLineByLine("lines.txt", {"l"});
    EXPECT_EQ(readFile(dir / "whole.txt"), "w");
    EXPECT_EQ(readFile(dir / "entries.txt"), "e\r\n");
    EXPECT_EQ(readFile(dir / "lines.txt"), "l\r\n");
    EXPECT_EQ(readWholeText("lines.txt"), "l\r\n");
}

// Both functions must agree on every text: "" has no lines, "\r\n" has one empty line, and
// "a\r\nb" has two although the last is not ended.
TEST(TextList, SplitLinesAndLineCount) {
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},
        // A lone CR or LF in a view text is part of its line: it came from a reference.
        {"a\rb\nc\r\n", {"a\rb\nc"}},
        {"a\r", {"a\r"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitLines(c.text), c.lines) << testing::PrintToString(c.text);
        EXPECT_EQ(lineCount(c.text), c.lines.size()) << testing::PrintToString(c.text);
    }
}

// The break goes after the new line when the text is empty or already ends with one, and before it
// otherwise, so an open last line stays open: "a" plus "x" gives "a\r\nx". A lone CR is no break,
// hence "a\r\r\nx".
TEST(TextList, AppendLineAndEndsWithBreak) {
    struct Case {
        std::string text;
        std::string line;
        std::string result;
    } cases[] = {
        {"", "x", "x\r\n"},   {"", "", "\r\n"},         {"a\r\n", "x", "a\r\nx\r\n"},
        {"a", "x", "a\r\nx"}, {"a\r", "x", "a\r\r\nx"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        appendLine(text, c.line);
        EXPECT_EQ(text, c.result) << testing::PrintToString(c.text);
    }
    EXPECT_TRUE(endsWithBreak("a\r\n"));
    EXPECT_TRUE(endsWithBreak("\r\n"));
    EXPECT_FALSE(endsWithBreak("a"));
    EXPECT_FALSE(endsWithBreak("a\n"));
    EXPECT_FALSE(endsWithBreak("a\r"));
    EXPECT_FALSE(endsWithBreak(""));
}

TEST(TextList, JoinEntriesAndNormaliseBreaks) {
    EXPECT_EQ(joinEntries({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(joinEntries({}), "");
    EXPECT_EQ(normaliseBreaks("a\nb\rc\r\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    EXPECT_EQ(normaliseBreaks(""), "");
}

namespace {

// A view that keeps only text()/setText(), so the base class's line handling is what runs.
class BareView : public ListView {
public:
    std::string text() const override { return text_; }
    void setText(const std::string& viewText) override { text_ = viewText; }
    std::string text_;
};

}  // namespace

TEST(TextList, ListViewLinesOnTopOfItsText) {
    BareView bare;
    TextBuffer buffer("Memo2");
    for (ListView* view : std::vector<ListView*>{&bare, &buffer}) {
        // The two views start differently, one empty and one constructed with text; this brings
        // both to the same state before the shared steps.
        view->setText("Memo2");
        EXPECT_EQ(view->lines(), Lines{"Memo2"});
        view->appendLine("x");
        view->appendLine("y");
        // "Memo2" has no final break, so each append puts its break in front. After setLines the
        // text ends with one, and the same call then adds it behind.
        EXPECT_EQ(view->text(), "Memo2\r\nx\r\ny");
        EXPECT_EQ(view->lineCount(), 3u);
        view->setLines({"a", "", "b"});
        EXPECT_EQ(view->text(), "a\r\n\r\nb\r\n");
        EXPECT_EQ(view->lines(), (Lines{"a", "", "b"}));
        view->appendLine("c");
        EXPECT_EQ(view->text(), "a\r\n\r\nb\r\nc\r\n");
        view->clear();
        EXPECT_EQ(view->text(), "");
        EXPECT_EQ(view->lineCount(), 0u);
        // An empty line differs from no line: the cleared view counts 0, and this append turns it
        // into a single break, read as one empty line.
        view->appendLine("");
        EXPECT_EQ(view->text(), "\r\n");
        EXPECT_EQ(view->lines(), Lines{""});

        std::string taken = "x\r\ny";
        view->takeText(std::move(taken));
        EXPECT_EQ(view->text(), "x\r\ny");
        std::string storage;
        EXPECT_EQ(view->peekText(storage), "x\r\ny");
    }
    // The plain buffer lends its own text; a view without its own text lends the copy in the storage.
    std::string storage;
    // Equal addresses from two calls show that no copy is made per call. The storage must be
    // checked as empty before the bare view is peeked, since that call fills the same string.
    EXPECT_EQ(buffer.peekText(storage).data(), buffer.peekText(storage).data());
    EXPECT_TRUE(storage.empty());
    EXPECT_EQ(bare.peekText(storage).data(), storage.data());
}
