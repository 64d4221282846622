#include "player/engine/session.h"

#include <functional>

#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

// Counts the screen's notices and what they named.
class Watcher : public ScreenObserver {
  public:
    void ScreenChanged(unsigned parts) override {
        ++notices;
        all |= parts;
    }
    int notices = 0;
    unsigned all = 0;
};

class SessionTest : public QuestTest {
  protected:
    SessionTest() { session.AddScreenObserver(&watcher); }
    std::string Shown() const { return Utf8(session.screen().VisibleText()); }
    // Lets pauses and turns run out, as the window's timer would.
    void Finish() {
        for (;;) {
            const Awaited::Run r = session.screen().awaited().run;
            if (r != Awaited::Run::kPause && r != Awaited::Run::kSlice) return;
            session.Continue();
        }
    }
    TestPort port;
    Session session{port.port()};
    Watcher watcher;
};

TEST_F(SessionTest, OptionsComeFromTheSession) {
    const fs::path quest = Write("q.qst", ":hall\nplay door\npln #hall$ #count_hall$\nend");
    ASSERT_TRUE(session.OpenQuest(quest));
    EXPECT_EQ(Shown(), "0 1\n");
    EXPECT_EQ(port.opened, (std::vector<std::string>{"q.qst|"}));
    PlayerOptions o = session.options();
    o.count_visits_by_name = true;
    o.sounds = false;
    port.log.clear();
    session.SetOptions(o);
    EXPECT_EQ(port.log, (std::vector<std::string>{"stop sound"}));  // turned off: stops at once
    ASSERT_TRUE(session.NewGame());
    EXPECT_EQ(Shown(), "1 0\n");
    EXPECT_EQ(std::count(port.log.begin(), port.log.end(), "sound door.wav"), 0);
}

// Read after the reset and before the run, into the preferences the options follow; the
// program the user edits quests with stays the user's.
TEST_F(SessionTest, AQuestsOwnSettingsFileChangesThePreferencesBeforeItsRun) {
    Preferences mine = session.preferences();
    mine.notepad = "gedit";
    session.SetPreferences(mine);
    Write("q.ini", "[Vid]\nDos=true\n[Options]\nNotepad=vi\nmark=TRUE\nFont1.Size=14\n");
    ASSERT_TRUE(session.OpenQuest(Write("q.qst", ":hall\npln #hall$ #count_hall$\nend")));
    EXPECT_EQ(Shown(), "1 0\n");
    const Preferences& now = session.preferences();
    EXPECT_TRUE(now.count_visits_by_name);
    EXPECT_TRUE(now.dos_scheme);
    EXPECT_EQ(now.output_font.size, 14);
    EXPECT_EQ(now.notepad, "gedit");
    EXPECT_EQ(session.options().scheme, kDosScheme);
    EXPECT_TRUE(session.options().count_visits_by_name);
    ASSERT_EQ(port.preferences_before.size(), 1u);
    EXPECT_EQ(port.preferences_before[0], mine);
    // Opened again, the file changes nothing more and nobody hears of it.
    ASSERT_TRUE(session.NewGame());
    EXPECT_EQ(port.preferences_before.size(), 1u);
}

// The options set and the preferences say the same.
TEST_F(SessionTest, OptionsAndPreferencesFollowEachOther) {
    PlayerOptions o = session.options();
    o.music = false;
    o.scheme = kDosScheme;
    session.SetOptions(o);
    EXPECT_FALSE(session.preferences().music);
    EXPECT_TRUE(session.preferences().dos_scheme);
    Preferences p = session.preferences();
    p.dos_scheme = false;
    p.pictures = false;
    session.SetDesktopScheme(ColourScheme{1, 2});
    session.SetPreferences(p);
    EXPECT_EQ(session.options().scheme, (ColourScheme{1, 2}));
    EXPECT_FALSE(session.options().pictures);
    EXPECT_FALSE(session.options().music);
}

