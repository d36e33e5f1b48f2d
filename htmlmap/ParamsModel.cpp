/*
 * Holds the state of a parameters window in plain fields, with the side effects the window ties to
 * them. A changed title, file name or font size replaces the hint lines, while an equal text does
 * nothing. Showing the window also runs its activation, which hands the shared state and this
 * model to TitleReset.
 */
#include "htmlmap/ParamsModel.h"

#include <algorithm>
#include <string_view>

#include "app/TextList.h"
#include "htmlmap/HtmlMap.h"

namespace orv {

namespace {

// The initial hint's lines: InitialHint is joined by LF, as the parameters window shows it.
std::vector<std::string> initialHintLines() {
    std::vector<std::string> lines;
    std::string_view text = InitialHint;
    // Each pass cuts one line and its LF off the front; a text ending in LF leaves an empty last
    // line.
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
        lines.emplace_back(text.substr(0, end));
    lines.emplace_back(text);
    return lines;
}

}  // namespace

ParamsModel::ParamsModel(SharedState* state)
    : state_(state), rows_(2, std::vector<std::string>(2)), hintLines_(initialHintLines()) {}

void ParamsModel::showWindow() {
    visible_ = true;
    activate();
}

void ParamsModel::hideWindow() { visible_ = false; }

void ParamsModel::activate() {
    if (state_) TitleReset(*state_, *this);
}

int ParamsModel::gridRowCount() const { return static_cast<int>(rows_.size()); }

void ParamsModel::setGridRowCount(int rows) {
    // A count of 0 or less gives one row; rows that stay keep their cells, new ones get two empty
    // cells.
    rows_.resize(static_cast<std::size_t>(std::max(rows, 1)), std::vector<std::string>(2));
}

// Throws std::out_of_range for an index outside the grid, a negative one included.
std::string ParamsModel::cell(int column, int row) const { return rows_.at(row).at(column); }

void ParamsModel::setCell(int column, int row, const std::string& text) { rows_.at(row).at(column) = text; }

void ParamsModel::setTitle(const std::string& title) {
    if (title == title_) return;
    title_ = title;
    showHint(TitleHint);
}

void ParamsModel::setFileName(const std::string& fileName) {
    if (fileName == fileName_) return;
    fileName_ = fileName;
    showHint(FileNameHint);
}

void ParamsModel::setFontSizeText(const std::string& text) {
    if (text == fontSizeText_) return;
    fontSizeText_ = text;
    showHint(FontSizeHint);
}

void ParamsModel::showHint(const char* hint) { hintLines_ = splitLines(hint); }

}  // namespace orv
