/*
 * Plays short quest scripts and checks the button rows they leave, then what choosing a row by its
 * number, counted from 1, does to the screen and variables. Each script starts afresh: hide_num
 * set in one does not carry into the next.
 */
#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

class Buttons_ : public QuestTest {};

TEST_F(Buttons_, ListsRowsAndPhantoms) {
    // A target matches its label despite different case or a trailing space. One with no label, or
    // a row with no comma, becomes a phantom.
    Play(
        "btn kitchen, Go to the kitchen\nbtn nowhere, Dead end\nbtn Kitchen , To the kitchen\n"
        "xbtn shop, {inv+ apple & money -= 5}, Buy an apple\nbtn no "
        "comma\nend\n:kitchen\nend\n:shop\nend");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"1. Go to the kitchen", "2. Dead end //phantom",
                                                   "3. To the kitchen", "4. Buy an apple",
                                                   "5. no comma //phantom"}));
    EXPECT_EQ(engine_.state().output.buttons[3].action, "inv+ apple & money -= 5");
    EXPECT_EQ(engine_.state().output.buttons[2].target, "Kitchen");

    Play(
        "hide_phantoms = 1\nbtn nowhere, Dead end\nbtn a, A\nclsb\nhide_num = 1\nbtn a, "
        "Again\nend\n:a\nend");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"Again"}));
    Play("xbtn shop, money -= 5, Buy\nxbtn shop, broken\nend\n:shop\nend");
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"1. Buy"}));
    EXPECT_EQ(engine_.state().output.buttons[0].action, "money -= 5");
}

TEST_F(Buttons_, ChoosingRunsCommonActionAndTarget) {
    Play(
        "pln start\nCommon = 2\nbtn a, Go north\nxbtn b, {x = 5 & pln act}, Act\nbtn nowhere, "
        "Phantom\nend\n"
        ":Common_2\npln common\nend\n:a\npln in a\nend\n:b\npln in b #x$\nend");
    engine_.ChooseButton(3);  // a phantom does nothing
    EXPECT_EQ(Screen(), "start\n");
    // Common = 2 selects Common_2, which prints first; the action then sets x to 5, so the target
    // can print it.
    engine_.ChooseButton(2);
    EXPECT_EQ(Screen(), "common\nact\nin b 5\n");
    EXPECT_EQ(Var("Last_Btn_Caption"), "Act");
    EXPECT_EQ(Var("current_loc"), "b");
    EXPECT_EQ(Var("Location"), "b");
    EXPECT_EQ(Var("count_Common_2"), "0");
}

TEST_F(Buttons_, ChoosingSetsCaptionAndPreviousLocation) {
    Play("btn a, A\nbtn b, B\nbtn a, Go north\nend\n:a\nbtn b, B\nend\n:b\npln b\nend");
    engine_.ChooseButton(3);
    EXPECT_EQ(Var("Last_Btn_Caption"), "Go north");
    // Row 1 is now the one that a added; had the old rows stayed, it would lead to a again.
    engine_.ChooseButton(1);
    EXPECT_EQ(Var("previous_loc"), "a");
    EXPECT_EQ(Var("current_loc"), "b");
    EXPECT_EQ(Screen(), "b\n");
}

}  // namespace
}  // namespace tavrin::testing
