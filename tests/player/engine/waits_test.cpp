#include <deque>

#include "player/formats/quest_file.h"
#include "quest_fixture.h"
#include "tests/player/values/write_faults.h"

namespace tavrin::testing {
namespace {

// Records what the engine asks of the window and answers from queues.
class ScriptedView : public TextView {
  public:
    Engine* engine = nullptr;
    std::deque<std::function<void(Engine&)>> on_wait;  // run one per wait
    std::deque<int> message_answers;
    std::deque<std::string> text_answers;
    fs::path save_as;
    std::vector<std::string> log;

    void ProcessEvents() override {
        if (engine && engine->EngineWaiting() && !on_wait.empty()) {
            auto f = std::move(on_wait.front());
            on_wait.pop_front();
            f(*engine);
        } else if (engine && engine->EngineWaiting() && ++idle > 1000) {
            ADD_FAILURE() << "nobody ended the wait";
            engine->ResetGame(false);
        }
    }
    void Sleep(int ms) override { slept += ms; }
    int ShowMessage(std::string_view text, int style, std::string_view title) override {
        log.push_back("message " + Utf8(text) + "|" + Utf8(title) + "|" + std::to_string(style));
        if (message_answers.empty()) return 1;
        const int a = message_answers.front();
        message_answers.pop_front();
        return a;
    }
    std::string AskText(std::string_view prompt, std::string_view title) override {
        log.push_back("ask " + Utf8(prompt) + "|" + Utf8(title));
        if (text_answers.empty()) return {};
        std::string a = W(text_answers.front());
        text_answers.pop_front();
        return a;
    }
    fs::path AskSaveFile(const fs::path&) override { return save_as; }
    void PlaySound(const fs::path& f) override { log.push_back("sound " + f.filename().string()); }
    void StopSound() override { log.push_back("stop sound"); }
    void PlayMusic(const fs::path& f) override {
        log.push_back("music " + f.filename().string());
        playing = true;
    }
    void StopMusic() override {
        log.push_back("stop music");
        playing = false;
    }
    bool MusicPlaying() override { return playing; }
    void SetPanelColours(std::int32_t fore, std::int32_t back) override {
        log.push_back("colours " + std::to_string(fore) + " " + std::to_string(back));
    }
    void SetWindowSize(std::int32_t h, std::int32_t w) override {
        log.push_back("size " + std::to_string(h) + " " + std::to_string(w));
    }
    void SetMainPicture(const std::optional<fs::path>& f) override {
        log.push_back("picture " + (f ? f->filename().string() : std::string("none")));
    }
    void SetOverlay(int n, const std::optional<fs::path>& f, bool shown, float left,
                    float top) override {
        log.push_back("overlay " + std::to_string(n) + " " + (f ? f->filename().string() : "none") +
                      (shown ? " shown " : " hidden ") + std::to_string(static_cast<int>(left)) +
                      "," + std::to_string(static_cast<int>(top)));
    }
    void SetPictureWindowFrame(const std::optional<std::string>& caption) override {
        log.push_back("frame " + (caption ? Utf8(*caption) : std::string("none")));
    }
    void ShowPictureWindow() override { log.push_back("show pictures"); }
    void HidePictureWindow() override { log.push_back("hide pictures"); }

