#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/TextList.h"
#include "app/Views.h"

namespace orv {

// The plain-text notices of lines 1 and 2 of every page.
extern const char* const MakerNotice;
extern const char* const FixedNotice;

// A link target as a relative URL: leading separators dropped, then every UTF-8 byte outside A-Z a-z 0-9 "-"
// "." "_" "~" and the separators percent-encoded in upper-case hex; a Windows "\" is written "/".
std::string encodeLinkTarget(std::string_view target);
// HTML text: "&", "<", ">", '"' and "'" as "&amp;", "&lt;", "&gt;", "&quot;", "&#39;".
std::string escapeHtml(std::string_view text);
// The link target of a list line: the bytes of the name it stands for (app/NameForm.h), as encodeLinkTarget.
std::string linkTargetOfLine(std::string_view line);

// The generators take list lines (MapList, LinkTargets, the base folder and the page title) in their line
// form: each link goes to the name's real bytes and shows the name as HTML text (nameToPageText).

// The page lines of the two generators (n + 16 and n + 17 lines).
std::vector<std::string> quickMapPage(const std::string& baseFolder, const std::vector<std::string>& linkTargets);
// The same page as a view text, every line followed by CR LF (joinEntries of quickMapPage), built in one piece.
std::string quickMapPageText(const std::string& baseFolder, const std::vector<std::string>& linkTargets);
// The quick map of the lines of a view text (splitLines of `listText`, read in place) as the Windows-1251
// bytes of its file, toCp1251 of quickMapPageText, made in one pass and handed to `sink` a slice at a time,
// never held whole. Each slice ends at the end of a line.
void writeQuickMapCp1251(const std::string& baseFolder, std::string_view listText, const BytesSink& sink);
// Lines handed one at a time, each without its break, in parts: lines(part, take) hands part `part`'s lines
// to `take`. The parts are asked for from 0 to parts - 1 in turn; with `concurrent`, each once, in any order
// and on any thread, a part at a time on each. written(part), where set, is told on the calling thread once a
// part is in the page, in order.
struct LineSource {
    std::size_t parts = 1;
    bool concurrent = false;
    std::function<void(std::size_t part, const std::function<void(std::string_view line)>& take)> lines;
    std::function<void(std::size_t part)> written;
};
// writeQuickMapCp1251 of the lines a source hands over, for a list that is never held whole. Concurrent
// parts are made two at a time where there are two processors, and handed on in order.
void writeQuickMapLinesCp1251(const std::string& baseFolder, const LineSource& lines, const BytesSink& sink);
// The quick map of the lines of `listText` as a made text (app/Views.h): the text of quickMapPageText, made a
// part at a time from the list, which it keeps.
std::shared_ptr<const MadeText> quickMapPageMade(const std::string& baseFolder,
                                                 std::shared_ptr<const std::string> listText);
struct PageParameters {
    std::string title;
    std::string bgColor, textColor, linkColor, vlinkColor;
    std::string fontSize;
};
std::vector<std::string> parameterisedPage(const PageParameters& parameters,
                                           const std::vector<std::string>& linkTargets,
                                           const std::vector<std::string>& linkTexts);

}  // namespace orv
