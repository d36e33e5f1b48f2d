#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orv {

// A name as one line of a list (a list file, Memo1, Memo2, MapList, LinkTargets, the link grid, BaseFolder).
// A file system holds names that no line can: a name may hold CR, LF, U+2028 or U+2029, which split a line in
// a list view, and bytes that are no UTF-8, which a text view cannot hold at all. In the line form every such
// character is the decimal reference "&#N;" (a stray byte b as the code point U+DC00 + b, as surrogate escapes
// take it), and an "&" of the name that would itself be read as a reference is written "&#38;". Reading a
// line turns every reference back, so a name goes to a line and comes back byte for byte.

// The line form of a name's bytes: valid UTF-8 without a line break.
std::string nameToLine(std::string_view name);
void appendNameAsLine(std::string& out, std::string_view name);
// The name's bytes that a line stands for. A line without "&" is its own name.
std::string lineToName(std::string_view line);

// The name as HTML text, for the page: "&", "<", ">", '"' and "'" as "&amp;", "&lt;", "&gt;", "&quot;" and
// "&#39;", a line break (CR, LF, U+2028, U+2029) as "&#N;", a stray byte as U+FFFD.
std::string nameToPageText(std::string_view name);
void appendPageText(std::string& out, std::string_view name);
// The same text as Windows-1251 bytes (toCp1251 of it, made in one pass), written at `out`, which has room for
// PageTextRoom bytes for each byte of the name; returns the end of what it wrote.
constexpr std::size_t PageTextRoom = 8;
char* writePageTextCp1251(char* out, std::string_view name);

// The length of the reference "&#N;" that starts at text[pos] as a line is read, and what it stands for:
// `bytes` receives the character's UTF-8 form, or the single stray byte. 0 when no reference starts there.
std::size_t lineReferenceAt(std::string_view text, std::size_t pos, std::string* bytes = nullptr);

}  // namespace orv
