#include <sstream>

#include "player/engine/session.h"
#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

// A quest that touches every part of the game a step keeps: colours, pictures, music, the
// inventory, an HTML page, random numbers, a pause, an input, a key and a message box.
constexpr std::string_view kQuest = R"(:start
Style_TextColor = 255
Style_BackColor = 16777215
image = "one.bmp"
music = "theme"
inv+ Лампа
r = rnd100
pln Начало #r$
btn left, Налево
btn right, Направо
end
:left
Style_TextColor = 65280
image = "two.bmp"
music = "other"
inv+ 2, Ключ
r = rnd100
pln Налево #r$
pause 500
pln Введите имя
input name
pln Имя #name$
btn page, Страница
end
:right
pln Направо
btn start, Назад
end
:page
html true
pln <b>Страница #name$ #rnd100$</b>
anykey k
MsgBox "Дальше?", "Вопрос", UrqYN, ans
html false
inv- Лампа
pln key #k$ ans #ans$
quit
:use_Лампа
pln Лампа светит #rnd10$
end
)";

// Everything of a game the user can see or the quest can read, as text.
std::string Look(const Session& s) {
    std::ostringstream out;
    const Screen& sc = s.screen();
    sc.ForEachVisibleRun(0, [&](std::string_view text, std::int32_t colour) {
        out << "[" << colour << "]" << Utf8(text);
    });
    out << "\nbuttons:";
    for (const auto& b : sc.buttons()) out << Utf8(b) << "|";
    out << "\ninventory:";
    for (const auto& r : sc.inventory()) out << Utf8(r) << "|";
    out << "\nhtml:" << sc.html_mode() << Utf8(sc.html_page());
    out << "\ncaption:" << Utf8(sc.caption()) << " colours:" << sc.fore_colour().value_or(-1) << ","
        << sc.back_colour().value_or(-1);
    const Pictures& p = sc.pictures();
    out << "\npictures:" << (p.main ? p.main->filename().string() : "-") << p.window_shown;
    out << "\nawaits:" << static_cast<int>(sc.awaited().run) << " line:" << sc.awaited().input_line
        << " keys:" << sc.awaited().keys_to_game;
    out << "\nvariables:";
    for (const std::string& name : s.values().vars().VarNames())
        out << Utf8(name) << "=" << Utf8(s.values().TextOf(s.values().GetVar(name))) << ";";
    return out.str();
}

class UndoTest : public QuestTest {
  protected:
    UndoTest() {
        Write("one.bmp", "x");
        Write("two.bmp", "x");
        session.AddScreenObserver(&watcher);
        session.SeedRandom(7);
    }
    // Lets a pause run out, as the window's timer would.
    void Wait() {
        while (session.screen().awaited().run == Awaited::Run::kPause) session.Continue();
    }
    // The music the port plays now.
    std::string Music() const {
        for (auto it = port.log.rbegin(); it != port.log.rend(); ++it) {
            if (it->starts_with("music ")) return it->substr(6);
            if (*it == "stop music") return "";
        }
        return "";
    }
    struct Watcher : ScreenObserver {
        void ScreenChanged(unsigned parts) override { all |= parts; }
        unsigned all = 0;
    };
    TestPort port;
    Session session{port.port()};
    Watcher watcher;
};

// Each user action is a step; undone one by one, the game goes back through every stop it
// passed, screen, variables and music alike, to the start.
TEST_F(UndoTest, UndoingEveryStepGivesBackEachStopToTheStart) {
    ASSERT_TRUE(session.OpenQuest(Write("q.qst", kQuest)));
    EXPECT_FALSE(session.CanUndo());
    std::vector<std::string> stops = {Look(session)};
    std::vector<std::string> music = {Music()};
    auto stop = [&] {
        stops.push_back(Look(session));
        music.push_back(Music());
    };
    EXPECT_EQ(session.Use(W("Лампа"), ""), Session::UseResult::kDone);
    stop();
    ASSERT_TRUE(session.ChooseButton(1));  // a pause, then an input
    Wait();
    stop();
    ASSERT_TRUE(session.TypeInput(W("Анна")));
    stop();
    ASSERT_TRUE(session.ChooseButton(1));  // the page, then a key
    stop();
    ASSERT_TRUE(session.PressKey(13));  // then a message box
    stop();
    ASSERT_TRUE(session.AnswerMessage(msgbox::kPressedYes));
    stop();
    ASSERT_NE(stops[4].find("html:1"), std::string::npos);
    ASSERT_NE(stops[5].find("awaits:5"), std::string::npos);  // the message box
    ASSERT_NE(stops.back().find("key 13 ans 6"), std::string::npos);
    EXPECT_EQ(session.undo_history().size(), 6u);

    for (std::size_t i = stops.size() - 1; i-- > 0;) {
        watcher.all = 0;
        ASSERT_TRUE(session.Undo());
        EXPECT_EQ(Look(session), stops[i]) << "undo to stop " << i;
        EXPECT_EQ(Music(), music[i]) << "undo to stop " << i;
        EXPECT_TRUE(watcher.all & screen_part::kOutput);
        if (i == 4) {
            // The page shown at the stop is on disk again, for a pane that loads it.
            std::ifstream page(session.screen().html_file(), std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(page), {}),
                      session.screen().html_page());
        }
    }
    EXPECT_FALSE(session.CanUndo());
    EXPECT_FALSE(session.Undo());
}