// A new scheme takes the panels and the colour variables, and text in the old scheme's
// colour, so the text shown stays readable; a colour the quest chose stays.
TEST_F(SessionTest, ANewColourSchemeKeepsTheTextReadable) {
    PlayerOptions o = session.options();
    o.scheme = ColourScheme{0, 0xE1FFFF};
    session.SetOptions(o);
    session.OpenQuest(Write("q.qst", "pln plain\nStyle_TextColor = 255\npln red\nend"));
    o.scheme = ColourScheme{12632256, 0};
    session.SetOptions(o);
    std::vector<std::int32_t> colours;
    session.screen().ForEachVisibleRun(0, [&](std::string_view, std::int32_t c) { colours.push_back(c); });
    EXPECT_EQ(colours, (std::vector<std::int32_t>{12632256, 255}));
    EXPECT_EQ(session.screen().fore_colour(), 12632256);
    EXPECT_EQ(session.screen().back_colour(), 0);
    EXPECT_EQ(session.values().TextOf(session.values().GetVar("Style_BackColor")), "0");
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
    EXPECT_EQ(Shown(), "открыто\nосмотрен ключ\n");
    EXPECT_EQ(session.Use(W("Ключ"), W("Сломать")), Session::UseResult::kNotOffered);
    EXPECT_EQ(session.Use(W("Меч"), ""), Session::UseResult::kNoItem);
    EXPECT_FALSE(session.SplitItemAction(W("меч взять")));
    EXPECT_EQ(Utf8(session.Actions(1).front()), "Осмотреть");
}

TEST_F(SessionTest, KeysAndLinesReachOnlyAWaitingStatement) {
    EXPECT_FALSE(session.PressKey(13));
    EXPECT_FALSE(session.TypeInput(">x"));
    session.OpenQuest(Write("q.qst", "input name\nanykey k\npln #name$ #k$\nend"));
    EXPECT_EQ(session.screen().awaited().run, Awaited::Run::kInput);
    EXPECT_FALSE(session.PressKey(13));
    EXPECT_TRUE(session.TypeInput(W(">Аня")));
    EXPECT_EQ(session.screen().awaited().run, Awaited::Run::kKey);
    EXPECT_TRUE(session.PressKey(27));
    EXPECT_EQ(Shown(), "Аня 27\n");
    EXPECT_EQ(session.screen().awaited().run, Awaited::Run::kNone);
}

// Each verb publishes the screen once, naming what changed.
TEST_F(SessionTest, ObserversHearOfEachVerbOnce) {
    session.OpenQuest(Write("q.qst", "pln a\nbtn b, B\npause 10\npln c\nend\n:b\nend"));
    EXPECT_EQ(watcher.notices, 1);
    EXPECT_TRUE(watcher.all & screen_part::kOutput);
    EXPECT_TRUE(watcher.all & screen_part::kButtons);
    EXPECT_TRUE(watcher.all & screen_part::kAwaited);
    session.Continue();
    EXPECT_EQ(watcher.notices, 2);
    EXPECT_EQ(Shown(), "a\nc\n");
    EXPECT_EQ(session.screen().awaited().run, Awaited::Run::kNone);
    session.Continue();  // nothing waits: nothing changes, nobody is told
    EXPECT_EQ(watcher.notices, 2);
}

// A question returns the run to the frontend: while it waits, verbs that would start another
// run are refused, and only an answer of its kind goes on with the rest of its line.
TEST_F(SessionTest, AQuestionWaitsOutsideTheRun) {
    session.OpenQuest(Write("q.qst", "btn x, X\npln a & MsgBox \"Да?\", \"t\", 36, m & pln #m$\n"
                                     "end\n:x\npln x\nend"));
    const Awaited& w = session.screen().awaited();
    ASSERT_EQ(w.run, Awaited::Run::kQuestion);
    EXPECT_EQ(w.question.kind, Question::Kind::kMessage);
    EXPECT_EQ(Utf8(w.question.text), "Да?");
    EXPECT_EQ(w.question.title, "t");
    EXPECT_EQ(w.question.style, msgbox::kYesNo | msgbox::kQuestion);
    EXPECT_EQ(Shown(), "a \n");  // shown before the question
    EXPECT_FALSE(session.ChooseButton(1));
    EXPECT_FALSE(session.AnswerText("no"));
    EXPECT_FALSE(session.AnswerNetwork(true));
    EXPECT_TRUE(session.AnswerMessage(msgbox::kPressedNo));
    EXPECT_EQ(Shown(), "a \n7\n");
    EXPECT_EQ(w.run, Awaited::Run::kNone);
    EXPECT_FALSE(session.AnswerMessage(msgbox::kPressedYes));  // answered once only
    EXPECT_EQ(Shown(), "a \n7\n");
    // Opening a quest drops a question unanswered.
    session.OpenQuest(Write("q2.qst", "input_box v\npln never\nend"));
    ASSERT_EQ(w.run, Awaited::Run::kQuestion);
    session.OpenQuest(Write("q3.qst", "pln third\nend"));
    EXPECT_EQ(w.run, Awaited::Run::kNone);
    EXPECT_FALSE(session.AnswerText("late"));
    EXPECT_EQ(Shown(), "third\n");
}

