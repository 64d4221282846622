/*
 * Runs one-line conditions through the whole player and judges them by what reaches the screen,
 * then checks the values that conditions give when assigned. A table pairs a setup line, which
 * puts variables or inventory in place, with the statement under test and the text it should
 * print. Each pair is played as its own quest.
 */
#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

class Conditions : public QuestTest {};

TEST_F(Conditions, ChooseBranches) {
    // An empty screen means that no branch printed. In the row with or and and, a = 1 alone
    // suffices because and binds tighter; read left to right, the false c = 3 would make it fail.
    // The number 5 and the text "5" are unequal.
    const struct {
        const char* setup;
        const char* statement;
        const char* screen;
    } cases[] = {
        {"x = 1", "if x = 1 then pln a else pln b", "a\n"},
        {"x = 2", "if x = 1 then pln a else pln b", "b\n"},
        {"name = \"bob\"", "if name = \"Bob\" then pln yes", "yes\n"},
        {"s = \"Apple\"", "if s == \"A*\" then pln yes", "yes\n"},
        {"s = \"apple\"", "if s == \"A*\" then pln yes", "yes\n"},
        {"s = \"a5c\"", "if s == \"?#[a-c]\" then pln yes", "yes\n"},
        {"s = \"a5c\"", "if s == \"?#[!a-c]\" then pln yes else pln no", "no\n"},
        {"x = 5", "if x = \"5\" then pln eq else pln ne", "ne\n"},
        {"x = 5", "if x = 5 then pln eq", "eq\n"},
        {"inv+ 2,Apple", "if 2 apple then pln two", "two\n"},
        {"inv+ Apple", "if 2 apple then pln two else pln one", "one\n"},
        {"inv+ Apple", "if apple then pln has", "has\n"},
        {"a = 0", "if not apple then pln none", "none\n"},
        {"a = 0", "if 3 then pln three", "three\n"},
        {"a = 0", "if 0 then pln zero else pln not", "not\n"},
        {"a = 1", "if a = 1 or b = 2 and c = 3 then pln yes", "yes\n"},
        {"a = 1", "if a then pln item else pln no item",
         "no item\n"},  // a bare name tests the inventory
        {"a = 1", "if (a = 1 then pln x", ""},
        {"a = 1", "if 1 then  pln x", ""},
        {"a = 1", "if 1 pln x", ""},
        {"a = 1", "if 1 pln x else pln y", "y\n"},
        {"a = 1 & b = 2", "if (a = 1) and (b = 2 or c = 3) then pln yes", "yes\n"},
        {"x = 1", "if x = (2 + 3) * 2 - 9 then pln yes", "yes\n"},
        {"a = 1 & b = 1", "if a = 1 then if b = 1 then pln x else pln y else pln z", "x\n"},
        {"s = \"Б\"", "if s > \"а\" and s < \"в\" and \"ё\" > \"е\" then pln order", "order\n"},
        {"x = 2", "if x >= 2 and x <= 2 and x <> 3 then pln range", "range\n"},
        // pattern ranges run in the order texts compare in: "ё" lies between "а" and "я"
        {"a = 0", "if \"ё\" == \"[а-я]\" and \"Ж\" == \"[а-я]\" then pln yo", "yo\n"},
    };
    for (const auto& c : cases) {
        // The closing bare pln adds an empty line to every result, so a statement that prints
        // nothing still yields "\n".
        const std::string quest = std::string(c.setup) + "\n" + c.statement + "\npln\nend";
        std::string expected = c.screen;
        expected += "\n";
        EXPECT_EQ(Play(quest), expected) << c.setup << " | " << c.statement;
    }
}

TEST_F(Conditions, ValuesOfConditionsAreOneOrZero) {
    // Only the first = assigns; the rest is an expression, so b gets the result of 1 = 2, which is
    // 0.
    Play("a = 3 > 2\nb = 1 = 2\nc = 1 and 0\nend");
    EXPECT_EQ(Var("a"), "1");
    EXPECT_EQ(Var("b"), "0");
    EXPECT_EQ(Var("c"), "0");
}

}  // namespace
}  // namespace tavrin::testing
