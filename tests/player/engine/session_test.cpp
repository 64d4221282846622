#include "player/engine/session.h"

#include <functional>

#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

// A view whose event pump runs a step of the test while the game waits.
class PumpView : public TextView {
  public:
    std::function<void()> on_events;
    int calls = 0;
    void ProcessEvents() override {
        if (++calls > 100000) {
            ADD_FAILURE() << "the quest never stopped";
            return;
        }
        if (on_events) on_events();
    }
    void Sleep(int) override {}
    void PlaySound(const fs::path& file) override { sounds.push_back(file.filename().string()); }
    std::vector<std::string> sounds;
};

class SessionTest : public QuestTest {
  protected:
    PumpView view;
    Session session{view};
};

TEST_F(SessionTest, OptionsComeFromTheSessionNotTheView) {
    const fs::path quest = Write("q.qst", ":hall\nplay door\npln #hall$ #count_hall$\nend");
    ASSERT_TRUE(session.OpenQuest(quest));
    EXPECT_EQ(Utf8(view.visible_text()), "0 1\n");
    EXPECT_EQ(view.sounds, std::vector<std::string>{"door.wav"});
    session.options().count_visits_by_name = true;
    session.options().sounds = false;  // the view still says sounds are on
    ASSERT_TRUE(session.NewGame());
    EXPECT_EQ(Utf8(view.visible_text()), "1 0\n");
    EXPECT_EQ(view.sounds.size(), 1u);
}

TEST_F(SessionTest, InventoryActionsByItemAndActionName) {
    session.OpenQuest(Write("q.qst", "inv+ Ключ\ninv+ Ключ от двери\nend\n"
                                     ":use_Ключ\npln осмотрен ключ\nend\n"
                                     ":use_Ключ от двери_Открыть\npln открыто\nend\n"));
    const auto split = session.SplitItemAction(W("ключ ОТ двери открыть"));
    ASSERT_TRUE(split);
    EXPECT_EQ(Utf8(split->item), "Ключ от двери");  // the longest item that fits
    EXPECT_EQ(Utf8(split->action), "открыть");
    EXPECT_EQ(session.Use(split->item, split->action), Session::UseResult::kDone);
    EXPECT_EQ(session.Use(W("ключ"), ""), Session::UseResult::kDone);
    EXPECT_EQ(Utf8(view.visible_text()), "открыто\nосмотрен ключ\n");
    EXPECT_EQ(session.Use(W("Ключ"), W("Сломать")), Session::UseResult::kNotOffered);
    EXPECT_EQ(session.Use(W("Меч"), ""), Session::UseResult::kNoItem);
    EXPECT_FALSE(session.SplitItemAction(W("меч взять")));
}

TEST_F(SessionTest, KeysAndLinesReachOnlyAWaitingStatement) {
    EXPECT_FALSE(session.PressKey(13));
    EXPECT_FALSE(session.TypeInput(">x"));
    view.on_events = [&] {
        if (session.waiting() == Engine::Wait::Input) {
            EXPECT_TRUE(session.TypeInput(W(">Аня")));
        } else if (session.waiting() == Engine::Wait::Key) {
            EXPECT_TRUE(session.PressKey(27));
        }
    };
    session.OpenQuest(Write("q.qst", "input name\nanykey k\npln #name$ #k$\nend"));
    EXPECT_EQ(Utf8(view.visible_text()), "Аня 27\n");
    EXPECT_EQ(session.waiting(), Engine::Wait::None);
    EXPECT_FALSE(session.running());
}

TEST_F(SessionTest, QuitDuringAWaitDropsWhatWasQueuedAndEndsThePlay) {
    view.on_events = [&] {
        if (session.waiting() != Engine::Wait::Pause) return;
        EXPECT_TRUE(session.ChooseButton(1));
        session.Quit();
    };
    session.OpenQuest(Write("q.qst", "btn go, Go\n:loop\npln tick\npause 100\ngoto loop\n"
                                     ":go\npln went\nend"));
    EXPECT_TRUE(session.has_quit());
    EXPECT_EQ(Utf8(view.visible_text()), "tick\n");
    EXPECT_FALSE(session.running());
    EXPECT_FALSE(session.ChooseButton(1));
    EXPECT_FALSE(session.NewGame());
    EXPECT_EQ(Utf8(view.visible_text()), "tick\n");
}

TEST_F(SessionTest, AnswersGivenAheadAreTakenInTurnAndTheFolderIsPrivate) {
    session.GiveTextAnswer("a");
    session.GiveTextAnswer("b");
    session.GiveMessageAnswer(7);
    EXPECT_EQ(session.TakeTextAnswer(), "a");
    EXPECT_EQ(session.TakeTextAnswer(), "b");
    EXPECT_FALSE(session.TakeTextAnswer());
    EXPECT_EQ(session.TakeMessageAnswer(), 7);
    EXPECT_FALSE(session.TakeSaveFile());

    fs::path folder;
    {
        PumpView v;
        Session s(v);
        folder = s.temp_folder();
        ASSERT_TRUE(fs::is_directory(folder));
        s.OpenQuest(Write("h.qst", "html true\npln <b>page</b>\nend"));
        EXPECT_TRUE(fs::exists(folder / "q.html"));
    }
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace tavrin::testing
