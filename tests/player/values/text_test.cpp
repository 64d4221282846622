/*
 * Checks case folding, ordering and conversion of Windows-1251 text, where one byte is one
 * character, and the guess whether a text is really in the DOS code page. Test literals are UTF-8
 * and go through W first where the function under test expects Windows-1251.
 */
#include "player/values/text.h"

#include <gtest/gtest.h>

#include "player/values/codepage.h"

namespace tavrin {
namespace {

TEST(Text, FoldsLatinAndCyrillicIncludingYo) {
    EXPECT_EQ(FoldCase(W("AbcЯБЛОКОЁё")), W("abcяблокоёё"));
    EXPECT_EQ(UpperCase(W("abcяблокоё")), W("ABCЯБЛОКОЁ"));
    EXPECT_TRUE(EqualsNoCase(W("Яблоко"), W("ЯБЛОКО")));
    EXPECT_FALSE(EqualsNoCase(W("Яблоко"), W("Яблоки")));
    // The position counts bytes: five letters and a blank come before the match.
    EXPECT_EQ(FindNoCase(W("Взять МЕЧ"), W("меч")), 6u);
    // Names that are equal without case must hash alike, or a hashed lookup would miss them.
    EXPECT_EQ(HashNoCase(W("Ёж")), HashNoCase(W("ёЖ")));
}

// Checking neighbours is enough to fix the whole order. Case does not count, so a comes before B,
// and a text sorts before a longer one that starts with it.
TEST(Text, CollatesDigitsLatinCyrillicWithYoAfterYe) {
    const char* ordered[] = {"!", "1", "9", "a", "B", "z", "а", "Е", "ё", "ж", "Я"};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(CollateCompare(W(ordered[i]), W(ordered[i + 1])), 0)
            << ordered[i] << " " << ordered[i + 1];
    }
    EXPECT_EQ(CollateCompare(W("Дом"), W("дОМ")), 0);
    EXPECT_LT(CollateCompare(W("дом"), W("дома")), 0);
}

TEST(Text, ConvertsUtf8AndWindows1251BothWays) {
    const std::string utf8 = "Привет, Ёжик! №5 «ёлка» — €";
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(utf8)), utf8);
    EXPECT_EQ(Utf8ToCp1251("日本 ok"), "?? ok");  // no Windows-1251 form
    EXPECT_EQ(Utf8ToCp1251("\xff\xc3"), "??");    // broken sequences
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_FALSE(IsValidUtf8(W("Привет")));
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks("\ta "), "\ta");  // only blanks are trimmed
}

TEST(CodePage, ConvertsDosTextOnlyWhenItLooksLikeDos) {
    const std::string dos = "\x8f\xe0\xa8\xa2\xa5\xe2 \xae\xae\xae";  // "Привет ооо" in 866
    EXPECT_EQ(DosToWinIfNeeded(dos), W("Привет ооо"));
    // Beyond the first 1000 bytes too.
    std::string long_dos = std::string(999, '\xae') + "\x80";
    EXPECT_EQ(DosToWinIfNeeded(long_dos).back(), W("А")[0]);

    const std::string win = W("о о о ®");
    EXPECT_EQ(DosToWinIfNeeded(win), win);
    // Byte 0xAE is о in code page 866 and 0xEE is о in Windows-1251, so there is one sign for each
    // reading; an even match leaves the text unchanged.
    const std::string tie = "\xae\xee";
    EXPECT_EQ(DosToWinIfNeeded(tie), tie);
    EXPECT_EQ(DosToWinIfNeeded(""), "");
    // Box drawing becomes look-alikes.
    EXPECT_EQ(Cp866ToCp1251("\xc9\xcd\xbb\xba\xc4\xb3"), "+=+|-|");
}

}  // namespace
}  // namespace tavrin
