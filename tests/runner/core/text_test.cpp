/*
 * Checks the text conversions between a game's bytes and UTF-16, the choice of a game's encoding
 * and the lower-casing of text.
 */
#include "runner/core/text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(GameText, Cp1251RoundTripsEveryByteAndKnowsItsLetters) {
    std::string all;
    // The range includes 0x98, which Windows-1251 leaves unassigned; it must survive the round
    // trip too.
    for (int b = 1; b < 256; ++b) all += char(b);
    EXPECT_EQ(utf16ToCp1251(cp1251ToUtf16(all)), all);
    EXPECT_EQ(cp1251ToUtf16("\xC0\xFF\xA8\xB8\xB9"), u"АяЁё№");
    // Ж has the byte C6, while the check mark is not in the code page and becomes "?".
    EXPECT_EQ(utf16ToCp1251(u"Ж✓"), "\xC6?");
}

TEST(GameText, EncodingIsUtf8OnlyForValidUtf8WithNonAscii) {
    struct Case {
        const char* bytes;
        GameEncoding expected;
    } cases[] = {
        {"print('hello')", GameEncoding::Cp1251},
        {"print('\xD0\x9F\xD1\x80\xD0\xB8')", GameEncoding::Utf8},  // Привет in UTF-8
        {"print('\xCF\xF0\xE8')", GameEncoding::Cp1251},            // При in 1251
        {"\xC0\xAF", GameEncoding::Cp1251},                         // overlong "/"
        {"\xED\xA0\x80", GameEncoding::Cp1251},                     // a surrogate
        {"\xE2\x82", GameEncoding::Cp1251},                         // cut short
    };
    // Plain ASCII reads the same either way and counts as Windows-1251.
    for (const auto& c : cases) EXPECT_EQ(detectEncoding(c.bytes), c.expected) << c.bytes;
}

TEST(GameText, Utf8ConversionKeepsAstralCharactersAndReplacesBadBytes) {
    // The character takes four bytes in UTF-8 and a surrogate pair in UTF-16.
    EXPECT_EQ(utf16ToUtf8(utf8ToUtf16("a\xF0\x9F\x99\x82z")), "a\xF0\x9F\x99\x82z");
    EXPECT_EQ(utf8ToUtf16("a\xFFz"), u"a\uFFFDz");
}

TEST(GameText, LowerCaseFoldsLatinAndCyrillic) {
    EXPECT_EQ(toLowerText(u"LOOK Ёлка ПРИВЕТ ҐЇІЄЎ Straße 42"),
              u"look ёлка привет ґїієў straße 42");
}

}  // namespace
}  // namespace orvane
