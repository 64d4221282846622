// An HTML-mode quest shows its page in the browser pane.
#include "player/ui/choice_panel.h"
#include "player/ui/html_pane.h"
#include "player/ui/inventory_panel.h"
#include "tests/common/ui/accessible_tree.h"
#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

TEST_F(WindowTest, HtmlQuestPageIsReadBackFromTheBrowser) {
    const fs::path quest = WriteQuest("page.qst",
                                      ":start\n"
                                      "имя = \"Аня\"\n"
                                      "html true\n"
                                      "<html> <body><h1>Маяк</h1>\n"
                                      "<p>Здравствуйте, <b>#имя$</b>!</p></body>\n"
                                      "</html>\n"
                                      "btn start, Снова\n"
                                      "end\n");
    Start(Q(quest));
    HtmlPane* wb = window->htmlPane();
    ASSERT_NE(wb, nullptr);
    EXPECT_TRUE(wb->isVisible());
    EXPECT_FALSE(window->findChild<QWidget*>("txtText")->isVisible());
    QString text;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (wb->Loading()) return false;
            bool answered = false;
            wb->PageText([&](const QString& t) {
                text = t;
                answered = true;
            });
            if (!QTest::qWaitFor([&] { return answered; }, 2000)) return false;
            return text.contains(QString::fromUtf8("Здравствуйте, Аня!"));
        },
        30000))
        << "loading " << wb->Loading() << " text " << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Маяк")));
}

// Tab goes round the buttons and the inventory; the page never keeps the keyboard.
TEST_F(WindowTest, TabPassesThePage) {
    Start(Q(WriteQuest("tab.qst",
                       ":start\ninv+ ключ\nhtml true\n<html> <body><p>Кабинет</p></body>\n"
                       "</html>\nbtn start, Снова\nend\n")));
    window->SetInventoryShown(true);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->htmlPane()->Loading(); }, 30000));
    const std::vector<QWidget*> panels{window->buttonList(), window->inventoryList()};
    EXPECT_EQ(common::ui::testing::TabCycle(window->buttonList()), panels);
}

}  // namespace
}  // namespace tavrin::ui::testing
