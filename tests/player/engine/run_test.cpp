#include <algorithm>
#include <cstdint>

#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

class Run : public QuestTest {};

TEST_F(Run, FollowsGotoProcEndAndQuit) {
    const struct {
        const char* quest;
        const char* screen;
    } cases[] = {
        {":a\npln x\nend", "x\n"},
        {"pln 1 & goto b & pln 2\n:b\npln b\nend", "1 \nb\n"},
        {"proc sub & pln back\nend\n:sub\npln in\nend", "in\nback\n"},
        {"proc sub & pln back\nend\n:sub\ngoto other\n:other\npln other\nend", "other\nback\n"},
        {"proc sub\npln after\nend\n:sub\npln sub",
         "sub\nafter\n"},  // runs off the end of the text
        {"goto nowhere & pln x\nend", "x\n"},
        {"proc nowhere & pln x\nend", "x\n"},
        {"goto a=1\npln #goto a$\nend", "1\n"},  // an assignment to "goto a"
        {"pln x", ""},                           // no end: nothing shown
        {"pln a\nCLS\npln b\nCls\npln c\ncls\npln d\nend", "d\n"},
        {"pln\npln x\nend", "\nx\n"},
        {"p Hello\np  World\nend", "Hello World"},
        {"pln a & pln b\nend", "a \nb\n"},
        {"if 1 then pln a & pln b\nend", "a \nb\n"},
        {"pln z & if 0 then pln a & pln b\nend", "z \n"},
        {"proc p1 & pln back\npln top\nend\n:p1\nproc p2\npln never\n:p2\nforget_procs\npln "
         "p2\nend",
         "back\np2\n"},  // level 1's pending block runs first
        {"pln q\nquit\npln never\nend", "q\n"},
        {":start\ngoto room\npln never\n:room\npln in room\nend", "in room\n"},
        {"instr s = Hello\ninstr t =  two\npln [#s$][#t$]\nend", "[Hello][ two]\n"},
        {"pln a#/$b & pln c##$d#$e\nend", "a\nb \nc d e\n"},
        {"pln #x$ & pln #x\nend", "0 \n#x\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Play(c.quest), c.screen) << c.quest;
}

TEST(SplitStatements, SplitsAtAmpersandsExceptInIfsAndBracedActions) {
    const struct {
        const char* line;
        const char* parts;
    } cases[] = {
        {"pln a & pln b & if x then pln c & pln d", "pln a |pln b |if x then pln c & pln d"},
        {"xbtn a, {p 1 & p 2}, Go & pln x", "xbtn a, {p 1 & p 2}, Go |pln x"},
        {"xbtn a, {p 1 & p 2}, Go", "xbtn a, {p 1 & p 2}, Go"},
        {"xbtn a, p 1 & p 2", "xbtn a, p 1 |p 2"},
        {"a&&b", "a||b"},
    };
    for (const auto& c : cases) {
        std::string joined = Engine::SplitStatements(c.line);
        ReplaceAll(joined, "\r\n", "|");
        EXPECT_EQ(joined, c.parts) << c.line;
    }
}

TEST_F(Run, CountsVisitsAndSetsLocation) {
    Play(":start\ngoto room\n:room\ngoto Room2\n:room2\nproc common\nend\n:common\nend");
    EXPECT_EQ(Var("Location"), "common");
    EXPECT_EQ(Var("count_start"), "1");
    EXPECT_EQ(Var("count_room"), "1");
    EXPECT_EQ(Var("count_ROOM2"), "1");
    EXPECT_EQ(Var("count_common"), "0");
    game_.options.count_visits_by_name = true;
    Play(":room\nend");
    EXPECT_EQ(Var("room"), "1");
}

// Lines without "#" run compiled; what other statements write must reach them all the same.
TEST_F(Run, CompiledLoopsSeeEveryWriter) {
    const struct {
        const char* quest;
        const char* screen;
    } cases[] = {
        // a variable created through a substituted name, read by a compiled line
        {":loop\ni = i + 1\nV#i$ = i * 10\ns = s + v1 + V2\nif i < 3 then goto loop\npln #s$\nend",
         "70\n"},
        // perkill empties the variables a compiled line reads and writes
        {":loop\ni = i + 1\nif i = 3 and not done then inv+ done & perkill\n"
         "if i < 5 then goto loop\npln #i$ #urq_type$\nend",
         "5 1\n"},
        // instr stores a text that compiled arithmetic reads as a number
        {":loop\ni = i + 1\nif i = 2 then instr s = 40\nt = s + i\nif i < 3 then goto loop\n"
         "pln #t$\nend",
         "43\n"},
        // perkill drops Location and the counter a compiled jump writes on every entry
        {":loop\ni = i + 1\nif i = 2 and not done then inv+ done & perkill\n"
         "if i < 3 then goto loop\npln #Location$ #count_loop$\nend",
         "loop 3\n"},
        // Location written between entries, with a number and with a text, is set again
        {":loop\ni = i + 1\nif i = 3 then pln #Location$\n"
         "if i = 1 then Location = 7 else instr Location = away\nif i < 3 then goto loop\nend",
         "loop\n"},
        // compiled arithmetic meeting a text or a failing step, and a counter holding a text
        {":loop\ni = i + 1\nif i = 1 then instr count_loop = 5 & instr t = ab\nj = i / 0\n"
         "u = t + i\nif i < 2 then goto loop\npln [#j$] #u$ #count_loop$\nend",
         "Ошибка выражения\nОшибка выражения\n[0] ab2 6\n"},
        // a procedure of compiled lines returns to the rest of the calling line
        {":loop\ni = i + 1\nif i < 3 then proc add & goto loop\npln #i$ #n$ #Location$\nend\n"
         ":add\nn = n + i\n:more\nn = n * 2\nend",
         "3 8 loop\n"},
        // locations entered in a loop under names of any letter case count as one
        {":a\nn = n + 1\nif n < 4 then goto A\npln #count_a$ #Location$\nend", "4 A\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Play(c.quest), c.screen) << c.quest;
    // listed once, as first written
    const auto& names = engine_.values().vars().VarNames();
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& n) { return EqualsNoCase(n, "count_a"); }),
              1);
    EXPECT_NE(std::find(names.begin(), names.end(), "count_a"), names.end());
}

TEST_F(Run, LabelRedefinedByALaterIncludeWinsInACompiledLoop) {
    const char* quest =
        ":start\ni = i + 1\nif i < 3 then goto room\npln #i$\nend\n:room\npln first\n"
        "goto start\ninclude extra.qst";
    // A goto found its label; an include that redefines it, read when the quest opens
    // again, moves it.
    EXPECT_EQ(Play(quest), "first\nfirst\n3\n");
    Write("extra.qst", ":room\npln second\ngoto start");
    EXPECT_EQ(Play(quest), "second\nsecond\n3\n");
}

TEST_F(Run, QuitKeepsTextAndInventoryAndJumpToRestarts) {
    Play("inv+ Key\npln bye\nbtn a, A\nquit\n:a\nend\n:later\npln later\nend");
    EXPECT_EQ(Screen(), "bye\n");
    EXPECT_TRUE(Buttons().empty());
    EXPECT_EQ(game_.screen.inventory().size(), 2u);
    EXPECT_EQ(engine_.state().run.level, 0);
    EXPECT_TRUE(engine_.labels().list.empty());
    engine_.JumpTo("later");
    EXPECT_EQ(Screen(), "bye\nlater\n");
}

TEST_F(Run, RunawayRecursionEnds) {
    Play(":a\npln x\nproc a\n");
    EXPECT_EQ(engine_.state().run.level, 1);
    EXPECT_EQ(engine_.state().run.frames.size(), 2u);
}

TEST_F(Run, SubstitutesCodesAndNestedForms) {
    const struct {
        const char* quest;
        const char* screen;
    } cases[] = {
        {"x = 5\npln Score: #x$\nend", "Score: 5\n"},
        {"pln ##65$##66$\nend", "AB\n"},
        {"pln ##321$\nend", "B\n"},
        {"i = 2\ninstr a2 = two\npln #a#i$$\nend", "two\n"},
        {"x=1\ny=2\npln #x$ and #y$\nend", "1 and 2\n"},
        {"x=1\ny=0\npln #x and y$\nend", "0\n"},
        {"x = 7\npln 50#%x$\nend", "507\n"},
        {"n = 3\ngoto room#n$\n:room3\npln three\nend", "three\n"},
        {"pln ##-1$ x\nend", "##-1$ x\n"},  // a bad code leaves the statement as written
        {"pln #10/0$\nend", "Ошибка выражения\n0\n"},
        // a text with a blank is never a number in an expression: "+" joins, "*" and "-" fail
        {"instr n = 5 \nr1 = n + 1\nr2 = n * 2\ninstr m =  7\nr3 = -m\npln [#r1$] #r2$ #r3$\nend",
         "Ошибка выражения\nОшибка выражения\n[5 1] 0 0\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Play(c.quest), c.screen) << c.quest;
}

// Answers whatever the game waits for, as a user would.
void Answer(TestGame& g) {
    switch (g.Awaits()) {
        case Awaited::Run::kPause:
        case Awaited::Run::kSlice:
            g.engine.Continue();
            break;
        case Awaited::Run::kKey:
            g.engine.KeyPressed(27);
            break;
        case Awaited::Run::kInput:
            g.engine.CompleteInput(">typed");
            break;
        case Awaited::Run::kQuestion:
            if (!g.engine.AnswerMessage(msgbox::kPressedYes) && !g.engine.AnswerText("typed"))
                g.engine.AnswerSaveFile({});
            break;
        case Awaited::Run::kDownload:
            g.engine.Downloaded({});
            break;
        case Awaited::Run::kNone:
            break;
    }
}

TEST_F(Run, TheRestOfALineRunsOnceAfterTheWait) {
    const struct {
        const char* wait;
        Awaited::Run kind;
        const char* stored;  // the variable the answer sets, and its value
        const char* value;
    } waits[] = {{"pause 500", Awaited::Run::kPause, "", ""},
                 {"anykey k", Awaited::Run::kKey, "k", "27"},
                 {"input v", Awaited::Run::kInput, "v", "typed"},
                 {"MsgBox \"?\", \"t\", 4, m", Awaited::Run::kQuestion, "m", "6"},
                 {"input_box v", Awaited::Run::kQuestion, "v", "typed"},
                 {"save", Awaited::Run::kQuestion, "", ""}};
    const struct {
        const char* where;
        const char* quest;  // WAIT stands for the waiting statement
        bool choose;        // the wait is in the first button's action
        const char* after;
    } places[] = {
        {"mid-line", "pln a & WAIT & pln b & pln c\nend", false, "a \nb \nc\n"},
        {"in a procedure", "proc s & pln back\nend\n:s\npln a & WAIT & pln b\nend", false,
         "a \nb\nback\n"},
        {"in an if branch", "if 1 then pln a & WAIT & pln b\nend", false, "a \nb\n"},
        {"in a button's action", "xbtn go, {pln a & WAIT & pln b}, Go\nend\n:go\npln went\nend",
         true, "a \nb\nwent\n"},
    };
    for (const auto& w : waits) {
        for (const auto& p : places) {
            SCOPED_TRACE(std::string(w.wait) + " " + p.where);
            std::string quest = p.quest;
            quest.replace(quest.find("WAIT"), 4, w.wait);
            TestGame g;
            g.engine.OpenQuest(Write("w.qst", quest));
            if (p.choose) g.engine.ChooseButton(1);
            g.Settle();
            ASSERT_EQ(g.Awaits(), w.kind);
            EXPECT_EQ(g.Text(), "a \n");  // shown before the wait
            Answer(g);
            g.Settle();
            EXPECT_EQ(g.Awaits(), Awaited::Run::kNone);
            EXPECT_EQ(g.Text(), p.after);
            EXPECT_EQ(g.engine.state().run.level, 1);
            if (*w.stored) EXPECT_EQ(g.Var(w.stored), w.value);
            Answer(g);  // nothing waits: nothing runs again
            EXPECT_EQ(g.Text(), p.after);
        }
    }
}

TEST_F(Run, NewerRunSupersedesAWaitingOne) {
    TestGame g;
    const fs::path second = Write("second.qst", "pln second\nbtn x, X\nend\n:x\nend");
    g.engine.OpenQuest(Write("first.qst", "pln first\npause 5000\npln never\nend"));
    ASSERT_EQ(g.Awaits(), Awaited::Run::kPause);
    EXPECT_EQ(g.Text(), "first\n");
    g.Open(second);
    EXPECT_EQ(g.Text(), "second\n");
    EXPECT_EQ(g.Buttons().size(), 1u);
    EXPECT_EQ(g.engine.state().run.level, 1);
    g.engine.Continue();  // the pause's time runs out: nothing of the old run is left
    EXPECT_EQ(g.Text(), "second\n");
}

// A run superseded while it waits runs no further; a superseded input still takes its line
// and a superseded anykey its key.
TEST_F(Run, SupersededWaitsKeepWhatTheyAskedFor) {
    const char* const tail = "\npln never\nend\n:go\npln went\nend\n:image_click\npln clicked\nend";
    {
        TestGame g;  // a pause ends without effect
        g.engine.OpenQuest(Write("p.qst", std::string("btn go, Go\npause 5000") + tail));
        g.engine.ChooseButton(1);
        EXPECT_EQ(g.Awaits(), Awaited::Run::kNone);
        g.engine.Continue();
        EXPECT_EQ(g.Text(), "went\n");
    }
    {
        TestGame g;  // an anykey stores the next key, and nothing more
        g.engine.OpenQuest(Write("k.qst", std::string("btn go, Go\nanykey k") + tail));
        g.engine.ChooseButton(1);
        EXPECT_EQ(g.Text(), "went\n");
        EXPECT_EQ(g.Awaits(), Awaited::Run::kNone);
        EXPECT_TRUE(g.engine.awaited().keys_to_game);
        g.engine.KeyPressed(27);
        EXPECT_EQ(g.Var("k"), "27");
        EXPECT_FALSE(g.engine.awaited().keys_to_game);
        EXPECT_EQ(g.Text(), "went\n");
    }
    {
        TestGame g;  // an input keeps its line until Enter; the click's run goes on meanwhile
        g.engine.OpenQuest(Write("i.qst", std::string("pln ask\ninput name") + tail));
        g.engine.PictureClick(1, 0, 0, 1);
        EXPECT_EQ(g.Text(), "ask\nclicked\n");
        const Awaited a = g.engine.awaited();
        EXPECT_EQ(a.run, Awaited::Run::kNone);
        EXPECT_TRUE(a.input_line);
        EXPECT_TRUE(a.keys_to_game);
        g.engine.CompleteInput(W(">Вася"));
        EXPECT_EQ(g.Var("name"), "Вася");
        EXPECT_FALSE(g.engine.awaited().input_line);
        EXPECT_EQ(g.Text(), "ask\nclicked\n");
    }
}

TEST_F(Run, AChoiceDuringAWaitInAProcedureGoesOnAtThatLevel) {
    TestGame g;
    // The choice's run starts at the level the waiting run had reached; its end
    // returns to the caller, as a procedure's end does.
    g.engine.OpenQuest(Write("nested.qst",
                             "btn go, Go\nproc wait\npln back in the caller\nend\n"
                             ":wait\nanykey k\npln never\nend\n:go\npln went\nend"));
    ASSERT_EQ(g.Awaits(), Awaited::Run::kKey);
    EXPECT_EQ(g.engine.state().run.level, 2);
    g.engine.ChooseButton(1);
    EXPECT_EQ(g.Text(), "went\nback in the caller\n");
    EXPECT_EQ(g.engine.state().run.level, 1);
}

// Opening a quest, loading a game and a reset end every wait: the input line goes and
// nothing is stored.
TEST_F(Run, OpenLoadAndResetEndEveryWait) {
    const fs::path saved = Write("saved.qsv", "PrintLn restored\nend");
    const fs::path other = Write("other.qst", "pln other quest\nend");
    const fs::path waiting = Write("waiting.qst", "pln first\ninput name\npln never\nend");
    for (const char* how : {"open", "load", "reset"}) {
        TestGame g;
        g.engine.OpenQuest(waiting);
        ASSERT_TRUE(g.engine.awaited().input_line);
        if (how == std::string("open")) EXPECT_TRUE(g.engine.OpenQuest(other));
        if (how == std::string("load")) EXPECT_TRUE(g.engine.RestoreGame(saved));
        if (how == std::string("reset")) g.engine.ResetGame(false);
        Awaited none;
        none.serial = g.engine.awaited().serial;
        EXPECT_EQ(g.engine.awaited(), none) << how;
        g.engine.CompleteInput(">late");
        EXPECT_EQ(g.Var("name"), "0") << how;
        EXPECT_EQ(g.Text(), how == std::string("open")   ? "other quest\n"
                            : how == std::string("load") ? "restored\n"
                                                         : "")
            << how;
    }
}

TEST_F(Run, ALoopWithoutWaitsRunsInTurnsAndAChoiceEndsIt) {
    TestGame g;
    g.engine.OpenQuest(Write("count.qst", ":l\ni=i+1\nif i<3000000 then goto l\npln #i$\nend"));
    EXPECT_EQ(g.Awaits(), Awaited::Run::kSlice);
    g.Settle();
    EXPECT_EQ(g.Text(), "3000000\n");
    g.engine.OpenQuest(Write("endless.qst", "btn go, Go\n:l\ngoto l\n:go\npln went\nend"));
    ASSERT_EQ(g.Awaits(), Awaited::Run::kSlice);
    g.engine.ChooseButton(1);
    EXPECT_EQ(g.Awaits(), Awaited::Run::kNone);
    EXPECT_EQ(g.Text(), "went\n");
}

// Records how deep the stack is whenever the quest plays a sound.
class StackPort : public TestPort {
  public:
    void PlaySound(const fs::path&) override {
        // The frame itself: a local's address can live on a sanitizer's side stack.
        const auto at = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        lowest = std::min(lowest, at);
        highest = std::max(highest, at);
    }
    std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
};

TEST_F(Run, ChoicesDuringPausesDoNotDeepenTheStack) {
    StackPort port;
    tavrin::Screen screen;
    PlayerOptions options;
    Engine engine(screen, port.port(), options);
    engine.OpenQuest(Write("loop.qst", "btn go, Go\n:loop\nplay x\npause 1000\ngoto loop\n"
                                       ":go\nn = n + 1\nbtn go, Go\ngoto loop"));
    engine.ChooseButton(1);
    port.lowest = UINTPTR_MAX;  // from here on every sound comes through a choice
    port.highest = 0;
    for (int i = 1; i < 5000; ++i) {
        ASSERT_EQ(engine.awaited().run, Awaited::Run::kPause);
        engine.ChooseButton(1);
    }
    EXPECT_EQ(engine.values().TextOf(engine.values().GetVar("n")), "5000");
    EXPECT_LT(port.highest - port.lowest, 256u);
}

TEST_F(Run, SurvivesHostileQuests) {
    std::string junk;
    for (int c = 1; c < 256; ++c) junk += static_cast<char>(c);
    const char* quests[] = {"if",     "if (",  "xbtn", "xbtn {", "btn ,",    "MsgBox a",
                            "proc",   ":",     "goto", "pln ##", "pln #$#$", "tokens",
                            "inv+ ,", "instr", "&&&&", "_"};
    for (const char* q : quests) Play(std::string(q) + "\nend");
    game_.Open(WriteRaw("junk.qst", junk + "\r\n" + junk));
    std::string nested;
    for (int i = 0; i < 20000; ++i) nested += "if 1 then ";
    EXPECT_EQ(Play(nested + "pln deep\nend"), "");  // past the nesting limit the if fails
}

}  // namespace
}  // namespace tavrin::testing
