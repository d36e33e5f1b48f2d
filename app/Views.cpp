/*
 * Default bodies for views: one that supplies just text() and setText() gets its line calls from
 * these, built on the whole text.
 */
#include "app/Views.h"

#include "app/TextList.h"

namespace orv {

std::string MadeText::text() const {
    std::string out;
    Cursor cursor;
    // Asks for about 1 MiB at a time; the cursor carries the place between calls.
    while (appendPart(out, cursor, std::size_t{1} << 20)) {
    }
    return out;
}

std::string_view ListView::peekText(std::string& storage) const {
    storage = text();
    return storage;
}

std::vector<std::string> ListView::lines() const {
    std::string storage;
    return splitLines(peekText(storage));
}

std::size_t ListView::lineCount() const {
    std::string storage;
    return orv::lineCount(peekText(storage));
}

void ListView::setLines(const std::vector<std::string>& entries) { takeText(joinEntries(entries)); }

void ListView::appendLine(const std::string& line) {
    // Copies the whole text out and back for one line, so filling a large view this way takes
    // quadratic time.
    std::string viewText = text();
    orv::appendLine(viewText, line);
    setText(viewText);
}

void TextBuffer::appendLine(const std::string& line) { orv::appendLine(text_, line); }

}  // namespace orv
