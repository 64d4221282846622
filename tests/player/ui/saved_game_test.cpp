// A saved game opened from outside (the command line, a drop) finds its quest and is
// restored in it; without a quest the player says so.
#include <QAction>
#include <QTest>

#include "player/ui/choice_panel.h"
#include "player/ui/saved_game_quest.h"
#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

// A saved game as the player writes it: variables, the screen, buttons, the inventory.
const char* kSaved = "шаги=3\nPrintLn Вы у маяка.\nxBtn start,{},Наверх\nInv+ 1,ключ\nend";

using SavedGame = WindowTest;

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
    const QStringList recent = {Q(there / "pismo.qst"), Q(dir_ / "gone.qst"), Q(there / "sad.qst")};
    EXPECT_EQ(QuestOfSavedGame(Q(here / "mayak-1.qsv"), recent), Q(here / "mayak.qst"));
    EXPECT_EQ(QuestOfSavedGame(Q(here / "MAYAK-dlinny-2.qsv"), recent), Q(here / "mayak-dlinny.QS3"));
    EXPECT_EQ(QuestOfSavedGame(Q(here / "sad-vecher.qsv"), recent), Q(there / "sad.qst"));
    EXPECT_EQ(QuestOfSavedGame(Q(here / "igra.qsv"), recent), QString());  // three beside

    fs::remove(here / "mayak-dlinny.QS3");
    fs::remove(here / "drugoy.qs1");
    EXPECT_EQ(QuestOfSavedGame(Q(here / "igra.qsv"), {}), Q(here / "mayak.qst"));  // the only one
    EXPECT_TRUE(IsSavedGamePath("/a/b.QSV"));
    EXPECT_FALSE(IsSavedGamePath("/a/b.qsv.qst"));
}

TEST_F(SavedGame, OpensItsQuestAndRestoresEvenWhenTheQuestStartsByAsking) {
    WriteQuest("mayak.qst", ":start\npln Как вас зовут?\ninput имя\npln Привет, #имя$.\nend\n");
    const fs::path saved = WriteQuest("mayak-1.qsv", kSaved);
    Start(QuestPathFromCommandLine({"\"" + Q(saved) + "\""}));
    EXPECT_EQ(Text(), "Вы у маяка.\r\n");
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
    window->DropUrls({QUrl::fromLocalFile(Q(saved))});
    (void)QTest::qWaitFor([&] { return Text() == "Вы у маяка.\r\n"; }, 5000);
    EXPECT_EQ(Text(), "Вы у маяка.\r\n");
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

}  // namespace
}  // namespace tavrin::ui::testing