// An undo during a pause or an input wait gives back the stop before the action; the run
// that waited is gone, and taken again the action runs as it did, random numbers included.
TEST_F(UndoTest, UndoDuringAWaitAndTheSameActionAgain) {
    ASSERT_TRUE(session.OpenQuest(Write("q.qst", kQuest)));
    const std::string start = Look(session);
    ASSERT_TRUE(session.ChooseButton(1));
    ASSERT_EQ(session.screen().awaited().run, Awaited::Run::kPause);
    const std::string paused = Look(session);
    const std::uint64_t serial = session.screen().awaited().serial;
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Look(session), start);
    session.Continue();  // the pause's timer of the run undone changes nothing
    EXPECT_EQ(Look(session), start);

    ASSERT_TRUE(session.ChooseButton(1));
    EXPECT_EQ(Look(session), paused);
    EXPECT_NE(session.screen().awaited().serial, serial);
    Wait();
    const std::string input = Look(session);
    ASSERT_NE(input.find("line:1"), std::string::npos);
    ASSERT_TRUE(session.TypeInput(W("Анна")));
    const std::string named = Look(session);
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Look(session), input);
    ASSERT_TRUE(session.TypeInput(W("Анна")));
    EXPECT_EQ(Look(session), named);
    ASSERT_TRUE(session.Undo());
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Look(session), start);
}

// A new game is a step; opening a quest or loading a game drops the steps.
TEST_F(UndoTest, NewGameIsAStepOpeningAndLoadingClear) {
    const fs::path quest = Write("q.qst", kQuest);
    ASSERT_TRUE(session.OpenQuest(quest));
    ASSERT_TRUE(session.ChooseButton(2));
    const std::string right = Look(session);
    ASSERT_TRUE(session.NewGame());
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Look(session), right);
    ASSERT_TRUE(session.ChooseButton(1));  // back to the start, as the game was going
    EXPECT_TRUE(Utf8(session.screen().VisibleText()).starts_with("Начало"));
    EXPECT_EQ(session.values().TextOf(session.values().GetVar("count_start")), "2");
    ASSERT_TRUE(session.OpenQuest(quest));
    EXPECT_FALSE(session.CanUndo());
    ASSERT_TRUE(session.ChooseButton(2));
    ASSERT_TRUE(session.LoadGame(Write("g.qsv", "pln saved\nend")));
    EXPECT_FALSE(session.CanUndo());
    EXPECT_FALSE(session.LoadGame(dir_ / "none.qsv"));
}

// Steps share what did not change: many steps of a small game stay small, and past the
// budget the oldest go while the newest can still be undone.
TEST_F(UndoTest, StepsShareWhatStayedTheSameAndKeepWithinTheBudget) {
    ASSERT_TRUE(session.OpenQuest(Write("q.qst", kQuest)));
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(session.ChooseButton(i % 2 ? 1 : 2));
    const UndoHistory& undo = session.undo_history();
    ASSERT_EQ(undo.size(), 200u);
    const std::size_t per_step = undo.bytes() / undo.size();
    EXPECT_LT(per_step, 8u << 10);
    session.SetUndoBudget(50 * per_step);
    EXPECT_LE(undo.bytes(), 50 * per_step);
    EXPECT_GE(undo.size(), 40u);
    const std::string now = Look(session);
    ASSERT_TRUE(session.ChooseButton(2));
    ASSERT_TRUE(session.Undo());
    EXPECT_EQ(Look(session), now);
}

}  // namespace
}  // namespace tavrin::testing
