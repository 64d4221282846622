/*
 * Evaluates expressions and checks the value they give together with the text the host prints,
 * from simple arithmetic up to limits on size and memory. Input goes mostly through ValueOf, which
 * parses, computes and, on failure, prints one error line and yields zero, so a wrong expression
 * shows up as a 0 plus printed text. CEval is called directly where the thrown error itself is
 * under test. Variables, inventory, clock and random generator all hang off the same Game, so a
 * test sets them first and then reads them back by name inside expressions.
 */
#include "player/values/eval.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>

#include "fake_host.h"
#include "player/values/conditions.h"

namespace tavrin {
namespace {

using testing::Game;

// Powers run from left to right, so 2^3^2 is 8^2 = 64, and a leading minus binds tighter than the
// power, so -2^2 is (-2)^2 = 4. After an operator one minus is a sign, hence 2--3 = 5. int goes
// down, not towards zero: int(-0.5) is -1, and int(-2.5) is -3, which abs turns into 3. sqr is the
// square root, so sqr(16)+1 is 5. A failing input such as 2*(3 gives 0.
TEST(Expressions, ComputeWithPrecedenceAndSigns) {
    const struct {
        const char* expr;
        // Results are compared as text, written with the "." separator Game sets, while the input
        // may mix both separators as in 1,5+1.5.
        const char* value;
    } cases[] = {
        {"2+3*4", "14"},
        {"(2+3)*4", "20"},
        {"2^3^2", "64"},
        {"-2^2", "4"},
        {"2^-1", "0.5"},
        {"2--3", "5"},
        {"10/4", "2.5"},
        {"1,5+1.5", "3"},
        {"+3", "3"},
        {"-(2+1)", "-3"},
        {"", "0"},
        {"   ", "0"},
        {"(abs(-2)+1)*2", "6"},
        {"abs(int(-2.5))", "3"},
        {"ABS(-3)", "3"},
        {"int(-0.5)", "-1"},
        {"Round(3.14159)", "3.14"},
        {"sqr(16)+1", "5"},
        {"len(\"abc\")", "3"},
        {"x1abs(2)", "0"},
        {"sqr(-1)", "0"},
        {"2*(3", "0"},
    };
    for (const auto& c : cases) {
        Game g;
        EXPECT_EQ(g.Text(c.expr), c.value) << c.expr;
    }
}

// Columns count from 1 and point at the character that cannot be accepted: in 1.2.3 the second
// point is the fourth character. When something is missing at the end, the column is one past the
// last character, so the two characters of "2+" report column 3. A single leading sign is
// accepted, and a second one is the error, at column 2.
TEST(Expressions, ReportSyntaxErrorsWithColumns) {
    const struct {
        const char* expr;
        // Null marks an expression that must evaluate without an error.
        const char* message;
    } cases[] = {
        {"1.2.3", "Operand contains multiple decimal points : Column 4"},
        {"2 3", "Operator expected : Column 3"},
        {"2+", "Operand expected : Column 3"},
        {"(2", "Closing parenthesis expected : Column 3"},
        {"2)", "Closing parenthesis without matching open parenthesis : Column 2"},
        {"--3", "Operand expected : Column 2"},
        {"-+3", "Operand expected : Column 2"},
        {"*2", "Operand expected : Column 1"},
        {"2+.", "Invalid operand : Column 3"},
        {"2+#", "Unexpected character encountered : Column 3"},
        {"2(", "Operator expected : Column 2"},
        {"a)", nullptr},  // a ")" outside parentheses belongs to the name
    };
    for (const auto& c : cases) {
        Game g;
        try {
            // ValueOf would swallow the exception and leave neither message nor code to check, so
            // the evaluator is called directly.
            CEval(g.values).Evaluate(c.expr);
            EXPECT_EQ(c.message, nullptr) << c.expr;
        } catch (const QuestError& e) {
            // This has to stop the test before the next check, which would otherwise compare a
            // string with a null pointer.
            ASSERT_NE(c.message, nullptr) << c.expr << ": " << e.what();
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.code(), errors::kSyntax);
        }
    }
}

// Division by zero, syntax errors and unexpected characters all end alike: an Int16 zero and
// exactly one error line ending in CR LF. The comparison is with the whole printed text, so a
// second line would fail it.
TEST(Expressions, ValueOfTurnsFailuresIntoZeroAndAnErrorLine) {
    for (const char* expr : {"10/0", "2 3", "\"", "x*1 + (", "ё"}) {
        Game g;
        g.values.SetVar("x", QuestValue::Text("ab"));
        const QuestValue v = g.values.ValueOf(W(expr));
        EXPECT_EQ(v, QuestValue::Int16(0)) << expr;
        EXPECT_EQ(g.host.printed, W("Ошибка выражения\r\n")) << expr;
    }
    // Empty input is no failure: it prints nothing, unlike the expressions above.
    Game g;
    g.values.ValueOf("");
    EXPECT_EQ(g.host.printed, "");
}

// Two texts are joined even when both look like numbers, so "5" and "3" give "53". Once one side
// is a number, numeric text counts as a number and "5"+3 is 8, while other text is still joined:
// "ab"+1 is "ab1". Multiplication has no such way out and fails on "ab".
TEST(Expressions, MixTextsAndNumbers) {
    Game g;
    auto& v = g.values;
    v.SetVar("x", QuestValue::Text("5"));
    v.SetVar("y", QuestValue::Text("3"));
    EXPECT_EQ(v.ValueOf("x+y"), QuestValue::Text("53"));
    v.SetVar("y", QuestValue::Double(3));
    EXPECT_EQ(v.ValueOf("x+y"), QuestValue::Double(8));
    v.SetVar("x", QuestValue::Text("ab"));
    EXPECT_EQ(v.ValueOf("x+1"), QuestValue::Text("ab1"));
    v.SetVar("s", QuestValue::Text("a b"));
    EXPECT_EQ(v.ValueOf("s+s"), QuestValue::Text("a ba b"));
    // The marker with its two plus signs comes back as one blank. The x and y around it stay
    // letters, although both are variables at this point.
    v.SetVar("m", QuestValue::Text("x+QEMSPASE+y"));
    EXPECT_EQ(v.ValueOf("m"), QuestValue::Text("x y"));
    // Text that starts and ends with a quote is one literal from the first quote to the last, so
    // the inner quotes and the plus belong to it.
    EXPECT_EQ(v.ValueOf("\"a\" + \"b\""), QuestValue::Text("a\" + \"b"));
    v.SetVar(W("my var"), QuestValue::Double(4));
    EXPECT_EQ(v.ValueOf(W("my var + 1")), QuestValue::Double(5));
    EXPECT_EQ(v.ValueOf("len(s)"), QuestValue::Double(3));
    EXPECT_EQ(g.host.printed, "");
    v.ValueOf("x*1");
    EXPECT_EQ(g.host.printed, W("Ошибка выражения\r\n"));
}

// A fraction read by name passes through its 15-digit text, so a third times 3 is
// 0.333333333333333*3 = 0.999999999999999 and not 1. The second case has a sum, 4e9, that 32 bits
// cannot hold.
TEST(Expressions, NumbersFromNamesKeepTheirTextPrecision) {
    Game g;
    g.values.SetVar("third", QuestValue::Double(1.0 / 3));
    EXPECT_EQ(g.Text("third*3"), "0.999999999999999");
    g.values.SetVar("big", QuestValue::Int32(2000000000));
    EXPECT_EQ(g.values.ValueOf("big+big").number(), 4e9);
}

// Plain rnd is a fraction from 0 up to but excluding 1, so rnd*6 stays below 6, whereas RND6 is a
// whole number from 1 to 6. With letters after it, as in rndx, the name is an ordinary variable.
// An inv_ name reads the count of an item in either case, here 2 + 1 = 3, and gives 0 for an item
// not held.
TEST(Expressions, RandomTimeAndInventoryNames) {
    Game g;
    auto& v = g.values;
    for (int i = 0; i < 200; ++i) {
        double r = v.ValueOf("rnd*6").number();
        EXPECT_TRUE(r >= 0 && r < 6);
        r = v.ValueOf("rnd * 6").number();
        EXPECT_TRUE(r >= 0 && r < 6);
        const double d = v.ValueOf("RND6").number();
        EXPECT_TRUE(d >= 1 && d <= 6 && d == static_cast<int>(d));
    }
    v.SetVar("rndx", QuestValue::Double(9));
    EXPECT_EQ(v.ValueOf("rndx").number(), 9);
    v.set_clock([] { return 3600.5; });
    EXPECT_EQ(v.ValueOf("time").number(), 3600.5);
    v.InvAdd(W("2,Яблоко"));
    EXPECT_EQ(v.ValueOf(W("inv_Яблоко + 1")).number(), 3);
    EXPECT_EQ(v.ValueOf(W("INV_яблоко+1")).number(), 3);
    EXPECT_EQ(v.ValueOf(W("inv_Груша")), QuestValue::Int16(0));
}

// Both games draw in turn, so this also relies on each context having a generator of its own.
TEST(Expressions, SeededGeneratorsRepeat) {
    Game a, b;
    a.values.random().Seed(42);
    b.values.random().Seed(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.Text("rnd100"), b.Text("rnd100"));
}

// An unset name counts as 0, which makes a > 1 false at first. Substitute takes conditions as well
// as values: with a = 2, "#a$" becomes 2 and "#a > 1$" becomes 1.
TEST(Expressions, ConditionsGiveOneOrZero) {
    Game g;
    EXPECT_EQ(g.values.ValueOf("a > 1"), QuestValue::Int16(0));
    g.values.SetVar("a", QuestValue::Int16(2));
    EXPECT_EQ(g.values.ValueOf("a > 1"), QuestValue::Int16(1));
    EXPECT_EQ(g.values.ValueOf("a > 1 AND b"), QuestValue::Int16(0));  // b: an item not held
    g.values.InvAdd("b");
    EXPECT_EQ(g.values.ValueOf("a > 1 AND b"), QuestValue::Int16(1));
    EXPECT_EQ(g.values.ValueOf("brand"), QuestValue::Int16(0));  // no " and " inside words
    EXPECT_EQ(g.values.Substitute("#a$ #a > 1$"), "2 1");
}

// Literals, variables and arithmetic on them run on plain numbers while every variable read
// holds one; each gives the value the full evaluation gives, kind included, and the same error.
TEST(Expressions, QuickFormsGiveWhatTheFullEvaluationGives) {
    Game g;
    auto& v = g.values;
    v.SetVar("i", QuestValue::Int32(41));
    v.SetVar("f", QuestValue::Double(0.1 + 0.2));
    v.SetVar("big", QuestValue::Double(1e300));
    v.SetVar("s", QuestValue::Text("ab"));
    v.SetVar("n", QuestValue::Text("5"));
    // Besides plain sums the list holds negative zero, an unset name, division by zero, a product
    // past the range of a double (1e300 squared) and texts, where the short way must give up or
    // fail exactly as the full one does.
    const char* expressions[] = {"i + 1",  "i - i",     "0",         "-0",      "2,5",
                                 "i",      "absent",    "-i",        "-absent", "i * 2.5",
                                 "i / 4",  "f",         "f * 3 - 1", "i / 0",   "big * big",
                                 "s + 1",  "s * 2",     "n + 1",     "n * i",   "(i + 1) * 2 - i / 3"};
    for (const char* e : expressions) {
        const std::unique_ptr<CompiledValue> quick = v.CompileValue(e);
        CompiledValue full = *quick;
        // The copy holds the same compiled expression with its short way switched off, so a
        // difference can come only from the way it is run.
        full.quick = CompiledValue::Quick::No;
        g.host.printed.clear();
        const QuestValue a = v.ValueOf(*quick);
        const std::string a_printed = g.host.printed;
        g.host.printed.clear();
        const QuestValue b = v.ValueOf(full);
        EXPECT_EQ(a, b) << e;  // kind, number or text
        EXPECT_EQ(a_printed, g.host.printed) << e;
    }
    // No truth value is fixed here, not even for f = 0.3 with f holding 0.1 + 0.2; what counts is
    // that the compiled condition and the one evaluated from its text agree.
    const char* conditions[] = {"i < 42", "i = 41",  "i <> 41",   "absent >= 0", "f = 0.3",
                                "-i > i", "s > 1",   "n = 5",     "i == 4#",     "i / 0 < 1",
                                "i + 1 > big * big"};
    for (const char* c : conditions) {
        const std::unique_ptr<CompiledCondition> compiled = v.CompileCondition(c);
        g.host.printed.clear();
        const bool a = v.RunCondition(*compiled);
        const std::string a_printed = g.host.printed;
        g.host.printed.clear();
        EXPECT_EQ(a, v.EvalCondition(c)) << c;
        EXPECT_EQ(a_printed, g.host.printed) << c;
    }
}

// For most of these inputs passing means coming back at all, since recursion without a bound would
// exhaust the stack and end the process. The wide sum must also be right: 40000 times "1+" and a
// final 1 make 40001.
TEST(Expressions, SurviveHostileInput) {
    Game g;
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "abs(";
    deep += "1";
    deep += std::string(5000, ')');
    g.values.ValueOf(deep);
    g.values.ValueOf(std::string(100000, '('));
    g.values.ValueOf(std::string(100000, '-'));
    std::string wide;
    for (int i = 0; i < 40000; ++i) wide += "1+";
    wide += "1";
    EXPECT_EQ(g.values.ValueOf(wide).number(), 40001);
    for (int c = 1; c < 256; ++c) g.values.ValueOf(std::string(3, static_cast<char>(c)));
}

// Linux reports this figure in kilobytes, and it is a high-water mark that never falls. A
// difference between two calls therefore shows only growth beyond the earlier peak.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Expressions past their limits fail as any failing expression does, and what they hold
// stays bounded: every operand copied at once would take about a gigabyte here.
TEST(Expressions, StopAtTheirLimits) {
    Game g;
    // Joins the given number of ones with one plus fewer, so 40000 ones make 79999 numbers and
    // signs.
    auto sum = [](int ones) {
        std::string s = "1";
        for (int i = 1; i < ones; ++i) s += "+1";
        return s;
    };
    EXPECT_EQ(g.values.ValueOf(sum(40000)), QuestValue::Double(40000));
    // This check must come before the first failing sum, because printed text piles up and the
    // error line would stay found from then on.
    EXPECT_FALSE(g.ErrorPrinted());
    EXPECT_EQ(g.values.ValueOf(sum(60000)), QuestValue::Int16(0));  // 120000 tokens
    EXPECT_TRUE(g.ErrorPrinted());
    g.values.AssignStatement("x=" + sum(60000));
    EXPECT_EQ(g.values.GetVar("x"), QuestValue::Int16(0));

    // The variable already has the longest text allowed, so a single a+a is too long. The nested
    // forms name it 9 and 65 times, and copying it for each operand before adding is what the
    // memory check rules out.
    g.values.SetVar("a", QuestValue::Text(std::string(kMaxTextBytes, 'a')));
    // Taken after the long text is stored, so that the text itself does not count as growth.
    const long before = PeakKilobytes();
    std::string nested = "a", long_nested = "a";
    for (int i = 0; i < 8; ++i) nested = "a+(" + nested + ")";  // compiled
    for (int i = 0; i < 64; ++i) long_nested = "a+(" + long_nested + ")";  // read as text
    EXPECT_EQ(g.values.ValueOf(nested), QuestValue::Int16(0));
    EXPECT_EQ(g.values.ValueOf(long_nested), QuestValue::Int16(0));
    g.values.AssignStatement("y=" + long_nested);
    EXPECT_EQ(g.values.GetVar("y"), QuestValue::Int16(0));
    EXPECT_LT(PeakKilobytes() - before, 512 * 1024);
}

// Every pass uses a new name in both the expression and the assignment, so no earlier compiled
// form fits and both caches keep filling.
TEST(Expressions, CompiledFormsKeptForReuseStayBounded) {
    Game g;
    g.values.SetVar("b", QuestValue::Int16(1));
    std::string many = "b";
    for (int i = 0; i < 100; ++i) many += "+b";
    std::size_t most = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string name = "c" + std::to_string(i);
        g.values.ValueOf(many + "+" + name);
        g.values.AssignStatement(name + "=" + many);
        // The highest size is kept on the way, since a cache that has just emptied itself would
        // look small at the end.
        most = std::max(most, g.values.CachedBytes());
    }
    // Each of the two caches empties itself at 8 MB.
    EXPECT_LE(most, 2 * (std::size_t{8} << 20));
    // More than one cache's worth must have been held, or the upper bound would pass without the
    // limit ever mattering.
    EXPECT_GT(most, std::size_t{8} << 20);
    // The last assignment still computes correctly after the caches have been emptied: 101 times
    // b, with b = 1, is 101.
    EXPECT_EQ(g.values.GetVar("c3999"), QuestValue::Double(101));
    EXPECT_FALSE(g.ErrorPrinted());
}

}  // namespace
}  // namespace tavrin
