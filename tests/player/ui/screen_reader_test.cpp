// What a blind player relies on: each stop's text told to the screen reader, a selected
// button for Enter, named controls with the keyboard going round the panels, and the demo
// played from the keyboard alone. (What Orca itself speaks: speech_test.py.)
#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include "common/ui/accessibility.h"
#include "player/engine/screen.h"
#include "player/ui/choice_panel.h"
#include "player/ui/inventory_panel.h"
#include "player/ui/output_pane.h"
#include "player/ui/spoken_text.h"
#include "tests/common/ui/accessible_tree.h"
#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

using common::ui::testing::FocusableWithoutName;
using common::ui::testing::TabCycle;

void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class ChangedParts : public ScreenObserver {
  public:
    void ScreenChanged(unsigned parts) override { this->parts = parts; }
    unsigned parts = 0;
};

TEST(SpokenText, TellsWhatANewStopShowsOnce) {
    Screen screen;
    ChangedParts changed;
    screen.AddObserver(&changed);
    SpokenText spoken;
    const auto take = [&] {
        changed.parts = 0;
        screen.Publish();
        return spoken.Take(screen, changed.parts);
    };
    screen.Append(W("Берег.\r\n"), 0);
    EXPECT_EQ(take(), "");  // not shown before the flush
    screen.Flush();
    EXPECT_EQ(take(), QString::fromUtf8("Берег.\n"));
    screen.Append(W("Волны."), 0);
    screen.Flush();
    EXPECT_EQ(take(), QString::fromUtf8("Волны."));
    screen.Recolour(0, 255);  // the same text in another colour is no news
    EXPECT_EQ(take(), "");
    screen.ClearOutput();
    screen.Append(W("Дом."), 0);
    screen.Flush();
    EXPECT_EQ(take(), QString::fromUtf8("Дом."));
    screen.SetHtmlMode(true);
    screen.ShowHtmlPage("q.html",
                        W("<html><body><h2>Кабинет</h2><p>Горит <b>свеча</b>.</p></body></html>"));
    EXPECT_EQ(take(), QString::fromUtf8("Кабинет\nГорит свеча."));
}

