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
    view_.SetOption("mark", true);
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
    Write("extra.qst", ":room\npln second\ngoto start");
    EXPECT_EQ(Play(":start\ni = i + 1\nif i < 3 then goto room\npln #i$\nend\n:room\npln first\n"
                   "goto start\ninclude extra.qst"),
              "second\nsecond\n3\n");
}

TEST_F(Run, QuitKeepsTextAndInventoryAndJumpToRestarts) {
    Play("inv+ Key\npln bye\nbtn a, A\nquit\n:a\nend\n:later\npln later\nend");
    EXPECT_EQ(Screen(), "bye\n");
    EXPECT_TRUE(Buttons().empty());
    EXPECT_EQ(view_.inventory().size(), 2u);
    EXPECT_EQ(engine_.state().level, 0);
    EXPECT_TRUE(engine_.labels().list.empty());
    engine_.JumpTo("later");
    EXPECT_EQ(Screen(), "bye\nlater\n");
}

TEST_F(Run, RunawayRecursionEnds) {
    Play(":a\npln x\nproc a\n");
    EXPECT_EQ(engine_.state().level, 1);
    EXPECT_EQ(engine_.state().frames.size(), 2u);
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
    };
    for (const auto& c : cases) EXPECT_EQ(Play(c.quest), c.screen) << c.quest;
}

// A view whose event pump acts on the engine while a statement waits.
class ReentrantView : public TextView {
  public:
    std::function<bool()> on_events;  // true once it has acted
    Engine* engine = nullptr;
    int calls = 0;
    void ProcessEvents() override {
        if (++calls > 100000 && engine) {
            ADD_FAILURE() << "the wait never ended";
            engine->ResetGame(false);
            return;
        }
        if (on_events && on_events()) on_events = nullptr;
    }
    void Sleep(int) override {}
};

TEST_F(Run, NewerRunSupersedesAWaitingOne) {
    ReentrantView view;
    Engine engine(view);
    view.engine = &engine;
    const fs::path second = Write("second.qst", "pln second\nbtn x, X\nend\n:x\nend");
    const fs::path first = Write("first.qst", "pln first\npause 5000\npln never\nend");
    view.on_events = [&] {
        if (Utf8(view.visible_text()) != "first\n") return false;  // not pausing yet
        engine.OpenQuest(second);
        return true;
    };
    engine.OpenQuest(first);
    EXPECT_EQ(Utf8(view.visible_text()), "second\n");
    EXPECT_EQ(view.buttons().size(), 1u);
    EXPECT_EQ(engine.state().level, 1);
}

TEST_F(Run, ButtonChosenDuringAKeyWaitTakesOver) {
    ReentrantView view;
    Engine engine(view);
    view.engine = &engine;
    const fs::path quest =
        Write("key.qst", "pln wait\nbtn go, Go\nanykey k\npln never\nend\n:go\npln went\nend");
    view.on_events = [&] {
        if (!engine.EngineWaiting()) return false;
        engine.ChooseButton(1);
        engine.KeyPressed(27);
        return true;
    };
    engine.OpenQuest(quest);
    EXPECT_EQ(Utf8(view.visible_text()), "went\n");
    EXPECT_EQ(engine.values().GetVar("k").number(), 27);
    EXPECT_FALSE(engine.EngineWaiting());
}

TEST_F(Run, AChoiceDuringAnyWaitEndsThatRunAndRunsNext) {
    const struct {
        const char* wait;
        Engine::Wait kind;
    } cases[] = {{"pause 5000", Engine::Wait::Pause},
                 {"anykey k", Engine::Wait::Key},
                 {"input name", Engine::Wait::Input}};
    for (const auto& c : cases) {
        ReentrantView view;
        Engine engine(view);
        view.engine = &engine;
        Engine::Wait seen = Engine::Wait::None;
        view.on_events = [&] {
            if (engine.PendingWait() == Engine::Wait::None) return false;
            seen = engine.PendingWait();
            engine.ChooseButton(1);
            EXPECT_EQ(engine.PendingWait(), Engine::Wait::None);  // the wait is over
            return true;
        };
        engine.OpenQuest(Write("w.qst", std::string("pln start\nbtn go, Go\n") + c.wait +
                                            "\npln never\nend\n:go\npln went\nend"));
        EXPECT_EQ(seen, c.kind) << c.wait;
        EXPECT_EQ(Utf8(view.visible_text()), "went\n") << c.wait;
        EXPECT_FALSE(engine.EngineWaiting()) << c.wait;
        EXPECT_FALSE(engine.Running()) << c.wait;
        EXPECT_EQ(engine.values().GetVar("name").number(), 0) << c.wait;  // untouched
    }
}

