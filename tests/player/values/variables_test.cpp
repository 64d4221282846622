/*
 * Covers assignment statements, the variables they fill and the effects some names have beyond
 * storing a value. AssignStatement splits off the name and operator, evaluates the right side and
 * stores the result; with particular names it also updates colours, music or the inventory, which
 * the fake host counts or InvCount reads back. The last test fills a bare VariableStore to its
 * limits on names and bytes.
 */
#include <gtest/gtest.h>

#include "fake_host.h"

namespace tavrin {
namespace {

using testing::Game;

// Plain assignment and the combined operators fail differently: a = 10/0 prints the error line and
// stores 0, while x /= 0 throws, prints nothing and leaves 4. Combined + is also stricter than +
// in an expression, since "ab" += 1 is refused. An unset s counts as the number 0, so adding "ab"
// to it fails, but after s = "" the texts are joined. In b = 1 = 1 the first sign assigns and the
// second compares.
TEST(Assignments, ApplyOperators) {
    const struct {
        const char* setup;  // assignments separated by "|", each run with a trailing blank
        const char* name;
        QuestValue expected;
        bool error_line;
    } cases[] = {
        {"a++", "a", QuestValue::Double(1), false},
        {"a--", "a", QuestValue::Double(-1), false},
        {"a ++", "a", QuestValue::Double(1), false},
        {"a = 2|a += 1", "a", QuestValue::Double(3), false},
        {"a = 2|a *= 4|a -= 1|a /= 2", "a", QuestValue::Double(3.5), false},
        {"a =", "a", QuestValue::Int16(0), false},
        {"s = \"ab\"|t = \"cd\"|s += t", "s", QuestValue::Text("abcd"), false},
        {"s = \"5\"|s += 1", "s", QuestValue::Double(6), false},
        {"s = \"ab\"|s += 1", "s", QuestValue::Text("ab"), false},
        {"x = 4|x /= 0", "x", QuestValue::Double(4), false},
        {"s += \"ab\"", "s", QuestValue::Int16(0), false},
        {"s = \"\"|s += \"ab\"", "s", QuestValue::Text("ab"), false},
        {"a = 10/0", "a", QuestValue::Int16(0), true},
        {"b = 1 = 1", "b", QuestValue::Int16(1), false},
    };
    for (const auto& c : cases) {
        Game g;
        std::string setup = c.setup;
        std::size_t start = 0;
        while (true) {
            const std::size_t bar = setup.find('|', start);
            // For the last statement bar is npos, and the huge length that results is cut by
            // substr to the rest of the text.
            const std::string stmt = setup.substr(start, bar - start) + " ";
            // A refused statement must not end the case, because the value left behind is what
            // gets checked.
            try {
                g.values.AssignStatement(stmt);
            } catch (const QuestError&) {
            }
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
        EXPECT_EQ(g.values.GetVar(c.name), c.expected) << c.setup;
        EXPECT_EQ(g.ErrorPrinted(), c.error_line) << c.setup;
    }
}

// The table above only sees the values left behind; here the exceptions themselves are required,
// and n still reads as 0 after its refused statement.
TEST(Assignments, FailingOperatorsThrowAndStoreNothing) {
    Game g;
    g.values.AssignStatement("s = \"ab\" ");
    EXPECT_THROW(g.values.AssignStatement("s += 1 "), QuestError);
    EXPECT_THROW(g.values.AssignStatement("x /= 0 "), QuestError);
    EXPECT_THROW(g.values.AssignStatement("n += \"ab\" "), QuestError);
    EXPECT_EQ(g.values.GetVar("n"), QuestValue::Int16(0));
}

TEST(Variables, NamesIgnoreCaseAndKeepFirstSpelling) {
    Game g;
    // Drops the default variables a Game starts with, so that the name list holds just the ones
    // assigned here.
    g.values.vars().Clear();
    g.values.AssignStatement(W("Яблоко = 5 "));
    g.values.AssignStatement(W("яБЛОКО = 6 "));
    g.values.AssignStatement("a ++ ");
    EXPECT_EQ(g.values.GetVar(W("  ЯБЛОКО  ")).number(), 6);
    EXPECT_EQ(g.values.vars().VarNames(), (std::vector<std::string>{W("Яблоко"), "a"}));
    EXPECT_EQ(g.values.GetVar("absent"), QuestValue::Int16(0));
    // Reading an unknown name gives 0 without adding it to the list.
    EXPECT_EQ(g.values.vars().VarNames().size(), 2u);
}

// A reset drops junk, puts urqError back from 3 to 16 and keeps the two colours, which move ahead
// of the defaults and are stored as Int32 even if they were set as Double. The inventory is not
// touched, so Key is still held.
TEST(Variables, ResetKeepsColoursAndRestoresDefaults) {
    Game g;
    auto& v = g.values;
    v.SetVar("Style_TextColor", QuestValue::Double(255));
    v.SetVar("Style_BackColor", QuestValue::Int32(65535));
    v.SetVar("junk", QuestValue::Text("x"));
    v.SetVar("urqError", QuestValue::Int16(3));
    v.InvAdd("Key");
    v.ResetVars();
    const std::vector<std::string> expected = {
        "Style_TextColor", "Style_BackColor", "urq_type", "fp_prec",      "urqNone",   "urqError",
        "urqQuestion",     "urqWarning",      "urqInfo",  "UrqOk",        "UrqOkCan",  "UrqARI",
        "UrqYNC",          "UrqYN",           "UrqRC",    "tokens_delim", "quest_path"};
    EXPECT_EQ(v.vars().VarNames(), expected);
    EXPECT_EQ(v.GetVar("Style_TextColor"), QuestValue::Int32(255));
    EXPECT_EQ(v.GetVar("Style_BackColor"), QuestValue::Int32(65535));
    EXPECT_EQ(v.GetVar("urqError"), QuestValue::Int16(16));
    EXPECT_EQ(v.GetVar("fp_prec"), QuestValue::Int16(2));
    EXPECT_EQ(v.GetVar("tokens_delim"), QuestValue::Text(" ,!.?\""));
    EXPECT_EQ(v.GetVar("quest_path"), QuestValue::Text("/quests/"));
    EXPECT_EQ(v.InvCount("key"), QuestValue::Int32(1));
}

// Setting a DOS colour also writes the matching value to Style_TextColor, 128 for colour 4. The
// number 16 is stored under its own name but leaves the text colour at 128.
TEST(Variables, SystemNamesHaveSideEffects) {
    Game g;
    auto& v = g.values;
    v.AssignStatement("Style_DOS_TextColor = 4 ");
    EXPECT_EQ(v.GetVar("Style_TextColor"), QuestValue::Int32(128));
    EXPECT_EQ(g.host.style_dirty, 1);
    v.AssignStatement("style_dos_textcolor = 16 ");
    EXPECT_EQ(v.GetVar("Style_TextColor"), QuestValue::Int32(128));
    EXPECT_EQ(v.GetVar("Style_DOS_TextColor").number(), 16);
    v.AssignStatement("Style_DOS_TextColor = 14.5 ");  // halves to even: 14, yellow
    EXPECT_EQ(v.GetVar("Style_TextColor"), QuestValue::Int32(65535));
    v.AssignStatement("image2 = \"a.bmp\" ");
    v.AssignStatement("style_formwidth = 100 ");
    // Five assignments to style and image names have run, yet four marks are expected: the colour
    // 16 changed nothing to redraw.
    EXPECT_EQ(g.host.style_dirty, 4);
    v.AssignStatement("MUSIC = 1 ");
    EXPECT_EQ(g.host.music_updates, 1);
    v.AssignStatement(W("inv_Яблоко = 3 "));
    EXPECT_EQ(v.InvCount(W("яблоко")), QuestValue::Int32(3));
    v.AssignStatement(W("inv_Яблоко = 0 "));
    // The kind tells the cases apart: a held item gives Int32, a missing one Int16 zero.
    EXPECT_EQ(v.InvCount(W("яблоко")), QuestValue::Int16(0));
    EXPECT_EQ(v.GetVar(W("inv_Яблоко")).number(), 0);
    // Text is no count, so the statement throws, yet the variable has taken the text by then and
    // gives it back.
    EXPECT_THROW(v.AssignStatement(W("inv_Меч = \"x\" ")), QuestError);
    EXPECT_EQ(v.GetVar(W("inv_Меч")), QuestValue::Text("x"));
}

// Names and texts past the store's limits: a new name reads as 0 and cannot be written, a text
// that would pass the byte limit is refused, and what is held stays within the limits.
TEST(Variables, StopGrowingAtTheirLimits) {
    VariableStore store;
    for (std::size_t i = 0; i < VariableStore::kMaxNames; ++i)
        ASSERT_NE(store.Intern("n" + std::to_string(i)), VariableStore::kFullSlot);
    EXPECT_EQ(store.NameCount(), VariableStore::kMaxNames);
    // Past the limit, new names get this one shared slot instead of a place of their own, and
    // writing to it is what throws.
    EXPECT_EQ(store.Intern("one_more"), VariableStore::kFullSlot);
    EXPECT_EQ(store.GetVar("one_more"), QuestValue::Int16(0));
    EXPECT_THROW(store.SetVar("one_more", QuestValue::Int16(1)), QuestError);
    EXPECT_EQ(store.NameCount(), VariableStore::kMaxNames);
    store.SetVar("n7", QuestValue::Int16(7));  // names met before still take values
    EXPECT_EQ(store.GetVar("n7"), QuestValue::Int16(7));

    VariableStore texts;
    // Four such texts would fill the limit by themselves, so with the names counted too only three
    // fit. The refused t3 reads as 0.
    const std::string big(VariableStore::kMaxBytes / 4, 'x');
    int stored = 0;
    for (int i = 0; i < 6; ++i) {
        try {
            texts.SetVar("t" + std::to_string(i), QuestValue::Text(big));
            ++stored;
        } catch (const QuestError& e) {
            EXPECT_EQ(e.code(), errors::kOutOfMemory);
        }
    }
    EXPECT_EQ(stored, 3);  // the names take a few bytes of the fourth quarter
    EXPECT_LE(texts.HeldBytes(), VariableStore::kMaxBytes);
    EXPECT_EQ(texts.GetVar("t3"), QuestValue::Int16(0));
    // A text that shrinks, or one that frees room, is always taken.
    texts.SetVar("t0", QuestValue::Text("small"));
    // Shrinking t0 has freed almost a quarter of the limit, so the text refused before now fits.
    texts.SetVar("t3", QuestValue::Text(big));
    texts.Clear();
    // Clearing gives back the texts but not the names, including those whose text was refused: six
    // names of two bytes, each counted twice, make 24.
    EXPECT_EQ(texts.HeldBytes(), 2 * std::string("t0t1t2t3t4t5").size());
}

}  // namespace
}  // namespace tavrin
