// A saved game opened from outside (the command line, a drop) finds its quest and is
// restored in it; without a quest the player says so.
#include <QAction>
#include <QListWidget>
#include <QTest>
#include <algorithm>

#include "player/ui/choice_panel.h"
#include "player/ui/saved_game_quest.h"
#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

// A saved game as the player writes it: variables, the screen, buttons, the inventory.
const char* kSaved = "шаги=3\nPrintLn Вы у маяка.\nxBtn start,{},Наверх\nInv+ 1,ключ\nend";

using SavedGame = WindowTest;

// The search order is checked by file names alone: a quest beside the save whose name begins the
// save's name, then a recent quest by the same rule, then the single quest in the save's folder.
// The files hold only a stub.
TEST_F(SavedGame, QuestIsFoundByNameBesideThenRecentThenAlone) {
    const fs::path here = dir_ / "saves", there = dir_ / "quests";
    fs::create_directories(here);
    fs::create_directories(there);
    auto touch = [](const fs::path& p) { std::ofstream(p) << ":start\nend\n"; };
    touch(here / "mayak.qst");
    touch(here / "mayak-dlinny.QS3");
    touch(here / "drugoy.qs1");
    touch(there / "sad.qst");
    touch(there / "pismo.qst");
    // Two other entries, one of a file that is never created, stand before sad.qst, so taking the
    // newest recent quest would give a wrong answer.
    const QStringList recent = {Q(there / "pismo.qst"), Q(dir_ / "gone.qst"), Q(there / "sad.qst")};
    EXPECT_EQ(QuestOfSavedGame(Q(here / "mayak-1.qsv"), recent), Q(here / "mayak.qst"));
    // Both mayak and mayak-dlinny begin this name; the longer one wins, and the case of the
    // letters does not matter.
    EXPECT_EQ(QuestOfSavedGame(Q(here / "MAYAK-dlinny-2.qsv"), recent), Q(here / "mayak-dlinny.QS3"));
    EXPECT_EQ(QuestOfSavedGame(Q(here / "sad-vecher.qsv"), recent), Q(there / "sad.qst"));
    EXPECT_EQ(QuestOfSavedGame(Q(here / "igra.qsv"), recent), QString());  // three beside

    // With two of the three gone, mayak.qst is alone in the folder and is taken though its name is
    // unlike igra.
    fs::remove(here / "mayak-dlinny.QS3");
    fs::remove(here / "drugoy.qs1");
    EXPECT_EQ(QuestOfSavedGame(Q(here / "igra.qsv"), {}), Q(here / "mayak.qst"));  // the only one
    EXPECT_TRUE(IsSavedGamePath("/a/b.QSV"));
    EXPECT_FALSE(IsSavedGamePath("/a/b.qsv.qst"));
}

TEST_F(SavedGame, OpensItsQuestAndRestoresEvenWhenTheQuestStartsByAsking) {
    WriteQuest("mayak.qst", ":start\npln Как вас зовут?\ninput имя\npln Привет, #имя$.\nend\n");
    // WriteQuest only converts text to Windows-1251 with CR LF, so it writes a save as well.
    const fs::path saved = WriteQuest("mayak-1.qsv", kSaved);
    Start(QuestPathFromCommandLine({"\"" + Q(saved) + "\""}));
    EXPECT_EQ(Text(), "Вы у маяка.\r\n");
    // The question asked by the start location is gone, and the one button comes from the save's
    // xBtn line.
    EXPECT_FALSE(window->inputLine()->isVisible());
    EXPECT_EQ(window->buttonList()->count(), 1);
    EXPECT_EQ(window->recent().Entry(0), (dir_ / "mayak.qst").string());
    EXPECT_TRUE(window->findChild<QAction*>("mFileLoadgame")->isEnabled());
    EXPECT_TRUE(dialogs->messages.empty());
}

