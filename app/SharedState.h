#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Views.h"

namespace orv {

// Initial texts of the shared state.
extern const char* const InitialMapListLine;   // "Здесь появится список ..."
extern const char* const InitialBaseFolder;    // "Именно в этой папке ..."
extern const char* const InitialHtmlTextLine;  // "Memo2"
extern const char* const DefaultPageFileName;  // "index_QZ5.htm"
extern const char* const InitialLinkColor;     // "#0000FF"
extern const char* const InitialVLinkColor;    // "#FF00FF"

// Lines taken from a list view's text: kept as that text, shared, and split the first time they are read,
// so that taking the lines of a long list costs no more than its text. Reads as the vector of its lines.
class ListLines {
public:
    ListLines() = default;
    ListLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}  // NOLINT: reads as the vector
    // The lines of a view text, as splitLines gives them.
    void takeText(std::shared_ptr<const std::string> viewText) {
        text_ = std::move(viewText);
        lines_.clear();
    }
    const std::vector<std::string>& lines() const;
    operator const std::vector<std::string>&() const { return lines(); }  // NOLINT: reads as the vector
    std::size_t size() const { return lines().size(); }
    bool empty() const { return text_ ? text_->empty() : lines_.empty(); }
    const std::string& operator[](std::size_t k) const { return lines()[k]; }
    friend bool operator==(const ListLines& a, const std::vector<std::string>& b) { return a.lines() == b; }

private:
    mutable std::shared_ptr<const std::string> text_;
    mutable std::vector<std::string> lines_;
};

// The state shared by the three windows for the whole process. The four texts the user sees and edits,
// and the two hidden colour edits, live in the windows' controls and are reached through the views;
// the rest are plain values.
struct SharedState {
    SharedState(ListView& mapList, TextField& baseFolder, ListView& htmlText, TextField& pageFileName,
                TextField& linkColor, TextField& vlinkColor)
        : MapList(mapList),
          BaseFolder(baseFolder),
          HtmlText(htmlText),
          PageFileName(pageFileName),
          LinkColor(linkColor),
          VLinkColor(vlinkColor) {}

    ListView& MapList;        // Memo1 on "Шаг 2"
    TextField& BaseFolder;    // Edit1 on "Шаг 2"
    ListView& HtmlText;       // Memo2 on "Шаг 3"
    TextField& PageFileName;  // Edit3 on "Шаг 3"

    // The tree walk's sequences, 1-based: entry 0 is never used. The paths are the names' bytes as the disk
    // holds them; they reach a list in their line form (app/NameForm.h).
    std::vector<std::string> FolderPaths;
    std::vector<std::string> FolderNumbers;
    // The last walk's complete extent: entries 1..WalkCount hold visit data (0 before any walk). Structure
    // lists never read past it, whatever MapList's line count says.
    std::size_t WalkCount = 0;
    // The base folder the last complete walk left (its RawFolderPath + "/", bytes as on disk; BaseFolder
    // holds its line form), for the cut count of the structure lists.
    std::string WalkBaseFolder;

    std::vector<std::string> SubfolderNames;
    ListLines LinkTargets;
    std::vector<std::string> LinkTexts;

    std::string BgColor;
    std::string TextColor;
    TextField& LinkColor;   // Form3's hidden Edit4_Cvet_LINK
    TextField& VLinkColor;  // Form3's hidden Edit3_Cvet_VLink
    std::string FontSize;
};

// Shared state with its own plain views holding the initial values: for the headless command and tests.
class StandaloneState {
public:
    StandaloneState();
    StandaloneState(const StandaloneState&) = delete;
    StandaloneState& operator=(const StandaloneState&) = delete;

    TextBuffer mapList;
    PlainTextField baseFolder;
    TextBuffer htmlText;
    PlainTextField pageFileName;
    PlainTextField linkColor;
    PlainTextField vlinkColor;
    SharedState state;
};

}  // namespace orv
