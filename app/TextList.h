#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The text list file: lines separated by CR LF, Windows-1251 on disk, UTF-8 in memory. A "view text" is the
// whole text of a list view (Memo1, Memo2) with every line break stored as CR LF.

extern const char* const CRLF;

// The writes replace the file whole (FileReplacement): the old file stays as it was until the new one is
// complete on disk, a symbolic link of that name is replaced rather than written through, and a folder,
// FIFO or device of that name is refused. A relative name is resolved against the current directory.

// Whole-text write: the text in one piece (converted to Windows-1251). Errors: cannotCreateFile when the
// file cannot be created or put in place, streamWriteError when not all bytes could be written.
void writeWholeText(const std::string& fileName, std::string_view viewText);
// The whole-text write of a file's bytes made a piece at a time: `produce` hands the pieces, in order, to the
// sink it is given, and each is written as it comes, as it is, so the whole file is never held.
using BytesSink = std::function<void(std::string_view bytes)>;
void writeWholeFileInPieces(const std::string& fileName, const std::function<void(const BytesSink&)>& produce);
// The same made a piece at a time into the file the user named as the place of the page (NamedOutput): a
// device, FIFO or descriptor is written straight through, a link followed to the file it leads to.
void writeNamedOutputInPieces(const std::string& fileName, const std::function<void(const BytesSink&)>& produce);
// Whole-text write of a list of entries: every entry followed by CR LF, the last one too.
void writeEntries(const std::string& fileName, const std::vector<std::string>& entries);
// The same, written in place (writeOwnFile): for files of a folder that belongs to the run alone.
void writeEntriesInPlace(const std::string& fileName, const std::vector<std::string>& entries);
// The bytes writeEntries puts in the file, and the text readWholeText gives for a file of `bytes`: for a
// store that keeps its lists elsewhere than in files and must give back exactly what a file would.
std::string entriesToCp1251(const std::vector<std::string>& entries);
std::string textOfFileBytes(std::string_view bytes);
// Line-by-line write: each text followed by CR LF. Errors: ioError(errno) at the step that failed.
void writeLineByLine(const std::string& fileName, const std::vector<std::string>& lines);
// Whole-text read of a regular file: its text with every CR LF, lone CR and lone LF stored as CR LF.
// Error: cannotOpenFile (also for a folder, FIFO or device).
std::string readWholeText(const std::string& fileName);

// Every CR LF, lone CR and lone LF of `text` made CR LF.
std::string normaliseBreaks(std::string_view text);
// The lines of a view text; a break at the very end starts no further line; "" gives no line.
std::vector<std::string> splitLines(std::string_view viewText);
// `line` called with each line splitLines gives, in place.
template <class Line>
void forEachLine(std::string_view viewText, Line&& line) {
    std::size_t start = 0;
    while (start < viewText.size()) {
        std::size_t brk = viewText.find("\r\n", start);
        if (brk == std::string_view::npos) brk = viewText.size();
        line(viewText.substr(start, brk - start));
        start = brk + 2;
    }
}
// The number of lines splitLines would give, without building them.
std::size_t lineCount(std::string_view viewText);
// Every entry followed by CR LF: the text of a view filled line by line.
std::string joinEntries(const std::vector<std::string>& entries);
// Appending a line to a view: an empty text or one ending with a break gets line + CR LF; otherwise CR LF + line.
void appendLine(std::string& viewText, std::string_view line);
// True when the view text ends with a line break.
bool endsWithBreak(std::string_view viewText);

}  // namespace orv
