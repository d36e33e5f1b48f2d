#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orv {

// Text in memory is UTF-8; every file holds Windows-1251 bytes. A character Windows-1251 cannot hold is
// written as the decimal reference "&#N;" and turned back when read. Only such code points are turned back,
// and never a line break (U+2028, U+2029): a list's lines hold names in their line form (app/NameForm.h),
// whose own references ("&#10;", "&#38;", "&#56575;") must come back from the file as they were written.

// UTF-8 text of one or more lines, whose line breaks are CR LF (or lone CR/LF) → Windows-1251 bytes.
// Line breaks pass through unchanged; only characters that cannot be held are referenced.
std::string toCp1251(std::string_view utf8);
// toCp1251 a slice at a time: `sink` gets the bytes of one slice after another, together the bytes toCp1251
// gives, without a copy of the whole text ever being held.
void toCp1251InSlices(std::string_view utf8, const std::function<void(std::string_view bytes)>& sink);
// toCp1251 written at `out`, which has room for Cp1251Room bytes for each byte of `utf8` (a byte that starts
// no character becomes "&#65533;"); returns the end of what it wrote. `utf8` must not end inside a character.
constexpr std::size_t Cp1251Room = 8;
char* writeCp1251(char* out, std::string_view utf8);
// Same, but a CR or LF is itself referenced ("&#13;", "&#10;"): for one line of a list (a file name).
std::string lineToCp1251(std::string_view utf8);
// Windows-1251 bytes → UTF-8, turning "&#N;" back where N is a character the code page cannot hold and no
// line break. Only the form the writer produces is turned back: decimal digits without a leading zero.
std::string fromCp1251(std::string_view bytes);

// True when the code point has a Windows-1251 byte; sets *byte to it.
bool cp1251Byte(char32_t cp, unsigned char* byte);
// The code point of a Windows-1251 byte (0x98, undefined in the code page, maps to U+0098).
char32_t cp1251CodePoint(unsigned char byte);

// UTF-8 helpers shared by the core.
std::u32string utf8ToU32(std::string_view utf8);
std::string u32ToUtf8(std::u32string_view text);
void appendUtf8(std::string& out, char32_t cp);
// The character that starts at utf8[pos] (pos < size): its code point, or U+FFFD for a byte that starts no
// well-formed sequence, as utf8ToU32 reads it. Returns the bytes it takes (1 for such a byte).
std::size_t decodeCharacter(std::string_view utf8, std::size_t pos, char32_t& cp);

}  // namespace orv
