/*
 * Pins down how numbers are recognised in text, read from it, written back, rounded and combined.
 * The kind of a value matters as much as its size: it sets the number of digits written and
 * decides which kind a sum or product gets. Results that do not fit are expected to throw.
 */
#include "player/values/numbers.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// Blanks around a number are accepted, blanks inside are not, and an exponent needs digits on both
// sides of the E.
TEST(Numbers, RecognisesNumberText) {
    for (const char* yes : {"12", "-3", "+4", "1.5", "1,5", ".5", "5.", "1E3", "1e-3", " 7 "})
        EXPECT_TRUE(IsNumberText(yes)) << yes;
    for (const char* no : {"", " ", "1.2.3", "1 000", "abc", "-", "1E", "E3", "\"5\"", "5a"})
        EXPECT_FALSE(IsNumberText(no)) << no;
}

// Unlike the strict test above, this reads as far as it can and never fails: "abc" gives 0 and
// "1.2.3" stops at 1.2. Blanks between digits are skipped, so "1 2" is 12, and D works like E, so
// 2D2 is 200. An E without digits is dropped.
TEST(Numbers, ReadsLeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12abc", 12},     {"abc", 0},    {"1,5", 1.5}, {"1.5", 1.5},   {"1 2", 12},
                 {" -3.25", -3.25}, {"2E3", 2000}, {"2D2", 200}, {"1.2.3", 1.2}, {"5E", 5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumberOfText(c.text), c.value) << c.text;
}

// Doubles get up to 15 significant digits and singles 7, which is why 0.1 + 0.2 comes out as 0.3.
// The 15 digits of 123456789012345 are written in full, while 1e15 needs 16 and switches to an
// exponent of at least two digits. Negative zero loses its sign.
TEST(Numbers, WritesTextForms) {
    const struct {
        QuestValue value;
        char sep;
        const char* text;
    } cases[] = {
        {QuestValue::Int16(-5), ',', "-5"},
        {QuestValue::Int32(100000), ',', "100000"},
        {QuestValue::Double(2), ',', "2"},
        {QuestValue::Double(1.5), ',', "1,5"},
        {QuestValue::Double(1.5), '.', "1.5"},
        {QuestValue::Double(0.1 + 0.2), '.', "0.3"},
        {QuestValue::Double(1.0 / 3), '.', "0.333333333333333"},
        {QuestValue::Single(1.0f / 3), '.', "0.3333333"},
        {QuestValue::Double(1e15), '.', "1E+15"},
        {QuestValue::Double(123456789012345), '.', "123456789012345"},
        {QuestValue::Double(1.5e-7), ',', "1,5E-07"},
        {QuestValue::Double(0.0001), '.', "0.0001"},
        {QuestValue::Double(-0.0), '.', "0"},
        {QuestValue::Single(5.960464e-08f), '.', "5.960464E-08"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberText(c.value, c.sep), c.text) << c.text;
}

TEST(Numbers, RoundsHalvesToEvenAndChecksRanges) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundToInt16(32767.4), 32767);
    // The tie goes to the even neighbour, 32768, which is one too many for 16 bits.
    EXPECT_THROW(RoundToInt16(32767.5), QuestError);
    EXPECT_THROW(RoundToInt32(3e9), QuestError);
}

// A result too big for its kind moves to a wider one: 32767 + 1 becomes Int32, and 2000000000 * 2
// becomes Double. Division gives Double even when it comes out whole. A double has nothing wider,
// so 1e308 * 10 throws instead of becoming infinite.
TEST(Numbers, WidensIntegerArithmetic) {
    EXPECT_EQ(Arith('+', QuestValue::Int16(32767), QuestValue::Int16(1)).kind(),
              QuestValue::Kind::Int32);
    EXPECT_EQ(Arith('+', QuestValue::Int16(1), QuestValue::Int16(1)).kind(),
              QuestValue::Kind::Int16);
    EXPECT_EQ(Arith('*', QuestValue::Int32(2000000000), QuestValue::Int16(2)).kind(),
              QuestValue::Kind::Double);
    EXPECT_EQ(Arith('/', QuestValue::Int16(4), QuestValue::Int16(2)).kind(),
              QuestValue::Kind::Double);
    EXPECT_EQ(Arith('+', QuestValue::Single(1), QuestValue::Int16(1)).kind(),
              QuestValue::Kind::Single);
    EXPECT_THROW(Arith('/', QuestValue::Int16(1), QuestValue::Int16(0)), QuestError);
    EXPECT_THROW(Arith('^', QuestValue::Double(-8), QuestValue::Double(0.5)), QuestError);
    EXPECT_THROW(Arith('*', QuestValue::Double(1e308), QuestValue::Double(10)), QuestError);
    EXPECT_THROW(Arith('+', QuestValue::Text("a"), QuestValue::Int16(1)), QuestError);
}

}  // namespace
}  // namespace tavrin
