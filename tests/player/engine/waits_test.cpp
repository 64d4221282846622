/*
 * Runs small quests through the engine and checks what a statement that waits or asks does to the
 * run, the screen, the port and the quest's variables. A test writes a quest, opens it until it
 * ends or waits, then resumes it through the engine and reads the result back. Saving and
 * restoring, pictures, sounds, inventory actions, coded quest files and token splitting are driven
 * the same way. The engine, port and screen belong to the base fixture and live through a whole
 * test, so options, scripted answers and the save name have to be set before the quest that uses
 * them opens.
 */
#include <deque>

#include "player/formats/quest_file.h"
#include "quest_fixture.h"
#include "tests/player/values/write_faults.h"

namespace tavrin::testing {
namespace {

// Adds short names to the quest fixture; the state itself stays in the base class.
class Waits : public QuestTest {
  protected:
    // Empties the port's log before opening, not after, so the stops sent by the reset are still
    // in it and tests have to expect them first. The text returned is what shows when the quest
    // ends or first waits.
    std::string Run(std::string_view quest) {
        port.log.clear();
        game_.Open(Write("q.qst", quest));
        return Screen();
    }
    std::string V(std::string_view name) { return Var(name); }
    // References into the base fixture, which is built before them, so they stay valid for the
    // whole test.
    TestPort& port = game_.port;
    Engine& engine = engine_;
    // The type is written with its namespace because the fixture's Screen() hides the plain name
    // inside this class.
    tavrin::Screen& screen = game_.screen;
};

TEST_F(Waits, InputAndKeyStoreWhatTheUserGave) {
    Run("pln Имя?\ninput name\ninput n\ninput t\nanykey k\npln #name$ #n$ #t$ #k$\nend");
    // One line for each input statement: the leading > and the outer blank are dropped, giving
    // "Вася"; "3,5" becomes the number 3.5; ">x" is stored as x.
    for (const std::string& line : {W(">Вася "), std::string("3,5"), std::string(">x")}) {
        ASSERT_EQ(game_.Awaits(), Awaited::Run::kInput);
        EXPECT_TRUE(engine.awaited().input_line);
        engine.CompleteInput(line);
    }
    ASSERT_EQ(game_.Awaits(), Awaited::Run::kKey);
    EXPECT_FALSE(engine.awaited().input_line);
    engine.KeyPressed(27);
    EXPECT_EQ(Screen(), "Имя?\nВася 3.5 x 27\n");
    EXPECT_TRUE(engine.values().GetVar("n").IsNumber());
    EXPECT_FALSE(engine.EngineWaiting());
    engine.KeyPressed(13);  // nothing waits: ignored
    EXPECT_EQ(V("k"), "27");
}

TEST_F(Waits, PauseWaitsForItsTimeAndShowsTheTextFirst) {
    // Only the first pause waits, for 1500 ms. The unset x and the negative -5 fall through, so a
    // single Continue reaches "done".
    engine.OpenQuest(Write("q.qst", "pln Wait...\npause 1500\npause x\npause -5\npln done\nend"));
    EXPECT_EQ(engine.awaited().run, Awaited::Run::kPause);
    EXPECT_EQ(engine.awaited().ms, 1500);
    EXPECT_EQ(Screen(), "Wait...\n");
    engine.Continue();
    EXPECT_EQ(engine.awaited().run, Awaited::Run::kNone);  // the others do not wait
    EXPECT_EQ(Screen(), "Wait...\ndone\n");
}

TEST_F(Waits, DialogsAskAndStoreAnswers) {
    // Answers are queued before the run because the dialogs take them while it goes on. " 42 "
    // loses its blanks and is stored as a number.
    port.text_answers = {" 42 ", "Петя"};
    port.message_answers = {7};
    Run("input_box n\ninput_text = \"Как зовут?\"\ninput_title = \"Знакомство\"\ninput_box  who \n"
        "q = \"Выйти?\"\nMsgBox q, \"Вопрос\", UrqYN + urqQuestion, answer\nMsgBox a, b\nend");
    // The first input_box shows the default text and title, as neither variable is set yet. UrqYN
    // + urqQuestion arrives as style 36, and the last MsgBox, whose a and b are unset, never
    // reaches the port.
    EXPECT_EQ(port.log, (std::vector<std::string>{
                            "stop sound", "stop music",  // the reset's
                            "ask Введите что-нибудь умное|Таврин:", "ask Как зовут?|Знакомство",
                            "message Выйти?|Вопрос|36"}));
    EXPECT_EQ(V("n"), "42");
    EXPECT_TRUE(engine.values().GetVar("n").IsNumber());
    EXPECT_EQ(V("who"), "Петя");
    EXPECT_EQ(V("answer"), "7");
}

TEST_F(Waits, StylesApplyAtTheNextRefresh) {
    Write("forest.jpg", "x");
    engine.OpenQuest(Write("q.qst", "Style_BackColor = 0\nStyle_FormWidth = 9000\nImageType = 6\n"
                                    "Image = \"forest\"\nImage2 = \"a.bmp\"\nimage2left = 10\n"
                                    "image2top = 20\nImage4 = \"c.bmp\"\nimage_caption = \"Лес\"\n"
                                    "end"));
    // Only a width was set, so one size request goes out, with 0 for the height.
    EXPECT_EQ(screen.size_asks(), 1u);
    EXPECT_EQ(screen.asked_width(), 9000);
    EXPECT_EQ(screen.asked_height(), 0);
    EXPECT_EQ(screen.back_colour(), 0);
    const Pictures& p = screen.pictures();
    // The quest says "forest"; the extension comes from the file found in its folder.
    EXPECT_EQ(p.main, dir_ / "forest.jpg");
    EXPECT_EQ(p.overlay(2), (Overlay{dir_ / "a.bmp", true, 10, 20}));
    EXPECT_EQ(p.overlay(3), Overlay{});
    EXPECT_EQ(p.overlay(4), Overlay{});  // after the first unset number: untouched
    EXPECT_EQ(p.frame, W("Лес"));
    EXPECT_TRUE(p.window_shown);
    Run("Image = 0\nend");
    EXPECT_FALSE(screen.pictures().window_shown);
    game_.options.pictures = false;
    game_.options.pinned_windows = true;
    Run("Image = \"forest.jpg\"\nStyle_FormWidth = 9000\nend");
    EXPECT_FALSE(screen.pictures().window_shown);
    // Still the one request from the first quest: with these options the width set again asks for
    // nothing.
    EXPECT_EQ(screen.size_asks(), 1u);
}

TEST_F(Waits, MusicAndSoundsFollowTheirOptions) {
    // Naming the piece already playing, in another case or with its extension, does not start it
    // again: three assignments give one "music theme.mid". A 0 stops the music or the sound.
    Run("music = \"theme\"\nmusic = \"theme\"\nmusic = \"Theme.mid\"\nmusic = 0\nplay door\nplay "
        "0\n"
        "instr music = other\nend");
    EXPECT_EQ(port.log, (std::vector<std::string>{"stop sound", "stop music",  // the reset's
                                                  "music theme.mid", "stop music", "sound door.wav",
                                                  "stop sound"}));
    // Music that ended plays again; music that stopped does not count as playing.
    Run("music = \"theme\"\nend");
    port.log.clear();
    engine.MusicEnded();
    EXPECT_EQ(port.log, (std::vector<std::string>{"music theme.mid"}));
    game_.options.sounds = false;
    game_.options.music = false;
    Run("music = \"theme\"\nplay door\nend");
    EXPECT_EQ(port.log, (std::vector<std::string>{"stop sound", "stop music"}));  // the reset's
}

TEST_F(Waits, HtmlBlocksReachTheBrowserPane) {
    Run("name = \"Мир\"\nhtml true\n<html>\n<b>#name$</b>\n</html>\npln after\nend");
    EXPECT_TRUE(screen.html_mode());
    // Lines inside the html block are joined without line breaks, while pln after it still ends
    // its line.
    EXPECT_EQ(Utf8(screen.html_page()), "<html> <b>Мир</b></html>after\n \n");
    EXPECT_EQ(screen.html_file(), dir_ / "q.html");
    Run("html false\ninv_visible false\nend");
    EXPECT_FALSE(screen.html_mode());
    EXPECT_FALSE(screen.inventory_panel_visible());
    Run("inv_visible true\nend");
    EXPECT_TRUE(screen.inventory_panel_visible());
}

TEST_F(Waits, SavedGamesComeBackWhole) {
    port.save_as = dir_ / "game";
    Run("a = 2\nb = \"да\"\ns = \"5\"\ne = \"\"\nf = 1.5\ninv+ 3,Ключ\npln Вы в лесу.\np "
        "Тропа\nbtn sever, Идти\n"
        "xbtn les, {a=1}, Ждать\nsave\nend\n:sever\nend\n:les\nend");
    const auto saved = ReadWholeFile(dir_ / "game.qsv");
    ASSERT_TRUE(saved);
    const std::string text = Utf8(*saved);
    // The plain btn is saved as an xBtn with an empty condition, and {a=1} is kept as text
    // although a is 2. The empty e needs its quotes to come back as text, while s is written bare
    // and comes back as a number.
    EXPECT_NE(
        text.find(
            "a=2\nb=\"да\"\ns=5\ne=\"\"\nf=1.5\nurq_inv=1\nPrintLn Вы в лесу.\nPrintLn Тропа\n"
            "xBtn sever,{},Идти\nxBtn les,{a=1},Ждать\nInv+ 3,Ключ\nend"),
        std::string::npos)
        << text;
    EXPECT_NE(saved->substr(saved->size() - 3), "\r\n");

    const auto vars_before = engine.values().vars().VarNames();
    // This quest has the labels the saved buttons name. Its own x must be gone after the restore,
    // which the comparison of variable names checks.
    game_.Open(Write("other.qst", "x = 1\nend\n:sever\nend\n:les\nend"));
    ASSERT_TRUE(engine.RestoreGame(dir_ / "game.qsv"));
    EXPECT_EQ(Screen(), "Вы в лесу.\nТропа\n");
    EXPECT_EQ(screen.buttons().size(), 2u);
    EXPECT_EQ(Utf8(screen.buttons()[1]), "2. Ждать");
    EXPECT_EQ(Utf8(screen.inventory()[1]), "3 Ключ");
    EXPECT_EQ(V("b"), "да");
    EXPECT_EQ(V("s"), "5");
    EXPECT_TRUE(engine.values().GetVar("s").IsNumber());
    EXPECT_TRUE(engine.values().GetVar("e").IsText());
    EXPECT_EQ(engine.values().vars().VarNames(), vars_before);
    EXPECT_FALSE(engine.RestoreGame(dir_ / "missing.qsv"));  // the game stays playable
    EXPECT_EQ(screen.buttons().size(), 2u);
}

TEST_F(Waits, SavesWithALabelAndNames) {
    // The name is cut at its first extension, whatever its case, and .qsv is put on: a.QSV.txt
    // becomes a.qsv.
    port.save_as = dir_ / "a.QSV.txt";
    Run("pln text\nbtn x, X\nsave there\nend\n:x\nend\n:there\npln there\nend");
    const auto saved = ReadWholeFile(dir_ / "a.qsv");
    ASSERT_TRUE(saved);
    // A save with a label keeps no screen text; restoring clears the screen and jumps to the
    // label, which prints anew.
    EXPECT_EQ(saved->find("PrintLn"), std::string::npos);
    EXPECT_NE(saved->find("\r\nCls\r\nGoTo there"), std::string::npos);
    engine.RestoreGame(dir_ / "a.qsv");
    EXPECT_EQ(Screen(), "there\n");
    port.save_as.clear();  // cancelled: nothing written, the run goes on
    EXPECT_EQ(Run("save\npln on\nend"), "on\n");
}

// A save that cannot be written fails its statement; the run goes on and the old save stays.
TEST_F(Waits, AFailedSaveKeepsTheOldFile) {
    const fs::path saves = dir_ / "saves";
    fs::create_directory(saves);
    const fs::path target = saves / "old.qsv";
    std::ofstream(target) << "old";
    port.save_as = target;
    // Written before the size limit starts, so that the limit meets the save and not the quest.
    const fs::path quest = Write("q.qst", "a = 1\nsave\npln on\nend");
    {
        FileSizeLimit full_disk(8);  // the save is longer
        game_.Open(quest);
    }
    EXPECT_EQ(Screen(), "on\n");
    EXPECT_EQ(*ReadWholeFile(target), "old");

    // Without write permission the folder takes no new files or renames, though old.qsv could
    // still be written in place. Root passes such checks, hence the unprivileged run.
    fs::permissions(saves, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(RunUnprivileged([&] {
        game_.Open(quest);
        return Screen() == "on\n";
    }));
    fs::permissions(saves, fs::perms::owner_all);
    EXPECT_EQ(*ReadWholeFile(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(saves), {}), 1);  // no leftovers

    game_.Open(quest);  // writable again: saved
    EXPECT_NE(ReadWholeFile(target)->find("\r\nend"), std::string::npos);
}

// s starts with 2 characters and doubles until n reaches 23, so it ends at 2 * 2^23 = 16777216
// bytes; with t, u, v and w that makes 80 MB.
TEST_F(Waits, ASaveTooBigToRestoreFailsAndKeepsTheOldFile) {
    const fs::path target = dir_ / "big.qsv";
    std::ofstream(target) << "old";
    port.save_as = target;
    // Five texts of 16 MB: past the 64 MB a restore reads.
    game_.Open(Write("q.qst", "s=\"ab\"\n:l\ns=s+s\nn=n+1\nif n<23 then goto l\n"
                                    "t=s\nu=s\nv=s\nw=s\nsave\npln on\nend"));
    EXPECT_EQ(Screen(), "on\n");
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
    // The bare use_ключ label gives "Осмотреть"; the others take the name after the item, in any
    // letter case. Ключница only begins with the same letters, so its action stays out.
    EXPECT_EQ(actions, (std::vector<std::string>{"Осмотреть", "Открыть", "Сломать"}));
    engine.RunAction(engine.ItemKey(1), W("Открыть"));
    EXPECT_EQ(Screen(), "open\n");
    engine.RunAction(engine.ItemKey(1), W("Осмотреть"));
    EXPECT_EQ(Screen(), "open\nlook\n");
    engine.RunAction("INV", W("Осмотреть"));
    EXPECT_EQ(Screen(), "open\nlook\ninv\n");
    // A hide variable for one action removes that one of three; hide_use alone empties the list.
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
    // The position is scaled down to about a fifteenth: 151.1 gives 10 and 302.2 gives 20. The
    // last argument, 2, becomes the value of bmouse1.
    EXPECT_EQ(Screen(), "start\nclick 10 20 2 0\n");
    EXPECT_EQ(V("BMouse1"), "0");
    engine.PictureClick(3, 0, 0, 1);
    // The click at 0, 0 leaves xmouse and ymouse as the click before set them.
    EXPECT_EQ(Screen(), "start\nclick 10 20 2 0\nclick 10 20 0 1\n");
    EXPECT_EQ(V("BMouse3"), "0");
    // The button counts as pressed until the click's run ends, also when it waits first,
    // and is released when another run supersedes it.
    engine.OpenQuest(Write("q.qst", "btn b, B\nend\n:b\nend\n:image_click\npause 100\npln #bmouse1$\nend"));
    engine.PictureClick(1, 0, 0, 1);
    EXPECT_EQ(V("BMouse1"), "1");
    engine.Continue();
    EXPECT_EQ(Screen(), "1\n");
    EXPECT_EQ(V("BMouse1"), "0");
    engine.PictureClick(1, 0, 0, 4);
    EXPECT_EQ(V("BMouse1"), "4");
    engine.ChooseButton(1);
    EXPECT_EQ(V("BMouse1"), "0");
}

TEST_F(Waits, CodedQuestsOpenAndBrokenOnesAreReported) {
    const std::string quest = QuestBytes("pln Сжато\nend\n");
    engine.OpenQuest(WriteRaw("c.QS3", formats::CompressedQuestFile(quest)));
    EXPECT_EQ(Screen(), "Сжато\n");
    engine.OpenQuest(WriteRaw("e.qs1", formats::EncipheredQuestFile(quest)));
    EXPECT_EQ(Screen(), "Сжато\n");
    // The broken file is refused and reported once, before anything of the running game is
    // replaced.
    EXPECT_FALSE(engine.OpenQuest(WriteRaw("bad.qs3", "HE3 nonsense")));
    ASSERT_EQ(port.errors.size(), 1u);
    EXPECT_EQ(Screen(), "Сжато\n");  // the old game stays
}

TEST_F(Waits, TokensSplitTexts) {
    Run("s = \"Go north, fast!\"\ntokens s\nend");
    // Blanks and punctuation separate words, and the comma with its blank counts as one break, so
    // there is no empty token. With "char" each character is a token: "ab" gives 2.
    EXPECT_EQ(V("tokens_num"), "3");
    EXPECT_EQ(V("token2"), "north");
    EXPECT_EQ(V("token3"), "fast");
    Run("s = \"ab\"\ntokens_delim = \"char\"\ntokens s\nend");
    EXPECT_EQ(V("tokens_num"), "2");
    EXPECT_EQ(V("token1"), "a");
}

}  // namespace
}  // namespace tavrin::testing
