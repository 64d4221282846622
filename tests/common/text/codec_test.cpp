// The shared UTF-8 decoder on the sequences it must refuse, and the Windows-1251 table both
// ways.
#include <gtest/gtest.h>

#include <string>

#include "common/text/cp1251.h"
#include "common/text/utf8.h"

namespace common::text {
namespace {

TEST(Utf8, DecodesEachLengthAndRefusesMalformedSequences) {
    struct Case {
        const char* bytes;
        std::size_t length;  // 0: refused
        char32_t cp;
    };
    const Case cases[] = {
        {"A", 1, U'A'},
        {"\xD0\xAF", 2, U'Я'},
        {"\xE2\x84\x96", 3, U'№'},
        {"\xF0\x9F\x99\x82", 4, 0x1F642},
        {"\x80", 0, 0},                  // a continuation byte alone
        {"\xD0", 0, 0},                  // cut off by the end
        {"\xD0" "A", 0, 0},              // no continuation
        {"\xC0\xAF", 0, 0},              // overlong "/"
        {"\xE0\x80\xAF", 0, 0},          // overlong, three bytes
        {"\xED\xA0\x80", 0, 0},          // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},      // past U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 0},  // five bytes
    };
    for (const Case& c : cases) {
        char32_t cp = 0;
        EXPECT_EQ(DecodeUtf8(c.bytes, 0, cp), c.length) << c.bytes;
        if (c.length) {
            EXPECT_EQ(cp, c.cp) << c.bytes;
        }
    }
    std::string out;
    for (char32_t cp : {U'A', U'Я', U'№', char32_t{0x1F642}}) AppendUtf8(out, cp);
    EXPECT_EQ(out, "A\xD0\xAF\xE2\x84\x96\xF0\x9F\x99\x82");
}

TEST(Cp1251, EveryAssignedByteComesBackFromItsCodePoint) {
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = b < 0x80 ? char32_t(b) : kCp1251ToUnicode[b - 0x80];
        if (cp == kCp1251Unassigned) {
            EXPECT_EQ(b, 0x98);
            continue;
        }
        EXPECT_EQ(Cp1251ByteOf(cp), b) << b;
    }
    EXPECT_EQ(Cp1251ByteOf(kCp1251Unassigned), -1);
    EXPECT_EQ(Cp1251ByteOf(U'ä'), -1);
    static_assert(Cp1251ByteOf(U'ё') == 0xB8);
}

}  // namespace
}  // namespace common::text
