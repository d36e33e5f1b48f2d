#include "app/Views.h"

#include "app/TextList.h"

namespace orv {

std::vector<std::string> ListView::lines() const { return splitLines(text()); }

std::size_t ListView::lineCount() const { return orv::lineCount(text()); }

void ListView::setLines(const std::vector<std::string>& entries) { setText(joinEntries(entries)); }

void ListView::appendLine(const std::string& line)
{
    std::string viewText = text();
    orv::appendLine(viewText, line);
    setText(viewText);
}

void TextBuffer::appendLine(const std::string& line) { orv::appendLine(text_, line); }

}  // namespace orv
