// An HTML-mode quest shows its page in the browser pane.
#include <QMessageBox>
#include <QPushButton>
#include <fstream>

#include "player/ui/choice_panel.h"
#include "player/ui/html_pane.h"
#include "player/ui/inventory_panel.h"
#include "tests/common/ui/accessible_tree.h"
#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

// The page's text once it holds `want`; empty when it never does.
QString PageTextOnce(HtmlPane* wb, const QString& want) {
    QString text;
    const bool found = QTest::qWaitFor(
        [&] {
            if (wb->Loading()) return false;
            bool answered = false;
            wb->PageText([&](const QString& t) {
                text = t;
                answered = true;
            });
            if (!QTest::qWaitFor([&] { return answered; }, 2000)) return false;
            return text.contains(want);
        },
        30000);
    if (!found) ADD_FAILURE() << "the page shows " << text.toStdString();
    return found ? text : QString();
}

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
    const QString text = PageTextOnce(wb, QString::fromUtf8("Здравствуйте, Аня!"));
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

// A page reads the files of its quest's folder and nothing else: not a file outside it,
// not through a file address, not from the network. (A quest line ends at ";", so the
// scripts are files of the quest.)
TEST_F(WindowTest, APageReadsOnlyItsQuestsFolder) {
    const fs::path outside = dir_.string() + "-outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "TOPSECRET";
    std::ofstream(dir_ / "inside.txt") << "inside-ok";
    const std::string secret = (outside / "secret.txt").string();
    std::ofstream(dir_ / "fetch.js")
        << "function get(u) { try { const x = new XMLHttpRequest(); x.open('GET', u, false); "
           "x.send();"
           " return x.responseText || 'no' } catch (e) { return 'no' } }\n"
           "document.getElementById('r').textContent = 'done:' + [get('" +
               (dir_ / "inside.txt").string() + "'), get('" + secret + "'), get('file://" + secret +
               "'), get('http://127.0.0.1:9/x')].join('|')\n";
    const fs::path quest =
        WriteQuest("fetch.qst",
                   ":start\nhtml true\n<html> <body><p id=r>wait</p>"
                   "<script src='#quest_path$fetch.js'></script></body>\n</html>\n"
                   "btn start, Снова\nend\n");
    Start(Q(quest));
    const QString text = PageTextOnce(window->htmlPane(), "done:");
    fs::remove_all(outside);
    EXPECT_TRUE(text.contains("done:inside-ok|no|no|no")) << text.toStdString();
}

// The message box the window shows, once it shows one.
QMessageBox* ShownMessage(QWidget* window) {
    QMessageBox* shown = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QMessageBox* box : window->findChildren<QMessageBox*>())
                if (box->isVisible()) shown = box;
            return shown != nullptr;
        },
        30000);
    return shown;
}

// A link to an outside address is asked about, naming it, and the page stays.
TEST_F(WindowTest, AnOutsideLinkIsAskedAboutAndNotFollowed) {
    std::ofstream(dir_ / "click.js")
        << "setTimeout(function() { document.getElementById('a').click() }, 200)\n";
    const fs::path quest = WriteQuest(
        "link.qst",
        ":start\nhtml true\n<html> <body><p>Страница</p><a id=a "
        "href='http://example.invalid/x?d=KEY'>x</a>"
        "<script src='#quest_path$click.js'></script></body>\n</html>\nbtn start, Снова\nend\n");
    Start(Q(quest));
    QMessageBox* asked = ShownMessage(window.get());
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->text().contains("http://example.invalid/x?d=KEY"))
        << asked->text().toStdString();
    asked->button(QMessageBox::No)->click();
    EXPECT_FALSE(PageTextOnce(window->htmlPane(), QString::fromUtf8("Страница")).isEmpty());
}

// A script that never ends is stopped with a message, and the next page shows.
TEST_F(WindowTest, AnEndlessScriptIsStoppedAndTheNextPageShows) {
    std::ofstream(dir_ / "loop.js") << "setTimeout(function() { for (;;) {} }, 100)\n";
    const fs::path quest = WriteQuest(
        "loop.qst",
        ":start\nhtml true\n<html> <body><p>Петля</p><script src='#quest_path$loop.js'></script>"
        "</body>\n</html>\nbtn next, Дальше\nend\n"
        ":next\n<html> <body><p>Следующая</p></body>\n</html>\nend\n");
    Start(Q(quest));
    QMessageBox* told = ShownMessage(window.get());
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->text().contains(QString::fromUtf8("5 секунд"))) << told->text().toStdString();
    told->button(QMessageBox::Ok)->click();
    window->session().ChooseButton(1);
    EXPECT_FALSE(PageTextOnce(window->htmlPane(), QString::fromUtf8("Следующая")).isEmpty());
}

}  // namespace
}  // namespace tavrin::ui::testing
