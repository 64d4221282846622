/*
 * Checks the console's text model without a window: how inserting, erasing and selecting keep the
 * text, character attributes, paragraph alignment, anchor and caret in step. Each test builds its
 * own model and reads the result back through the model's queries.
 */
#include <gtest/gtest.h>

#include "runner/core/console.h"

namespace orvane {
namespace {

TEST(ConsoleModel, InsertionKeepsAttributeRunsAndSplitParagraphsKeepTheirAlignment) {
    ConsoleModel m;
    CharAttrs red{.color = 0xFF}, big{.size = 20, .bold = true};
    m.setInsertionAttrs(red);
    m.insertText(u"ab");
    m.setInsertionAttrs(big);
    m.insertText(u"cd");
    m.setParagraphAlign(Align::Center);
    m.setCaret(1);
    m.setInsertionAttrs(red);
    // The break takes the red insertion attributes, so "a", the break and "b" stay one red run
    // that ends at 3.
    m.insertText(u"\n");  // splits "a|bcd"
    EXPECT_EQ(m.text(), u"a\nbcd");
    EXPECT_EQ(m.caret(), 2);
    auto runs = m.runs(0, m.length());
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].end, 3);
    EXPECT_EQ(runs[0].attrs, red);
    EXPECT_EQ(runs[1].attrs, big);
    auto paras = m.paragraphs();
    ASSERT_EQ(paras.size(), 2u);
    EXPECT_EQ(paras[0].align, Align::Center);
    EXPECT_EQ(paras[1].start, 2);
    EXPECT_EQ(paras[1].align, Align::Center);
}

TEST(ConsoleModel, EraseMergesParagraphsIntoTheFirstAndMovesTheCaret) {
    ConsoleModel m;
    m.insertText(u"one\ntwo\nthree");
    m.setParagraphAlign(Align::Right);  // "three"
    m.setCaret(0);
    m.setParagraphAlign(Align::Center);  // "one"
    m.setCaret(12);
    // The second argument is an end position, not a length: 2 up to 9 removes seven characters, so
    // the caret goes from 12 to 5.
    m.erase(2, 9);  // "on" + "hree"
    EXPECT_EQ(m.text(), u"onhree");
    EXPECT_EQ(m.caret(), 5);
    auto paras = m.paragraphs();
    ASSERT_EQ(paras.size(), 1u);
    EXPECT_EQ(paras[0].align, Align::Center);
    m.select(1, 4);
    // The anchor at 1 lies inside the erased range and falls to its start; the caret at 4 moves
    // back by two.
    m.erase(0, 2);
    EXPECT_EQ(m.anchor(), 0);
    EXPECT_EQ(m.caret(), 2);
}

}  // namespace
}  // namespace orvane
