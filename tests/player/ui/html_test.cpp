// An HTML-mode quest shows its page in the browser pane.
#include "player/ui/html_pane.h"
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

}  // namespace
}  // namespace tavrin::ui::testing