TEST_F(SavedGame, WithoutItsQuestAMessageSaysSoAndNothingOpens) {
    const fs::path saved = WriteQuest("odin.qsv", kSaved);
    Start(Q(saved));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].contains(QString::fromUtf8("«odin.qsv»"))) << dialogs->messages[0].toStdString();
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(window->findChild<QAction*>("mFileLoadgame")->isEnabled());

    // A drop takes the same way.
    WriteQuest("odin.qst", ":start\npln Начало\nend\n");
    // The quest now lies beside the save that failed above. The restore may end after DropUrls
    // returns, hence the wait; its result is ignored because the next check reports a miss with
    // the text.
    window->DropUrls({QUrl::fromLocalFile(Q(saved))});
    (void)QTest::qWaitFor([&] { return Text() == "Вы у маяка.\r\n"; }, 5000);
    EXPECT_EQ(Text(), "Вы у маяка.\r\n");
    // This is still the message of the failed start; the drop adds none.
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

// However many statements a save holds, the window restores it whole.
TEST_F(SavedGame, ALargeSaveRestoresExactly) {
    // The loops make a text of 37 characters doubled 12 times (37 * 4096 = 151552), 200000
    // variables and 10000 items.
    const fs::path quest =
        WriteQuest("big.qst",
                   ":start\ninstr t=Длинный текст, с запятыми: и знаками!\n"
                   ":d\nt=t+t\nk=k+1\nif k<12 then goto d\n"
                   ":l\ni=i+1\nv#i$=i\nif i<200000 then goto l\n"
                   ":m\nj=j+1\ninv+ 1,вещь#j$\nif j<10000 then goto m\n"
                   "pln Конец.\nbtn room, Дальше\nend\n"
                   ":room\npln Комната.\nbtn start, Снова\nbtn room, Ещё\nsave\nend\n");
    // The window is made before Start so that the answer to the save dialog can be queued first;
    // Start then keeps this window.
    Make();
    dialogs->files.push_back(Q(dir_ / "big"));
    Start(Q(quest));
    Finish();
    window->session().ChooseButton(1);
    Finish();
    ASSERT_TRUE(fs::exists(dir_ / "big.qsv"));
    // Flattens variables, items, output and buttons into one list, in that order. Names stay in
    // the engine's encoding, which is fine as lists are compared only with each other.
    auto state = [this] {
        std::vector<std::string> out;
        const ValueContext& v = window->session().values();
        for (const std::string& var : v.vars().VarNames())
            out.push_back(var + "=" + v.TextOf(v.GetVar(var)));
        for (const InvItem& item : v.InvItems())
            out.push_back(std::to_string(item.count) + "," + item.name);
        out.push_back(Text());
        for (int k = 0; k < window->buttonList()->count(); ++k)
            out.push_back(window->buttonList()->item(k)->text().toStdString());
        return out;
    };
    const std::vector<std::string> saved = state();
    ASSERT_GT(saved.size(), 210'000u);
    EXPECT_EQ(saved.back(), "2. Ещё");
    // Another quest replaces the whole state, so a match cannot come from leftovers. It has the
    // labels start and room, to which the saved buttons lead.
    window->session().OpenQuest(WriteQuest("labels.qst", ":start\npln Другой.\nend\n:room\nend\n"));
    Finish();
    ASSERT_TRUE(window->session().LoadGame(dir_ / "big.qsv"));
    Finish();
    const std::vector<std::string> now = state();
    // Equal sizes are required before std::mismatch, which does not check the end of its second
    // range.
    ASSERT_EQ(now.size(), saved.size());
    const auto differ = std::mismatch(now.begin(), now.end(), saved.begin());
    // The iterators are read only on failure, when neither is at its end; the cut keeps the long
    // text out of the report.
    EXPECT_TRUE(differ.first == now.end())
        << differ.first->substr(0, 200) << " | " << differ.second->substr(0, 200);
    EXPECT_TRUE(dialogs->messages.empty());
}

}  // namespace
}  // namespace tavrin::ui::testing