// A page's spoken text comes in one pass, whatever its shape: blocks break lines, scripts
// and styles are silent, and a page of any size is cut.
TEST(SpokenPage, MarkupGoesAndAnyPageIsBounded) {
    const struct {
        const char* html;
        const char* told;
    } cases[] = {
        {"<h2>Кабинет</h2><p>Горит <b>свеча</b>.</p>", "Кабинет\nГорит свеча."},
        {"<p>a<br>b</p><script>x = '<p>'</script><style>p {}</style>c &lt;&amp;&gt;&nbsp;d",
         "a\nb\nc <&> d"},
        {"  one \r\n  two  ", "one two"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlainTextOfPage(QString::fromUtf8(c.html)), QString::fromUtf8(c.told));
    QString nested;
    for (int i = 0; i < 100'000; ++i) nested += "<div><span>";
    EXPECT_EQ(PlainTextOfPage(nested + "глубоко"), QString::fromUtf8("глубоко"));
    EXPECT_EQ(PlainTextOfPage(QString(1 << 20, QChar('x'))).size(), 65536);
}

class ScreenReaderTest : public WindowTest {
  protected:
    void Activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    QString Told() const { return window->findChild<common::ui::Announcer*>()->text(); }
};

TEST_F(ScreenReaderTest, EachStopsTextIsToldAndTheFirstWaitsForTheWindow) {
    Start(Q(WriteQuest("told.qst",
                       ":start\ncls\npln Берег.\nbtn house, В дом\nend\n"
                       ":house\npln Вы входите.\npause 10\npln Тепло.\nbtn start, Назад\nend\n")));
    EXPECT_EQ(Told(), QString::fromUtf8("Берег."));  // held while the window is not active
    Activate();
    QTest::keyClick(window->buttonList(), Qt::Key_1);
    EXPECT_EQ(Told(), QString::fromUtf8("Вы входите."));  // the pause shows what came before it
    Finish();
    EXPECT_EQ(Told(), QString::fromUtf8("Тепло."));
    QTest::keyClick(window->buttonList(), Qt::Key_1);
    EXPECT_EQ(Told(), QString::fromUtf8("Берег."));  // cleared: the stop's whole text
}

TEST_F(ScreenReaderTest, EnterChoosesTheButtonTheKeyboardIsOn) {
    Start(Q(WriteQuest(
        "rows.qst",
        ":start\ncls\npln Начало\nbtn a, Первая\nbtn b, Вторая\nend\n"
        ":a\npause 10\ncls\npln Первая\nbtn start, Назад\nbtn a, Ещё\nbtn b, Вторая\nend\n"
        ":b\ncls\npln Вторая\nbtn start, Назад\nend\n")));
    ButtonList* list = window->buttonList();
    // A quest's first stop, and a stop reached after a pause, select their first row.
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    Finish();
    EXPECT_EQ(Text(), "Первая\r\n");
    EXPECT_EQ(list->currentRow(), 0);
    // The selected row stays while the stop's buttons are there.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    Finish();
    EXPECT_EQ(list->currentRow(), 1);
    // One click chooses with the mouse and leaves nothing selected.
    window->findChild<QAction*>("clk")->trigger();
    QTest::keyClick(list, Qt::Key_3);
    EXPECT_EQ(Text(), "Вторая\r\n");
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

// The Enter that ends an input travels on from the input line to the window; when the
// page shown next has taken the focus away, the window must not take it as a choice too.
TEST_F(ScreenReaderTest, AKeyThatTravelsOnFromAPanelIsNotTakenAgain) {
    Start(Q(WriteQuest("enter.qst",
                       ":start\npln Начало\nbtn next, Дальше\nend\n:next\npln Дальше\nend\n")));
    Activate();
    ASSERT_EQ(window->buttonList()->currentRow(), 0);
    QApplication::focusWidget()->clearFocus();
    QKeyEvent travelled(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(window.get(), &travelled);
    EXPECT_EQ(Text(), "Начало\r\n");
    QTest::keyClick(window.get(), Qt::Key_Return);  // pressed with no panel focused
    EXPECT_EQ(Text(), "Дальше\r\n");
}

TEST_F(ScreenReaderTest, ControlsAreNamedAndTabGoesRoundThePanelsOnly) {
    Start(Q(WriteQuest(
        "tree.qst",
        ":start\ninv+ ключ\npln Имя?\ninput имя\npln Привет.\nbtn start, Снова\nend\n")));
    Activate();
    EXPECT_EQ(FocusableWithoutName(window.get()), QStringList());
    // While the input waits, the keyboard stays on the input line.
    EXPECT_EQ(QApplication::focusWidget(), window->inputLine());
    EXPECT_EQ(TabCycle(window->inputLine()), std::vector<QWidget*>{window->inputLine()});
    QTest::keyClick(window->inputLine(), Qt::Key_Return);
    window->SetInventoryShown(true);
    EXPECT_EQ(FocusableWithoutName(window.get()), QStringList());
    const std::vector<QWidget*> panels{window->buttonList(), window->inventoryList()};
    EXPECT_EQ(TabCycle(window->buttonList()), panels);
    EXPECT_EQ(window->outputPane()->focusPolicy(), Qt::NoFocus);
}

TEST_F(ScreenReaderTest, TheDemoPlaysFromTheKeyboardAlone) {
    Start(Q(fs::path(TAVRIN_SOURCE_DIR) / "samples" / "demo.qst"));
    Activate();
    ButtonList* list = window->buttonList();
    InventoryList* items = window->inventoryList();
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    // Tab to the inventory, down to the item, its actions menu, down to the action, Enter;
    // Tab back to the buttons.
    const auto use = [&](const char* item, const char* action) {
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), items);
        const auto found = items->findItems(QString::fromUtf8(item), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << item;
        while (items->currentItem() != found.front()) key(Qt::Key_Down);
        key(Qt::Key_F10, Qt::ShiftModifier);
        QMenu* menu = window->inventoryMenu();
        ASSERT_TRUE(menu->isVisible());
        for (int i = 0; menu->activeAction()->text() != QString::fromUtf8(action); ++i) {
            ASSERT_LT(i, 10) << action;
            QTest::keyClick(menu, Qt::Key_Down);
        }
        QTest::keyClick(menu, Qt::Key_Return);
        key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), list);
    };
    TypeText(window->inputLine(), QString::fromUtf8("Аня"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);  // down to the shore
    key(Qt::Key_1);       // a pebble
    key(Qt::Key_2);       // the keeper's house
    key(Qt::Key_1);       // matches
    key(Qt::Key_F6);      // the inventory
    use("спички", "Пересчитать");
    EXPECT_NE(Text().find("ровно двенадцать спичек"), std::string::npos);
    key(Qt::Key_1);  // the oil
    use("бутыль с маслом", "Осмотреть");
    EXPECT_NE(Text().find("хватит на всю ночь"), std::string::npos);
    key(Qt::Key_1);       // back to the shore
    key(Qt::Key_3);       // up the stairs
    key(Qt::Key_Return);  // the lamp room
    key(Qt::Key_Return);  // light it
    const std::string screen = Text();
    EXPECT_NE(screen.find("Спасибо, Аня!"), std::string::npos) << screen;
    EXPECT_EQ(list->count(), 0);
}

}  // namespace
}  // namespace tavrin::ui::testing