    bool playing = false;
    int slept = 0;
    int idle = 0;
};

class Waits : public QuestTest {
  protected:
    Waits() { view.engine = &engine; }
    std::string Run(std::string_view quest) {
        view.log.clear();
        engine.OpenQuest(Write("q.qst", quest));
        return Utf8(view.visible_text());
    }
    std::string V(std::string_view name) {
        return Utf8(engine.values().TextOf(engine.values().GetVar(W(name))));
    }
    ScriptedView view;
    Engine engine{view};
};

TEST_F(Waits, InputAndKeyStoreWhatTheUserGave) {
    view.on_wait = {[](Engine& e) { e.CompleteInput(W(">Вася ")); },
                    [](Engine& e) { e.CompleteInput("3,5"); },
                    [](Engine& e) { e.CompleteInput(">x"); }, [](Engine& e) { e.KeyPressed(27); }};
    EXPECT_EQ(Run("pln Имя?\ninput name\ninput n\ninput t\nanykey k\npln #name$ #n$ #t$ #k$\nend"),
              "Имя?\nВася 3.5 x 27\n");
    EXPECT_TRUE(engine.values().GetVar("n").IsNumber());
    EXPECT_FALSE(engine.EngineWaiting());
    engine.KeyPressed(13);  // nothing waits: ignored
    EXPECT_EQ(V("k"), "27");
}

TEST_F(Waits, PauseSleepsInSlicesAndShowsTheTextFirst) {
    Run("pln Wait...\npause 1500\npause x\npause -5\npln done\nend");
    EXPECT_EQ(view.slept, 1500);
    EXPECT_EQ(Utf8(view.visible_text()), "Wait...\ndone\n");
}

TEST_F(Waits, DialogsAskAndStoreAnswers) {
    view.text_answers = {" 42 ", "Петя"};
    view.message_answers = {7};
    Run("input_box n\ninput_text = \"Как зовут?\"\ninput_title = \"Знакомство\"\ninput_box  who \n"
        "q = \"Выйти?\"\nMsgBox q, \"Вопрос\", UrqYN + urqQuestion, answer\nMsgBox a, b\nend");
    EXPECT_EQ(view.log, (std::vector<std::string>{
                            "ask Введите что-нибудь умное|Таврин:", "ask Как зовут?|Знакомство",
                            "message Выйти?|Вопрос|36"}));
    EXPECT_EQ(V("n"), "42");
    EXPECT_TRUE(engine.values().GetVar("n").IsNumber());
    EXPECT_EQ(V("who"), "Петя");
    EXPECT_EQ(V("answer"), "7");
}

TEST_F(Waits, StylesApplyAtTheNextRefresh) {
    Write("forest.jpg", "x");
    Run("Style_BackColor = 0\nStyle_FormWidth = 9000\nImageType = 6\nImage = \"forest\"\n"
        "Image2 = \"a.bmp\"\nimage2left = 10\nimage2top = 20\nImage4 = \"c.bmp\"\nimage_caption = "
        "\"Лес\"\nend");
    const std::vector<std::string> expected = {"size 0 9000",
                                               "colours 0 0",
                                               "picture forest.jpg",
                                               "overlay 2 a.bmp shown 10,20",
                                               "overlay 3 none hidden 0,0",
                                               "frame Лес",
                                               "show pictures"};
    EXPECT_EQ(view.log, expected);
    Run("Image = 0\nend");
    EXPECT_EQ(view.log.back(), "hide pictures");
    view.SetOption("pic", false);
    view.SetOption("clocwindow", true);
    Run("Image = \"forest.jpg\"\nStyle_FormWidth = 9000\nend");
    EXPECT_EQ(view.log, (std::vector<std::string>{"colours 0 0"}));
}

TEST_F(Waits, MusicAndSoundsFollowTheirOptions) {
    Run("music = \"theme\"\nmusic = \"theme\"\nmusic = \"Theme.mid\"\nmusic = 0\nplay door\nplay "
        "0\n"
        "instr music = other\nend");
    EXPECT_EQ(view.log, (std::vector<std::string>{"music theme.mid", "stop music", "sound door.wav",
                                                  "stop sound"}));
    view.SetOption("Zvuk", false);
    view.SetOption("Music", false);
    Run("music = \"theme\"\nplay door\nend");
    EXPECT_TRUE(view.log.empty());
}

TEST_F(Waits, HtmlBlocksReachTheBrowserPane) {
    Run("name = \"Мир\"\nhtml true\n<html>\n<b>#name$</b>\n</html>\npln after\nend");
    EXPECT_TRUE(view.IsHtmlMode());
    EXPECT_EQ(Utf8(view.html_page()), "<html> <b>Мир</b></html>after\n \n");
    Run("html false\ninv_visible false\nend");
    EXPECT_FALSE(view.IsHtmlMode());
    EXPECT_FALSE(view.inventory_visible());
}

TEST_F(Waits, SavedGamesComeBackWhole) {
    view.save_as = dir_ / "game";
    Run("a = 2\nb = \"да\"\ns = \"5\"\ne = \"\"\nf = 1.5\ninv+ 3,Ключ\npln Вы в лесу.\np "
        "Тропа\nbtn sever, Идти\n"
        "xbtn les, {a=1}, Ждать\nsave\nend\n:sever\nend\n:les\nend");
    const auto saved = ReadWholeFile(dir_ / "game.qsv");
    ASSERT_TRUE(saved);
    const std::string text = Utf8(*saved);
    EXPECT_NE(
        text.find(
            "a=2\nb=\"да\"\ns=5\ne=\"\"\nf=1.5\nurq_inv=1\nPrintLn Вы в лесу.\nPrintLn Тропа\n"
            "xBtn sever,{},Идти\nxBtn les,{a=1},Ждать\nInv+ 3,Ключ\nend"),
        std::string::npos)
        << text;
    EXPECT_NE(saved->substr(saved->size() - 3), "\r\n");

    const auto vars_before = engine.values().vars().VarNames();
    engine.OpenQuest(Write("other.qst", "x = 1\nend\n:sever\nend\n:les\nend"));
    ASSERT_TRUE(engine.RestoreGame(dir_ / "game.qsv"));
    EXPECT_EQ(Utf8(view.visible_text()), "Вы в лесу.\nТропа\n");
    EXPECT_EQ(view.buttons().size(), 2u);
    EXPECT_EQ(Utf8(view.buttons()[1]), "2. Ждать");
    EXPECT_EQ(Utf8(view.inventory()[1]), "3 Ключ");
    EXPECT_EQ(V("b"), "да");
    EXPECT_EQ(V("s"), "5");
    EXPECT_TRUE(engine.values().GetVar("s").IsNumber());
    EXPECT_TRUE(engine.values().GetVar("e").IsText());
    EXPECT_EQ(engine.values().vars().VarNames(), vars_before);
    EXPECT_FALSE(engine.RestoreGame(dir_ / "missing.qsv"));  // the game stays playable
    EXPECT_EQ(view.buttons().size(), 2u);
}

TEST_F(Waits, SavesWithALabelAndNames) {
    view.save_as = dir_ / "a.QSV.txt";
    Run("pln text\nbtn x, X\nsave there\nend\n:x\nend\n:there\npln there\nend");
    const auto saved = ReadWholeFile(dir_ / "a.qsv");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->find("PrintLn"), std::string::npos);
    EXPECT_NE(saved->find("\r\nCls\r\nGoTo there"), std::string::npos);
    engine.RestoreGame(dir_ / "a.qsv");
    EXPECT_EQ(Utf8(view.visible_text()), "there\n");
    view.save_as.clear();  // cancelled: nothing written, the run goes on
    EXPECT_EQ(Run("save\npln on\nend"), "on\n");
}

// A save that cannot be written fails its statement; the run goes on and the old save stays.
TEST_F(Waits, AFailedSaveKeepsTheOldFile) {
    const fs::path saves = dir_ / "saves";
    fs::create_directory(saves);
    const fs::path target = saves / "old.qsv";
    std::ofstream(target) << "old";
    view.save_as = target;
    const fs::path quest = Write("q.qst", "a = 1\nsave\npln on\nend");
    {
        FileSizeLimit full_disk(8);  // the save is longer
        engine.OpenQuest(quest);
    }
    EXPECT_EQ(Utf8(view.visible_text()), "on\n");
    EXPECT_EQ(*ReadWholeFile(target), "old");

    fs::permissions(saves, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(RunUnprivileged([&] {
        engine.OpenQuest(quest);
        return Utf8(view.visible_text()) == "on\n";
    }));
    fs::permissions(saves, fs::perms::owner_all);
    EXPECT_EQ(*ReadWholeFile(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(saves), {}), 1);  // no leftovers

    engine.OpenQuest(quest);  // writable again: saved
    EXPECT_NE(ReadWholeFile(target)->find("\r\nend"), std::string::npos);
}

TEST_F(Waits, ASaveTooBigToRestoreFailsAndKeepsTheOldFile) {
    const fs::path target = dir_ / "big.qsv";
    std::ofstream(target) << "old";
    view.save_as = target;
    // Five texts of 16 MB: past the 64 MB a restore reads.
    engine.OpenQuest(Write("q.qst", "s=\"ab\"\n:l\ns=s+s\nn=n+1\nif n<23 then goto l\n"
                                    "t=s\nu=s\nv=s\nw=s\nsave\npln on\nend"));
    EXPECT_EQ(Utf8(view.visible_text()), "on\n");
    EXPECT_EQ(*ReadWholeFile(target), "old");
}

TEST_F(Waits, InventoryActionsFollowUseLabels) {
    Run("inv+ Ключ\ninv+ Ключница\nend\n:use_ключ\npln look\nend\n:USE_Ключ_Открыть\npln "
        "open\nend\n"
        ":use_Ключница_Взять\nend\n:USE_ключ_Сломать\nend\n:use_inv\npln inv\nend");
    EXPECT_EQ(engine.ItemKey(0), "INV");
    EXPECT_EQ(Utf8(engine.ItemKey(1)), "Ключ");
    std::vector<std::string> actions;
    for (const auto& a : engine.PrepareActions(engine.ItemKey(1))) actions.push_back(Utf8(a));
    EXPECT_EQ(actions, (std::vector<std::string>{"Осмотреть", "Открыть", "Сломать"}));
    engine.RunAction(engine.ItemKey(1), W("Открыть"));
    EXPECT_EQ(Utf8(view.visible_text()), "open\n");
    engine.RunAction(engine.ItemKey(1), W("Осмотреть"));
    EXPECT_EQ(Utf8(view.visible_text()), "open\nlook\n");
    engine.RunAction("INV", W("Осмотреть"));
    EXPECT_EQ(Utf8(view.visible_text()), "open\nlook\ninv\n");
    engine.values().SetVar(W("hide_use_Ключ_Сломать"), QuestValue::Int16(1));
    EXPECT_EQ(engine.PrepareActions(W("Ключ")).size(), 2u);
    engine.values().SetVar("hide_use", QuestValue::Int16(1));
    EXPECT_TRUE(engine.PrepareActions(W("Ключ")).empty());
}

TEST_F(Waits, PictureClicksJumpOnlyWithALabel) {
    Run("pln start\nend");
    engine.PictureClick(1, 151.1, 302.2, 2);
    EXPECT_EQ(V("xmouse"), "0");
    Run("pln start\nend\n:image_click\npln click #xmouse$ #ymouse$ #bmouse1$ #bmouse3$\nend");
    engine.PictureClick(1, 151.1, 302.2, 2);
    EXPECT_EQ(Utf8(view.visible_text()), "start\nclick 10 20 2 0\n");
    EXPECT_EQ(V("BMouse1"), "0");
    engine.PictureClick(3, 0, 0, 1);
    EXPECT_EQ(Utf8(view.visible_text()), "start\nclick 10 20 2 0\nclick 10 20 0 1\n");
    EXPECT_EQ(V("BMouse3"), "0");
}

TEST_F(Waits, CodedQuestsOpenAndBrokenOnesAreReported) {
    const std::string quest = QuestBytes("pln Сжато\nend\n");
    engine.OpenQuest(WriteRaw("c.QS3", formats::CompressedQuestFile(quest)));
    EXPECT_EQ(Utf8(view.visible_text()), "Сжато\n");
    engine.OpenQuest(WriteRaw("e.qs1", formats::EncipheredQuestFile(quest)));
    EXPECT_EQ(Utf8(view.visible_text()), "Сжато\n");
    view.log.clear();
    EXPECT_FALSE(engine.OpenQuest(WriteRaw("bad.qs3", "HE3 nonsense")));
    ASSERT_EQ(view.log.size(), 1u);
    EXPECT_EQ(view.log[0].rfind("message ", 0), 0u);
    EXPECT_EQ(Utf8(view.visible_text()), "Сжато\n");  // the old game stays
}

TEST_F(Waits, TokensSplitTexts) {
    Run("s = \"Go north, fast!\"\ntokens s\nend");
    EXPECT_EQ(V("tokens_num"), "3");
    EXPECT_EQ(V("token2"), "north");
    EXPECT_EQ(V("token3"), "fast");
    Run("s = \"ab\"\ntokens_delim = \"char\"\ntokens s\nend");
    EXPECT_EQ(V("tokens_num"), "2");
    EXPECT_EQ(V("token1"), "a");
}

}  // namespace
}  // namespace tavrin::testing
