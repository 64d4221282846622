// The window keeps each quest's game and goes on with it when the quest opens again.
#include <QAction>
#include <QLabel>

#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

using Resume = WindowTest;

TEST_F(Resume, TheWindowGoesOnWhereItClosedSaysSoAndNewGameStartsOver) {
    autosave_folder = dir_ / "autosave";
    const fs::path quest = WriteQuest("q.qst",
                                      ":start\npln Начало\nbtn yard,Во двор\nend\n"
                                      ":yard\nx = 5\npln Во дворе #x$\nbtn start,Назад\nend\n");
    auto reopen = [&] {
        window->close();
        window.reset();
        Start();
        return window->OpenQuest(Q(quest));
    };
    Start();
    ASSERT_TRUE(window->OpenQuest(Q(quest)));
    ASSERT_TRUE(window->session().ChooseButton(1));
    const std::string shown = Text();
    ASSERT_NE(shown.find("Во дворе 5"), std::string::npos);

    ASSERT_TRUE(reopen());
    EXPECT_EQ(Text(), shown);
    EXPECT_EQ(Var("x"), "5");
    EXPECT_EQ(window->session().screen().buttons().size(), 1u);
    ASSERT_TRUE(window->resumeNotice());
    EXPECT_TRUE(window->resumeNotice()->isVisible());
    EXPECT_TRUE(window->resumeNotice()->text().contains(QString::fromUtf8("«Новая игра»")));
    EXPECT_TRUE(dialogs->messages.empty());

    // "Новая игра" starts from the top, and the next opening goes on from there.
    window->findChild<QAction*>("mFileNewgame")->trigger();
    EXPECT_EQ(Text().find("Во дворе"), std::string::npos);
    EXPECT_FALSE(window->resumeNotice()->isVisible());
    ASSERT_TRUE(reopen());
    EXPECT_EQ(Text().find("Во дворе"), std::string::npos);

    // With the option off the quest starts from the top, whatever its autosave holds.
    ASSERT_TRUE(window->session().ChooseButton(1));
    window->findChild<QAction*>("resume")->trigger();
    EXPECT_FALSE(window->session().preferences().resume);
    ASSERT_TRUE(window->OpenQuest(Q(quest)));
    EXPECT_EQ(Text().find("Во дворе"), std::string::npos);

    // An autosave that cannot be read: the quest starts from the top and the user is told.
    window->session().ChooseButton(1);
    window->findChild<QAction*>("resume")->trigger();
    ASSERT_TRUE(reopen());
    ASSERT_NE(Text().find("Во дворе"), std::string::npos);
    window->close();
    window.reset();
    for (const auto& e : fs::directory_iterator(autosave_folder))
        if (e.path().extension() == ".autosave") std::ofstream(e.path(), std::ios::app) << "junk";
    Start();
    ASSERT_TRUE(window->OpenQuest(Q(quest)));
    EXPECT_EQ(Text().find("Во дворе"), std::string::npos);
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].contains(QString::fromUtf8("отложен")));
}

// An autosave that cannot be written is said once; the game goes on.
TEST_F(Resume, AnAutosaveThatCannotBeWrittenIsSaidOnce) {
    autosave_folder = dir_ / "not-a-folder";
    std::ofstream(autosave_folder) << "a file";
    const fs::path quest = WriteQuest("q.qst", ":start\npln Начало\nbtn start,Снова\nend\n");
    Start();
    ASSERT_TRUE(window->OpenQuest(Q(quest)));
    for (int i = 0; i < 500 && dialogs->messages.empty(); ++i) {
        window->session().ChooseButton(1);
        QTest::qWait(10);
    }
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].contains(QString::fromUtf8("Не удалось сохранить")));
    window->session().ChooseButton(1);
    QTest::qWait(50);
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

}  // namespace
}  // namespace tavrin::ui::testing
