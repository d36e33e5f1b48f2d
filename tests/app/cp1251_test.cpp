/*
 * Converts text between UTF-8 and CP1251 in both directions and compares the bytes, with a
 * character the code page lacks carried as a decimal reference such as "&#26085;". toCp1251 is
 * pinned to literal bytes, then serves as the yardstick for the writer into a buffer and for the
 * sliced form, so a failure in its own table explains failures in theirs. lineToCp1251 differs in
 * that it also turns line breaks into references. fromCp1251 undoes just those references that
 * toCp1251 had to write.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Cp1251.h"
#include "support/SystemCodePage.h"

using namespace orv;

namespace {

// One row of a table: in and out hold raw bytes, UTF-8 or CP1251 depending on the direction
// tested, and name labels a failure.
struct Case {
    const char* name;
    std::string in;
    std::string out;
};

}  // namespace

TEST(Cp1251, TableAgreesWithTheSystemConverter) {
    if (!orvtest::systemConverterAvailable()) GTEST_SKIP() << "the system has no CP1251 converter here";
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (b == 0x98) continue;  // undefined in the code page
        EXPECT_EQ(cp1251CodePoint(static_cast<unsigned char>(b)),
                  orvtest::systemCodePoint(static_cast<unsigned char>(b)))
            << "byte 0x" << std::hex << b;
    }
}

TEST(Cp1251, EveryByteRoundTrips) {
    std::string all;
    // Built byte by byte because a literal would end at the leading zero byte. In ascending order
    // "&" is followed by an apostrophe, so no reference forms and the round trip is exact.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);
    for (int b = 0; b < 256; ++b) {
        unsigned char back = 0;
        ASSERT_TRUE(cp1251Byte(cp1251CodePoint(static_cast<unsigned char>(b)), &back)) << b;
        EXPECT_EQ(back, b);
    }
    EXPECT_EQ(cp1251CodePoint(0x98), U'\u0098');
}

TEST(Cp1251, ToCp1251) {
    const std::vector<Case> cases = {
        {"ascii", "filetree.txt", "filetree.txt"},
        {"cyrillic", "Фото ёЁ", "\xD4\xEE\xF2\xEE \xB8\xA8"},
        {"euro and numero are in the code page", "€№", "\x88\xB9"},
        {"outside the code page", "日本.txt", "&#26085;&#26412;.txt"},
        {"outside the BMP", "😀", "&#128512;"},
        {"C1 control without a byte", "\xC2\x80", "&#128;"},
        {"U+0098 keeps byte 0x98", "\xC2\x98", "\x98"},
        {"line breaks pass", "a\r\nb\rc\n", "a\r\nb\rc\n"},
        {"a literal reference is written as it stands", "&#65;", "&#65;"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(toCp1251(c.in), c.out) << c.name;
    // ASCII runs of every length around a character, and a malformed byte, wherever they stand.
    for (std::size_t k = 0; k <= 20; ++k) {
        // The two runs add up to 20: k = 3 gives 3 a's, Ж, 17 b's. The character thus moves over
        // offsets 0 to 20 while the malformed byte stays at offset 22 of the input.
        const std::string a(k, 'a'), b(20 - k, 'b');
        EXPECT_EQ(toCp1251(a + "Ж" + b + "\xFF" + a), a + "\xC6" + b + "&#65533;" + a) << k;
    }
}

// The writer into a buffer gives toCp1251's bytes and never more than its room: a malformed byte, which grows
// the most, as "&#65533;".
TEST(Cp1251, WriteCp1251GivesToCp1251sBytesWithinItsRoom) {
    const std::vector<std::string> texts = {
        "", "filetree.txt", "Фото ёЁ €№", "日本 😀", "\xC2\x80\xC2\x98 λ é", "a\r\nb\rc\n", std::string(9, '\xFF'),
        "x\xD0", "\xE6\x97z\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", std::string(100, 'a') + "Ж" + std::string(7, 'b')};
    for (const std::string& text : texts) {
        // Nine 0xFF bytes become 72, eight for each, so the room per input byte must be at least
        // 8. The 16 spare bytes keep a small overrun inside the buffer, where the length check
        // reports it.
        std::string bytes(Cp1251Room * text.size() + 16, '#');
        const std::size_t length = static_cast<std::size_t>(writeCp1251(bytes.data(), text) - bytes.data());
        EXPECT_LE(length, Cp1251Room * text.size()) << text;
        bytes.resize(length);
        EXPECT_EQ(bytes, toCp1251(text)) << text;
    }
}

TEST(Cp1251, LineToCp1251ReferencesBreaks) {
    EXPECT_EQ(lineToCp1251("a\r\nb"), "a&#13;&#10;b");
    EXPECT_EQ(lineToCp1251("\n"), "&#10;");
    EXPECT_EQ(lineToCp1251("Фото 日"), "\xD4\xEE\xF2\xEE &#26085;");
    // References far longer than what they stand for, one after another.
    std::string in, out;
    for (int k = 0; k < 1000; ++k) {
        in += "😀\r\xFFя";
        // The last byte is я in CP1251, while the same 0xFF in the input is malformed UTF-8. Each
        // round turns 8 bytes into 23.
        out += "&#128512;&#13;&#65533;\xFF";
    }
    EXPECT_EQ(lineToCp1251(in), out);
}

TEST(Cp1251, InvalidUtf8BecomesOneReplacementPerByte) {
    const std::string r = "&#65533;";
    // Literals are split after an escape because a following "b" would be read as another hex
    // digit.
    const std::vector<Case> cases = {
        {"stray byte",
         "a\xFF"
         "b",
         "a" + r + "b"},
        {"lone continuation", "\x80", r},
        {"truncated at the end", "x\xD0", "x" + r},
        {"truncated in the middle",
         "\xE6\x97"
         "z",
         r + r + "z"},
        {"overlong", "\xC0\xAF", r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toCp1251(c.in), c.out) << c.name;
        // None of these inputs holds a line break, so both forms must agree.
        EXPECT_EQ(lineToCp1251(c.in), c.out) << c.name;
    }
}

TEST(Cp1251, SlicesGiveTheBytesOfTheWholeText) {
    // Slices are about a megabyte long: texts around that size, with a character or a malformed sequence
    // wherever a slice may end, and one long run with no ASCII byte at all.
    std::string mixed;
    while (mixed.size() < (3u << 20)) mixed += "Фото 日本\xE6\x97.txt\r\n\xD0";
    // The expected column stays empty: the slices are compared with toCp1251 of the same text.
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"mixed, three slices", mixed, ""},
        {"no ASCII byte", std::string(1u << 20, '\xD0') + "Ж" + std::string(3, '\xD0'), ""},
        {"cyrillic only",
         [] {
             // ё takes two bytes, so the text stops at 1048584 bytes, the first even length not
             // below 1048583.
             std::string s;
             while (s.size() < (1u << 20) + 7) s += "ё";
             return s;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        int slices = 0;
        toCp1251InSlices(c.in, [&](std::string_view bytes) {
            joined += bytes;
            ++slices;
        });
        EXPECT_EQ(joined, toCp1251(c.in)) << c.name;
        EXPECT_EQ(slices == 0, c.in.empty()) << c.name;
    }
    // The repeated unit is 24 bytes, so mixed is exactly 3 MiB; a unit of another length could
    // change the count.
    int slices = 0;
    toCp1251InSlices(mixed, [&](std::string_view) { ++slices; });
    EXPECT_EQ(slices, 3);
}

TEST(Cp1251, FromCp1251TurnsBackOnlyWhatCouldNotBeHeld) {
    // A reference is decoded only when toCp1251 would have written it for want of a byte: 1040 is
    // А, which has one, and stays literal. 1114111 is the highest code point, so eight digits are
    // too many.
    const std::vector<Case> cases = {
        {"cyrillic", "\xD4\xEE\xF2\xEE", "Фото"},
        {"0x98", "\x98", "\xC2\x98"},
        {"outside the code page", "&#26085;&#26412;.txt", "日本.txt"},
        {"outside the BMP", "&#128512;", "😀"},
        {"CR and LF stay references: a line's own form holds them", "a&#13;&#10;b", "a&#13;&#10;b"},
        {"so do U+2028 and U+2029", "&#8232;&#8233;", "&#8232;&#8233;"},
        {"C1 control", "&#128;", "\xC2\x80"},
        {"ascii stays literal", "&#65;", "&#65;"},
        {"cyrillic stays literal", "&#1040;", "&#1040;"},
        {"0x98's character stays literal", "&#152;", "&#152;"},
        {"leading zero", "&#013;", "&#013;"},
        {"surrogate", "&#55296;", "&#55296;"},
        {"above U+10FFFF", "&#1114112;", "&#1114112;"},
        {"too many digits", "&#12345678;", "&#12345678;"},
        {"no semicolon", "&#26085", "&#26085"},
        {"no digits", "&#;", "&#;"},
        {"hex form", "&#x65E5;", "&#x65E5;"},
        {"ampersand before a reference", "&&#26085;", "&日"},
        {"ampersand at the end", "a&", "a&"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fromCp1251(c.in), c.out) << c.name;
}

TEST(Cp1251, Utf8Helpers) {
    EXPECT_EQ(utf8ToU32("aЖ😀"), U"aЖ😀");
    EXPECT_EQ(utf8ToU32("a\xFF"), U"a\uFFFD");
    EXPECT_EQ(u32ToUtf8(U"aЖ😀"), "aЖ😀");
    // A lone surrogate has no valid UTF-8 form and becomes U+FFFD.
    EXPECT_EQ(u32ToUtf8(std::u32string(1, char32_t(0xD800))), "\xEF\xBF\xBD");
    std::string out;
    appendUtf8(out, 0x10FFFF);
    EXPECT_EQ(out, "\xF4\x8F\xBF\xBF");
}
