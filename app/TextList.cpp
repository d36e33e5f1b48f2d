/*
 * Converts between view texts, whose lines are parted by CR LF, and Windows-1251 file bytes, and
 * splits, joins and extends such texts. The writers that open a file object pass it bytes and
 * commit it last, so an exception on the way skips the commit.
 */
#include "app/TextList.h"

#include "app/Cp1251.h"
#include "app/Error.h"
#include "app/FileSystem.h"

namespace orv {

const char* const CRLF = "\r\n";

namespace {

// The bytes of a list of lines: each line converted with its own CR and LF referenced, then CR LF.
std::string linesToCp1251(const std::vector<std::string>& lines) {
    // Two bytes per line stand for its CR LF. The spare eighth is only a guess at growth from
    // references; the string still grows if it falls short.
    std::size_t size = 0;
    for (const std::string& line : lines) size += line.size() + 2;
    std::string bytes;
    bytes.reserve(size + size / 8);
    for (const std::string& line : lines) {
        bytes += lineToCp1251(line);
        bytes += CRLF;
    }
    return bytes;
}

}  // namespace

void writeWholeText(const std::string& fileName, std::string_view viewText) {
    // A page of many megabytes is converted and written a slice at a time rather than copied whole.
    FileReplacement file(fileName);
    toCp1251InSlices(viewText, [&file](std::string_view bytes) { file.write(bytes); });
    file.commit();
}

// The sink refers to the local file object, so produce may call it repeatedly but must not keep it
// after returning.
void writeWholeFileInPieces(const std::string& fileName, const std::function<void(const BytesSink&)>& produce) {
    FileReplacement file(fileName);
    produce([&file](std::string_view bytes) { file.write(bytes); });
    file.commit();
}

void writeNamedOutputInPieces(const std::string& fileName, const std::function<void(const BytesSink&)>& produce) {
    NamedOutput file(fileName);
    produce([&file](std::string_view bytes) { file.write(bytes); });
    file.commit();
}

std::string entriesToCp1251(const std::vector<std::string>& entries) { return linesToCp1251(entries); }

std::string textOfFileBytes(std::string_view bytes) {
    // Breaks first, on the raw bytes: a CR or LF that comes back from a reference belongs inside its line.
    return fromCp1251(normaliseBreaks(bytes));
}

void writeEntries(const std::string& fileName, const std::vector<std::string>& entries) {
    FileReplacement file(fileName);
    file.write(linesToCp1251(entries));
    file.commit();
}

void writeEntriesInPlace(const std::string& fileName, const std::vector<std::string>& entries) {
    writeOwnFile(fileName, linesToCp1251(entries));
}

// Each line goes out with its CR LF in a single write, so the boundaries between writes fall
// between lines.
void writeLineByLine(const std::string& fileName, const std::vector<std::string>& lines) {
    FileReplacement file(fileName, WriteErrors::LineByLine);
    std::string line;
    for (const std::string& text : lines) {
        line = lineToCp1251(text);
        line += CRLF;
        file.write(line);
    }
    file.commit();
}

std::string readWholeText(const std::string& fileName) { return textOfFileBytes(readRegularFile(fileName)); }

// CR LF, a lone CR and a lone LF each become one CR LF: "a\r\r\nb" gives two breaks, "a\r\n\r\nb".
// A text without a final break gets none.
std::string normaliseBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = i;
        while (run < n && text[run] != '\r' && text[run] != '\n') ++run;
        out.append(text.data() + i, run - i);
        if (run == n) break;
        out += CRLF;
        // A CR LF pair is skipped as a whole, otherwise its LF would count as a second break.
        i = (text[run] == '\r' && run + 1 < n && text[run + 1] == '\n') ? run + 2 : run + 1;
    }
    return out;
}

// Walks the text twice, first to count, so that the vector is allocated once.
std::vector<std::string> splitLines(std::string_view viewText) {
    std::vector<std::string> lines;
    lines.reserve(lineCount(viewText));
    forEachLine(viewText, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::size_t lineCount(std::string_view viewText) {
    std::size_t count = 0;
    forEachLine(viewText, [&count](std::string_view) { ++count; });
    return count;
}

// Every entry, the last included, ends with CR LF: {"a", "bc"} reserves and fills 3 + 4 = 7 bytes,
// while an empty list gives an empty text.
std::string joinEntries(const std::vector<std::string>& entries) {
    std::size_t size = 0;
    for (const std::string& entry : entries) size += entry.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& entry : entries) {
        text += entry;
        text += CRLF;
    }
    return text;
}

// Keeps the text's way of ending: "a\r\n" plus "b" gives "a\r\nb\r\n", but "a" plus "b" gives
// "a\r\nb" with no final break.
void appendLine(std::string& viewText, std::string_view line) {
    if (viewText.empty() || endsWithBreak(viewText)) {
        viewText += line;
        viewText += CRLF;
    } else {
        viewText += CRLF;
        viewText += line;
    }
}

bool endsWithBreak(std::string_view viewText) {
    // The size test comes first because size() - 2 would wrap around on a shorter text.
    return viewText.size() >= 2 && viewText[viewText.size() - 2] == '\r' && viewText.back() == '\n';
}

}  // namespace orv