// A network include is asked about once the quest is read, downloaded by the frontend, and
// the load then goes on with it: the user sees one load, one question.
TEST_F(SessionTest, ANetworkIncludeIsAskedOnceAndLoadedOnce) {
    const auto settings = [this](int size) {
        Write("net.ini", "[Options]\nFont1.Size=" + std::to_string(size) + "\n");
    };
    settings(14);
    const fs::path quest = Write("net.qst", "pln start\nproc part\npln end\nend\n"
                                            "include http://example.org/part.qst\n");
    const Awaited& w = session.screen().awaited();
    for (const bool fetch : {true, false}) {
        SCOPED_TRACE(fetch);
        port.opened.clear();
        ASSERT_TRUE(session.OpenQuest(quest));
        ASSERT_EQ(w.run, Awaited::Run::kQuestion);
        EXPECT_EQ(w.question.kind, Question::Kind::kNetwork);
        EXPECT_EQ(w.question.address, "http://example.org/part.qst");
        EXPECT_NE(w.question.text.find("http://example.org/part.qst"), std::string::npos);
        EXPECT_EQ(w.question.style, msgbox::kYesNo | msgbox::kQuestion);
        EXPECT_FALSE(session.ChooseButton(1));
        EXPECT_FALSE(session.Downloaded("too soon"));
        // Read once, as the quest opened: a change now is not read on the way.
        if (fetch) {
            EXPECT_EQ(session.preferences().output_font.size, 14);
            settings(20);
        }
        ASSERT_TRUE(session.AnswerNetwork(fetch));
        if (fetch) {
            ASSERT_EQ(w.run, Awaited::Run::kDownload);
            EXPECT_EQ(w.question.address, "http://example.org/part.qst");
            EXPECT_FALSE(session.AnswerNetwork(true));
            ASSERT_TRUE(session.Downloaded(QuestBytes(":part\npln fetched\nend\n")));
        }
        Finish();
        EXPECT_EQ(w.run, Awaited::Run::kNone);
        EXPECT_EQ(Shown(), fetch ? "start\nfetched\nend\n" : "start\nend\n");
        // The opening was heard of once, with the quest's own settings file.
        EXPECT_EQ(port.opened, (std::vector<std::string>{"net.qst|net.ini"}));
        if (fetch) {
            EXPECT_EQ(session.preferences().output_font.size, 14);
            EXPECT_EQ(port.preferences_before.size(), 1u);
        }
    }
}

TEST_F(SessionTest, QuitDuringAWaitEndsThePlay) {
    session.OpenQuest(Write("q.qst", "btn go, Go\n:loop\npln tick\npause 100\ngoto loop\n"
                                     ":go\npln went\nend"));
    ASSERT_EQ(session.screen().awaited().run, Awaited::Run::kPause);
    session.Quit();
    EXPECT_TRUE(session.has_quit());
    EXPECT_EQ(session.screen().awaited().run, Awaited::Run::kNone);
    session.Continue();
    EXPECT_FALSE(session.ChooseButton(1));
    EXPECT_FALSE(session.NewGame());
    EXPECT_EQ(Shown(), "tick\n");
}

TEST_F(SessionTest, TheTemporaryFolderIsPrivate) {
    fs::path folder;
    {
        TestPort p;
        Session s(p.port());
        folder = s.temp_folder();
        ASSERT_TRUE(fs::is_directory(folder));
        s.OpenQuest(Write("h.qst", "html true\npln <b>page</b>\nend"));
        EXPECT_TRUE(fs::exists(folder / "q.html"));
        EXPECT_EQ(s.screen().html_file(), folder / "q.html");
    }
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace tavrin::testing
