// The main window: layout, splitters, keys, the input line, the output pane, the
// command line, drops, picture clicks, the settings at exit, and the demo quest.
#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "player/engine/engine.h"
#include "player/ui/game.h"
#include "player/ui/output_pane.h"
#include "player/ui/panels.h"
#include "player/ui/picture_window.h"
#include "player/ui/units.h"
#include "tests/player/ui/window_fixture.h"

namespace tavrin::ui::testing {
namespace {

std::string Text(MainWindow& w) { return Cp1251ToUtf8(w.outputPane()->VisibleText()); }
std::string Var(MainWindow& w, const char* utf8_name) {
    ValueContext& v = w.game().engine().values();
    return Cp1251ToUtf8(v.TextOf(v.GetVar(W(utf8_name))));
}
void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

constexpr const char* kThreeButtons =
    ":start\n"
    "pln Начало\n"
    "btn a, Первая\n"
    "btn b, Вторая\n"
    "btn c, Третья\n"
    "end\n"
    ":a\npln Выбрана первая\nend\n"
    ":b\npln Выбрана вторая\nbtn start, Назад\nend\n"
    ":c\npln Выбрана третья\nend\n";

TEST_F(WindowTest, LayoutFollowsTheInventoryAndTheInputLine) {
    Start();
    window->resize(800, 600);
    QApplication::processEvents();
    const int client = window->centralWidget()->width();
    EXPECT_EQ(window->outputPane()->width(), client);
    EXPECT_EQ(window->buttonList()->width(), client);
    EXPECT_EQ(window->buttonList()->geometry().bottom() + 1, window->centralWidget()->height());

    window->findChild<QAction*>("inv")->trigger();  // F6
    EXPECT_TRUE(window->inventoryList()->isVisible());
    EXPECT_EQ(window->inventoryList()->geometry().right() + 1, client);
    EXPECT_LT(window->outputPane()->geometry().right(), window->inventoryList()->x());
    const Dpi dpi = ScreenDpi(window.get());
    EXPECT_NEAR(window->outputPane()->width(),
                client - TwipsToPixels(window->geometry().items.width + 23, dpi.x), 1);
}

TEST_F(WindowTest, SplittersMoveUnlessPinned) {
    Start();
    window->resize(800, 600);
    window->SetInventoryShown(true);
    const int list_top = window->buttonList()->y();
    const int items_left = window->inventoryList()->x();
    window->findChild<QAction*>("clocwindow")->trigger();
    window->DragSplitterTo(true, 3000);
    window->DragSplitterTo(false, 3000);
    EXPECT_EQ(window->buttonList()->y(), list_top);
    EXPECT_EQ(window->inventoryList()->x(), items_left);
    EXPECT_EQ(window->findChild<QLabel*>("res1")->cursor().shape(), Qt::ArrowCursor);

    window->findChild<QAction*>("clocwindow")->trigger();
    window->DragSplitterTo(true, 3000);
    window->DragSplitterTo(false, 3000);
    const Dpi dpi = ScreenDpi(window.get());
    EXPECT_EQ(window->buttonList()->y(), TwipsToPixels(3010, dpi.y));
    EXPECT_EQ(window->inventoryList()->x(), TwipsToPixels(3010, dpi.x));
    EXPECT_EQ(window->findChild<QLabel*>("res2")->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(WindowTest, DigitsAndEnterChooseButtons) {
    Start(Q(WriteQuest("keys.qst", kThreeButtons)));
    ButtonList* list = window->buttonList();
    ASSERT_EQ(list->count(), 3);
    list->setFocus();
    list->clearSelection();
    list->setCurrentRow(-1);
    QTest::keyClick(list, Qt::Key_5);  // fewer rows: nothing
    QTest::keyClick(list, Qt::Key_Return);  // no selected row: no choice
    EXPECT_EQ(Text(*window), "Начало\r\n");
    QTest::keyClick(list, Qt::Key_2);
    EXPECT_NE(Text(*window).find("Выбрана вторая"), std::string::npos);
    // After the choice the first row is selected (the chosen row 2 is gone), and Enter chooses it.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Text(*window), "Начало\r\n");
    EXPECT_EQ(list->count(), 3);
    // A keypad digit is another key.
    QTest::keyClick(list, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(Text(*window), "Начало\r\n");
}

TEST_F(WindowTest, InputLineFlowAndScrollKeysStayAway) {
    const fs::path quest = WriteQuest("input.qst",
                                      ":start\npln Имя?\ninput имя\npln Привет, #имя$!\n"
                                      "btn start, Снова\nend\n");
    Make();
    InputLine* line = window->inputLine();
    Driver d([this] { return Idle(); });
    d.Then([&] { Start(Q(quest)); });
    d.Then(
        [&] {
            EXPECT_EQ(line->text(), ">");
            EXPECT_FALSE(window->buttonList()->isEnabled());
            EXPECT_FALSE(window->findChild<QMenu*>("mFileF")->isEnabled());
            EXPECT_LT(window->outputPane()->geometry().bottom(), line->y());
            TypeText(line, "Аня");
            line->setCursorPosition(2);
            for (Qt::Key k : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown})
                QTest::keyClick(line, k);
            EXPECT_EQ(line->cursorPosition(), 2);  // the scrolling keys never reach the line
            QTest::keyClick(line, Qt::Key_Return);
        },
        [&] { return line->isVisible(); });
    ASSERT_TRUE(d.Run());
    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(window->buttonList()->isEnabled());
    EXPECT_EQ(Text(*window), "Имя?\r\nПривет, Аня!\r\n");
}

TEST_F(WindowTest, ChoicesDuringAnEndlessPauseLoopAreTaken) {
    const fs::path quest = WriteQuest("loop.qst",
                                      ":start\nbtn next, Дальше\n:loop\npause 20\ngoto loop\n"
                                      ":next\ncls\npln Дальше #count_next$\nbtn start, Снова\nend\n");
    Make();
    ButtonList* list = window->buttonList();
    Driver d([this] { return Idle(); });
    d.Then([&] { Start(Q(quest)); });
    for (int round = 1; round <= 3; ++round) {
        d.Then([&] { QTest::keyClick(list, Qt::Key_1); }, [&] { return list->count() == 1; });
        d.Then([&] { QTest::keyClick(list, Qt::Key_1); },
               [&, round] { return Text(*window) == "Дальше " + std::to_string(round) + "\r\n"; });
    }
    d.Then([&] { window->close(); }, [&] { return list->count() == 1; });  // inside the loop
    ASSERT_TRUE(d.Run());
    EXPECT_TRUE(Idle());
}

TEST_F(WindowTest, SelectionGoesToTheClipboardAndLeavesNone) {
    Start(Q(WriteQuest("sel.qst", ":start\npln Старый маяк\nend\n")));
    OutputPane* pane = window->outputPane();
    QTextCursor c = pane->textCursor();
    c.setPosition(0);
    c.setPosition(6, QTextCursor::KeepAnchor);
    pane->setTextCursor(c);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Старый"));
    EXPECT_FALSE(pane->textCursor().hasSelection());
}

// Past its limit the pane keeps the newest text, from the start of a line, and so does the
// buffer the engine prints into; text dropped before it was ever shown is not shown.
TEST_F(WindowTest, TheOutputPaneKeepsItsNewestText) {
    OutputPane pane;
    pane.resize(640, 400);
    pane.show();
    std::string words;
    for (int i = 0; i < 200; ++i) words += "word ";
    const auto print = [&](int from, int to, bool flush) {
        for (int k = from; k < to; ++k) {
            std::string lines;
            for (int i = 0; i < 100; ++i) lines += std::to_string(k * 100 + i) + " " + words + "\r\n";
            pane.Append(lines, 0);
            if (flush) pane.Flush();
        }
    };
    print(0, 90, true);  // nine thousand lines of a thousand characters
    const int most = static_cast<int>(kMaxOutputChars);
    for (QTextDocument* doc : {pane.document(), pane.Buffer()}) {
        EXPECT_LE(doc->characterCount(), most + 1);
        EXPECT_GE(doc->characterCount(), most / 2);
        EXPECT_TRUE(doc->firstBlock().text().contains(QRegularExpression("^[1-9][0-9]* word")));
        EXPECT_TRUE(doc->lastBlock().previous().text().startsWith("8999 word"));
    }
    pane.Clear();
    print(0, 1, true);
    print(1, 90, false);  // the first hundred lines go before they are shown
    pane.Flush();
    EXPECT_FALSE(pane.VisibleText().starts_with("0 word"));
    EXPECT_LE(pane.document()->characterCount(), most + 1);
    EXPECT_TRUE(pane.VisibleText().ends_with("\r\n8999 " + words + "\r\n"));
}

TEST_F(WindowTest, CommandLineQuotesAndDrops) {
    const struct {
        QStringList args;
        const char* path;
    } cases[] = {
        {{"\"/q/a b.qst\""}, "/q/a b.qst"},
        {{"\"\"/q/a.qst\"\""}, "/q/a.qst"},
        {{"\""}, ""},
        {{"/q/a", "b.qst"}, "/q/a b.qst"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuestPathFromCommandLine(c.args), QString::fromUtf8(c.path));

    const fs::path one = WriteQuest("one.qst", ":start\npln Один\nend\n");
    const fs::path two = WriteQuest("two.qst", ":start\npln Два\nend\n");
    Start(QuestPathFromCommandLine({"\"\"" + Q(one) + "\"\""}));
    EXPECT_EQ(Text(*window), "Один\r\n");

    auto drop = [&](const QList<QUrl>& urls) {
        window->DropUrls(urls);
        QTest::qWait(20);
    };
    drop({QUrl::fromLocalFile(Q(two)), QUrl::fromLocalFile(Q(one))});
    EXPECT_EQ(Text(*window), "Один\r\n");
    drop({QUrl::fromLocalFile(Q(two))});
    EXPECT_EQ(Text(*window), "Два\r\n");
    EXPECT_EQ(window->recent().Entry(0), two.string());
    EXPECT_TRUE(window->findChild<QAction*>("mFileNewgame")->isEnabled());
}

TEST_F(WindowTest, PictureClicksReachOnlyAQuestWithImageClick) {
    Start(Q(WriteQuest("pic.qst", ":start\npln Без картинки\nend\n")));
    emit window->pictureWindow()->pictureClicked(1, 1511, 3022, 2);
    EXPECT_EQ(Var(*window, "BMouse1"), "0");
    EXPECT_EQ(Var(*window, "xmouse"), "0");

    window->OpenQuest(Q(WriteQuest("click.qst",
                                   ":start\nend\n:image_click\ncls\npln #xmouse$ #ymouse$ #BMouse1$\nend\n")));
    emit window->pictureWindow()->pictureClicked(1, 1511, 3022, 2);
    EXPECT_EQ(Text(*window), "100 200 2\r\n");
    EXPECT_EQ(Var(*window, "BMouse1"), "0");
}

TEST_F(WindowTest, ExitAsksToCreateTheSettingsFileAndWritesWhatItShould) {
    const fs::path ini = dir_ / "config" / "tavrin.ini";
    Start();
    window->close();  // No
    EXPECT_FALSE(fs::exists(ini));
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_EQ(dialogs->messages[0], QString::fromUtf8("Файл \"tavrin.ini\" не найден. Создать?"));
    window.reset();

    Start();
    dialogs->answers = {6};  // Yes
    window->findChild<QAction*>("svet3")->trigger();
    window->close();
    window.reset();
    Settings s;
    ASSERT_TRUE(ReadSettingsFile(ini, s, nullptr));
    EXPECT_TRUE(s.dos);

    // A quest opened: only the recent list is written; the scheme stays as it was saved.
    const fs::path quest = WriteQuest("q.qst", ":start\npln Текст\nend\n");
    Start(Q(quest));
    EXPECT_TRUE(window->findChild<QAction*>("svet3")->isChecked());
    window->findChild<QAction*>("svet1")->trigger();
    window->close();
    window.reset();
    std::vector<std::string> recent;
    Settings t;
    ASSERT_TRUE(ReadSettingsFile(ini, t, &recent));
    EXPECT_TRUE(t.dos);
    EXPECT_EQ(recent[0], quest.string());
}

TEST_F(WindowTest, QuestSettingsFileSwitchesTheScheme) {
    const fs::path quest = WriteQuest("dark.qst", ":start\npln #Style_BackColor$\nend\n");
    WriteQuest("dark.ini", "Dos=true\n");
    Start(Q(quest));
    EXPECT_TRUE(window->findChild<QAction*>("svet3")->isChecked());
    EXPECT_EQ(Text(*window), "0\r\n");
    EXPECT_EQ(window->buttonList()->palette().color(QPalette::Base), QColor(0, 0, 0));
}

TEST_F(WindowTest, DemoQuestPlaysToItsEnd) {
    Make();
    InventoryList* items = window->inventoryList();
    ButtonList* list = window->buttonList();
    auto key = [&](Qt::Key k) {
        return [this, list, k] {
            list->setFocus();
            QTest::keyClick(list, k);
        };
    };
    auto use = [&](const char* item, const char* action) {
        return [this, items, item, action] {
            const auto found = items->findItems(QString::fromUtf8(item), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << item;
            const QRect r = items->visualItemRect(found.front());
            QTest::mouseClick(items->viewport(), Qt::RightButton, {}, r.center());
            QMenu* menu = window->inventoryMenu();
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                if (a->isVisible() && a->text() == QString::fromUtf8(action)) chosen = a;
            }
            menu->close();
            ASSERT_NE(chosen, nullptr) << action;
            chosen->trigger();
        };
    };
    Driver d([this] { return Idle(); });
    d.Then([&] { Start(Q(fs::path(TAVRIN_SOURCE_DIR) / "samples" / "demo.qst")); });
    d.Then(
        [&] {
            TypeText(window->inputLine(), "Аня");
            QTest::keyClick(window->inputLine(), Qt::Key_Return);
        },
        [&] { return window->inputLine()->isVisible(); });
    d.Then(key(Qt::Key_1));  // down to the shore
    d.Then(key(Qt::Key_1));  // a pebble
    d.Then(key(Qt::Key_2));  // the keeper's house
    d.Then(key(Qt::Key_1));  // matches
    d.Then([&] { window->SetInventoryShown(true); });
    d.Then(use("спички", "Пересчитать"));
    d.Then(key(Qt::Key_1));  // the oil
    d.Then(use("бутыль с маслом", "Осмотреть"));
    d.Then(key(Qt::Key_1));  // back to the shore
    d.Then(key(Qt::Key_3));  // up the stairs
    d.Then(key(Qt::Key_1));  // the lamp room
    d.Then([&] {
        // The last choice with the mouse: a double click on the row.
        const QRect r = list->visualItemRect(list->item(0));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    });
    ASSERT_TRUE(d.Run());
    const std::string screen = Text(*window);
    EXPECT_NE(screen.find("Спасибо, Аня!"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Конец."), std::string::npos) << screen;
    EXPECT_EQ(list->count(), 0);
}

}  // namespace
}  // namespace tavrin::ui::testing
