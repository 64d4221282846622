#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

class Waits : public QuestTest {};

TEST_F(Waits, TokensSplitTexts) {
    Play("s = \"Go north, fast!\"\ntokens s\nend");
    EXPECT_EQ(Var("tokens_num"), "3");
    EXPECT_EQ(Var("token2"), "north");
    EXPECT_EQ(Var("token3"), "fast");
    Play("s = \"ab\"\ntokens_delim = \"char\"\ntokens s\nend");
    EXPECT_EQ(Var("tokens_num"), "2");
    EXPECT_EQ(Var("token1"), "a");
}

}  // namespace
}  // namespace tavrin::testing