TEST_F(Run, AChoiceDuringAWaitInAProcedureGoesOnAtThatLevel) {
    ReentrantView view;
    Engine engine(view);
    view.engine = &engine;
    view.on_events = [&] {
        if (!engine.EngineWaiting()) return false;
        EXPECT_EQ(engine.state().level, 2);
        engine.ChooseButton(1);
        return true;
    };
    // The choice's run starts at the level the waiting run had reached; its end
    // returns to the caller, as a procedure's end does.
    engine.OpenQuest(Write("nested.qst",
                           "btn go, Go\nproc wait\npln back in the caller\nend\n"
                           ":wait\nanykey k\npln never\nend\n:go\npln went\nend"));
    EXPECT_EQ(Utf8(view.visible_text()), "went\nback in the caller\n");
    EXPECT_EQ(engine.state().level, 1);
    EXPECT_FALSE(engine.EngineWaiting());
}

TEST_F(Run, OpenAndLoadDuringAWaitReplaceTheGame) {
    const fs::path saved = Write("saved.qsv", "PrintLn restored\nend");
    const fs::path other = Write("other.qst", "pln other quest\nend");
    const fs::path waiting = Write("waiting.qst", "pln first\ninput name\npln never\nend");
    for (const bool load : {false, true}) {
        ReentrantView view;
        Engine engine(view);
        view.engine = &engine;
        view.on_events = [&] {
            if (!engine.EngineWaiting()) return false;
            EXPECT_TRUE(load ? engine.RestoreGame(saved) : engine.OpenQuest(other));
            return true;
        };
        engine.OpenQuest(waiting);
        EXPECT_EQ(Utf8(view.visible_text()), load ? "restored\n" : "other quest\n");
        EXPECT_FALSE(engine.EngineWaiting());
    }
}

TEST_F(Run, ChoicesDuringPausesDoNotDeepenTheStack) {
    ReentrantView view;
    Engine engine(view);
    view.engine = &engine;
    int choices = 0;
    std::uintptr_t lowest = UINTPTR_MAX, highest = 0;
    view.on_events = [&] {
        if (engine.PendingWait() != Engine::Wait::Pause) return false;
        // The frame itself: a local's address can live on a sanitizer's side stack.
        const auto at = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        lowest = std::min(lowest, at);
        highest = std::max(highest, at);
        view.calls = 0;
        if (++choices < 5000) engine.ChooseButton(1);
        else engine.ResetGame(false);
        return false;
    };
    engine.OpenQuest(Write("loop.qst", "btn go, Go\n:loop\npause 1000\ngoto loop\n"
                                       ":go\nn = n + 1\nbtn go, Go\ngoto loop"));
    EXPECT_EQ(choices, 5000);
    // Nested runs would take hundreds of bytes of stack per choice.
    EXPECT_LT(highest - lowest, 2048u);
}

TEST_F(Run, ResetEndsAWait) {
    ReentrantView view;
    Engine engine(view);
    view.engine = &engine;
    view.on_events = [&] {
        if (!engine.EngineWaiting()) return false;
        engine.ResetGame(false);
        return true;
    };
    engine.OpenQuest(Write("input.qst", "pln ask\ninput name\npln never\nend"));
    EXPECT_FALSE(engine.EngineWaiting());
    EXPECT_EQ(view.visible_text(), "");
}

TEST_F(Run, SurvivesHostileQuests) {
    std::string junk;
    for (int c = 1; c < 256; ++c) junk += static_cast<char>(c);
    const char* quests[] = {"if",     "if (",  "xbtn", "xbtn {", "btn ,",    "MsgBox a",
                            "proc",   ":",     "goto", "pln ##", "pln #$#$", "tokens",
                            "inv+ ,", "instr", "&&&&", "_"};
    for (const char* q : quests) Play(std::string(q) + "\nend");
    engine_.OpenQuest(WriteRaw("junk.qst", junk + "\r\n" + junk));
    std::string nested;
    for (int i = 0; i < 20000; ++i) nested += "if 1 then ";
    EXPECT_EQ(Play(nested + "pln deep\nend"), "");  // past the nesting limit the if fails
}

}  // namespace
}  // namespace tavrin::testing
