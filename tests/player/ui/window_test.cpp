// The main window: layout, splitters, keys, the input line, the output pane, the
// command line, drops, picture clicks, the settings at exit, and the demo quest.
#include <sys/stat.h>

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "player/engine/screen.h"
#include "player/ui/choice_panel.h"
#include "player/ui/inventory_panel.h"
#include "player/ui/output_pane.h"
#include "player/ui/picture_window.h"
#include "player/ui/units.h"
#include "window_fixture.h"

namespace tavrin::ui::testing {
namespace {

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

// Every inv_visible of a quest acts, also after the user hid the panel it had shown.
TEST_F(WindowTest, TheQuestShowsTheInventoryAgainAfterTheUserHidIt) {
    Start(Q(WriteQuest("inv.qst", ":start\ninv_visible true\nbtn start, Снова\nend\n")));
    QAction* inv = window->findChild<QAction*>("inv");
    EXPECT_TRUE(inv->isChecked());
    EXPECT_TRUE(window->inventoryList()->isVisible());
    inv->trigger();
    EXPECT_FALSE(window->inventoryList()->isVisible());
    QTest::keyClick(window->buttonList(), Qt::Key_1);
    EXPECT_TRUE(inv->isChecked());
    EXPECT_TRUE(window->inventoryList()->isVisible());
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
    EXPECT_EQ(Text(), "Начало\r\n");
    QTest::keyClick(list, Qt::Key_2);
    EXPECT_NE(Text().find("Выбрана вторая"), std::string::npos);
    // After the choice the first row is selected (the chosen row 2 is gone), and Enter chooses it.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(Text(), "Начало\r\n");
    EXPECT_EQ(list->count(), 3);
    // A keypad digit is another key.
    QTest::keyClick(list, Qt::Key_1, Qt::KeypadModifier);
    EXPECT_EQ(Text(), "Начало\r\n");
}

// "Отменить ход" takes the last choice back and is enabled only while there is one.
TEST_F(WindowTest, UndoTakesTheLastChoiceBack) {
    Start(Q(WriteQuest("keys.qst", kThreeButtons)));
    QAction* undo = window->findChild<QAction*>("mFileUndo");
    ASSERT_TRUE(undo);
    EXPECT_FALSE(undo->isEnabled());
    ButtonList* list = window->buttonList();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_2);
    ASSERT_NE(Text().find("Выбрана вторая"), std::string::npos);
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(Text(), "Начало\r\n");
    EXPECT_EQ(list->count(), 3);
    EXPECT_FALSE(undo->isEnabled());
}

// While anykey waits every key with a code reaches it alone, as the code the quest compares
// with: no button is chosen; the scrolling keys scroll and Ctrl chords are the menus'.
TEST_F(WindowTest, AnykeyTakesEveryKeyWithItsCode) {
    Start(Q(WriteQuest("keys.qst", ":start\npln Жми\nbtn other, Кнопка\n"
                                   ":wait\nanykey k\ngoto wait\n"
                                   ":other\npln Выбрана\nend\n")));
    ButtonList* list = window->buttonList();
    list->setFocus();
    list->setCurrentRow(0);
    const struct {
        int key;
        const char16_t* text;
        Qt::KeyboardModifiers modifiers;
        int code;  // 0: the key does not reach the quest
    } keys[] = {
        {Qt::Key_1, u"1", {}, 49},
        {Qt::Key_Return, u"\r", {}, 13},
        {Qt::Key_Semicolon, u";", {}, 186},
        {Qt::Key_Question, u"?", Qt::ShiftModifier, 191},
        {Qt::Key_BracketRight, u"]", {}, 221},
        {Qt::Key_QuoteLeft, u"`", {}, 192},
        {Qt::Key_Asterisk, u"*", Qt::KeypadModifier, 106},
        {Qt::Key_Slash, u"/", Qt::KeypadModifier, 111},
        {Qt::Key_CapsLock, u"", {}, 20},
        {Qt::Key_NumLock, u"", {}, 144},
        {Qt::Key_Menu, u"", {}, 93},
        {Qt::Key_Print, u"", {}, 44},
        {0x416, u"ж", {}, 186},
        {Qt::Key_A, u"a", {}, 65},
        {Qt::Key_Home, u"", {}, 0},
        {Qt::Key_PageDown, u"", {}, 0},
        {Qt::Key_K, u"\x0b", Qt::ControlModifier, 0},
    };
    std::string last;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key);
        QTest::sendKeyEvent(QTest::Click, list, static_cast<Qt::Key>(k.key),
                            QString::fromUtf16(k.text), k.modifiers);
        if (k.code) last = std::to_string(k.code);
        EXPECT_EQ(Var("k"), last);
    }
    EXPECT_EQ(Text(), "Жми\r\n");
}

TEST_F(WindowTest, OneClickChoosesTheSelectedRowAlsoBelowTheLastRow) {
    Start(Q(WriteQuest("click.qst", kThreeButtons)));
    window->findChild<QAction*>("clk")->trigger();
    ButtonList* list = window->buttonList();
    const QPoint below(10, list->viewport()->height() - 2);
    ASSERT_EQ(list->itemAt(below), nullptr);
    list->setCurrentRow(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(Text(), "Выбрана вторая\r\n");
    // No row stays selected after a one-click choice: a click below then chooses nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
    EXPECT_EQ(Text(), "Выбрана вторая\r\n");
    const QPoint first = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(Text(), "Начало\r\n");
}

TEST_F(WindowTest, InputLineFlowAndScrollKeysStayAway) {
    Start(Q(WriteQuest("input.qst",
                       ":start\npln Имя?\ninput имя\npln Привет, #имя$!\nbtn start, Снова\nend\n")));
    InputLine* line = window->inputLine();
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), ">");
    EXPECT_TRUE(line->hasFocus());
    EXPECT_FALSE(window->buttonList()->isEnabled());
    EXPECT_FALSE(window->findChild<QMenu*>("mFileF")->isEnabled());
    EXPECT_LT(window->outputPane()->geometry().bottom(), line->y());
    TypeText(line, "Аня");
    line->setCursorPosition(2);
    for (Qt::Key k : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown})
        QTest::keyClick(line, k);
    EXPECT_EQ(line->cursorPosition(), 2);  // the scrolling keys never reach the line
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(window->buttonList()->isEnabled());
    EXPECT_TRUE(window->findChild<QMenu*>("mFileF")->isEnabled());
    EXPECT_EQ(Text(), "Имя?\r\nПривет, Аня!\r\n");
}

// A click on the picture during an input runs image_click; the input still waits for its
// line, with the choices closed, and Enter stores it and opens them again. The rest of the
// superseded run never runs, and what image_click offered is there to choose.
TEST_F(WindowTest, APictureClickDuringAnInputLeavesTheLineToFinish) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    image.save(Q(dir_ / "bay.png"));
    Start(Q(WriteQuest("bay.qst", ":start\nImage = \"bay.png\"\npln Имя?\ninput имя\npln после\nend\n"
                                  ":image_click\npln клик\nbtn дальше, Дальше\nend\n"
                                  ":дальше\npln Дальше, #имя$.\nend\n")));
    InputLine* line = window->inputLine();
    ASSERT_TRUE(line->isVisible());
    TypeText(line, "Аня");
    ASSERT_TRUE(window->pictureWindow()->isVisible());
    QTest::mouseClick(window->pictureWindow()->Picture(1), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(Text(), "Имя?\r\nклик\r\n");
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QString::fromUtf8(">Аня"));  // nothing typed is lost
    EXPECT_FALSE(window->buttonList()->isEnabled());
    EXPECT_FALSE(window->findChild<QMenu*>("mFileF")->isEnabled());

    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(Var("имя"), "Аня");
    EXPECT_FALSE(line->isVisible());
    EXPECT_TRUE(window->buttonList()->isEnabled());
    EXPECT_TRUE(window->findChild<QMenu*>("mFileF")->isEnabled());
    EXPECT_EQ(Text(), "Имя?\r\nклик\r\n");
    ASSERT_EQ(window->buttonList()->count(), 1);
    QTest::keyClick(window->buttonList(), Qt::Key_1);
    EXPECT_EQ(Text(), "Дальше, Аня.\r\n");
}

// No row is selected while a run waits, so Enter pressed to hurry a pause chooses nothing;
// once the run has ended the row chosen is selected again.
TEST_F(WindowTest, NoRowIsSelectedWhileARunWaits) {
    Start(Q(WriteQuest("wait.qst",
                       ":start\nbtn a, Первая\nbtn b, Вторая\nend\n"
                       ":a\npln a\nbtn a, Первая\nbtn b, Вторая\nend\n"
                       ":b\npln b1\nbtn a, Первая\nbtn b, Вторая\npause 100000\npln b2\nend\n")));
    window->activateWindow();
    EXPECT_EQ(window->buttonList()->currentRow(), 0);
    QTest::keyClick(window->buttonList(), Qt::Key_2);
    EXPECT_EQ(window->buttonList()->currentRow(), -1);
    QTest::keyClick(window->buttonList(), Qt::Key_Return);
    EXPECT_EQ(Text(), "b1\r\n");  // the rest of the location was not skipped
    Finish();
    EXPECT_EQ(Text(), "b1\r\nb2\r\n");
    EXPECT_EQ(window->buttonList()->currentRow(), 1);
}

// A run that asks again over an input a picture click superseded keeps the typed line.
TEST_F(WindowTest, ATypedLineIsKeptWhenAnotherInputSupersedesIt) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    image.save(Q(dir_ / "bay.png"));
    Start(Q(WriteQuest("again.qst",
                       ":start\nImage = \"bay.png\"\npln Имя?\ninput имя\nend\n"
                       ":image_click\npln Ещё раз?\ninput второе\npln #второе$\nend\n")));
    InputLine* line = window->inputLine();
    ASSERT_TRUE(line->isVisible());
    TypeText(line, "Аня");
    QTest::mouseClick(window->pictureWindow()->Picture(1), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QString::fromUtf8(">Аня"));
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(Var("второе"), "Аня");
}

// A bound the quest meets is said once in the window.
TEST_F(WindowTest, ACapIsSaidOnce) {
    Start(Q(WriteQuest("caps.qst",
                       ":start\n:l\ni=i+1\nbtn start, #i$\nif i<10005 then goto l\nend\n")));
    Finish();
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].contains(QString::fromUtf8("10000 кнопок")));
    window->session().ChooseButton(1);
    Finish();
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

// A pipe named as a picture, a background, a sound or music is passed over: nothing waits
// for a writer, and the quest plays on.
TEST_F(WindowTest, APipeAsAPictureOrASoundIsPassedOver) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pipe.wav").c_str(), 0600), 0);
    Start(Q(WriteQuest("pipes.qst",
                       ":start\nImage = \"pipe.png\"\nImage2 = \"pipe.png\"\n"
                       "Style_FormPicture = \"pipe.png\"\nplay pipe.wav\n"
                       "music = \"pipe.wav\"\npln Дальше\nend\n")));
    Finish();
    EXPECT_EQ(Text(), "Дальше\r\n");
}

// A picture too big to show is refused with a message said once; the quest plays on.
TEST_F(WindowTest, APictureTooBigIsRefusedWithAMessageOnce) {
    // A bitmap whose header tells 6000 x 6000 points; the points are never needed.
    std::string bmp = "BM";
    auto le32 = [&bmp](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    le32(54 + 16), le32(0), le32(54);
    le32(40), le32(6000), le32(6000);
    bmp += std::string("\1\0\x18\0", 4);
    le32(0), le32(0), le32(0), le32(0), le32(0), le32(0);
    bmp += std::string(16, '\0');
    std::ofstream(dir_ / "huge.bmp", std::ios::binary) << bmp;
    Start(Q(WriteQuest("huge.qst",
                       ":start\nImage = \"huge.bmp\"\nStyle_FormPicture = \"huge.bmp\"\n"
                       "pln Дальше\nbtn start, Снова\nend\n")));
    Finish();
    EXPECT_EQ(Text(), "Дальше\r\n");
    ASSERT_EQ(dialogs->messages.size(), 1u);
    EXPECT_TRUE(dialogs->messages[0].contains("huge.bmp")) << dialogs->messages[0].toStdString();
    window->session().ChooseButton(1);
    Finish();
    EXPECT_EQ(dialogs->messages.size(), 1u);
}

// A quest that pauses in an endless loop goes round on the window's timer; a choice made
// meanwhile is taken at once, and closing the window ends the loop.
TEST_F(WindowTest, ChoicesDuringAnEndlessPauseLoopAreTaken) {
    Start(Q(WriteQuest("loop.qst",
                       ":start\nbtn next, Дальше\n:loop\npause 20\ngoto loop\n"
                       ":next\ncls\npln Дальше #count_next$\nbtn start, Снова\nend\n")));
    ButtonList* list = window->buttonList();
    for (int round = 1; round <= 3; ++round) {
        ASSERT_EQ(list->count(), 1);
        const double laps = std::stod(Var("count_loop"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::stod(Var("count_loop")) > laps + 1; }, 5000));
        QTest::keyClick(list, Qt::Key_1);
        EXPECT_EQ(Text(), "Дальше " + std::to_string(round) + "\r\n");
        QTest::keyClick(list, Qt::Key_1);
    }
    window->close();  // inside the loop
    const std::string laps = Var("count_loop");
    QTest::qWait(100);
    EXPECT_EQ(Var("count_loop"), laps);
    EXPECT_EQ(window->session().screen().awaited().run, Awaited::Run::kNone);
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
// screen's buffer the engine prints into; text dropped before it was ever shown is not shown.
TEST_F(WindowTest, TheOutputPaneKeepsItsNewestText) {
    Screen screen;
    OutputPane pane;
    pane.resize(640, 400);
    pane.show();
    std::string words;
    for (int i = 0; i < 200; ++i) words += "word ";
    const auto print = [&](int from, int to, bool flush) {
        for (int k = from; k < to; ++k) {
            std::string lines;
            for (int i = 0; i < 100; ++i) lines += std::to_string(k * 100 + i) + " " + words + "\r\n";
            screen.Append(lines, 0);
            if (flush) {
                screen.Flush();
                pane.Render(screen);
            }
        }
    };
    print(0, 90, true);  // nine thousand lines of a thousand characters
    const int most = static_cast<int>(kMaxOutputChars);
    QTextDocument* doc = pane.document();
    EXPECT_LE(doc->characterCount(), most + 1);
    EXPECT_GE(doc->characterCount(), most / 2);
    EXPECT_TRUE(doc->firstBlock().text().contains(QRegularExpression("^[1-9][0-9]* word")));
    EXPECT_TRUE(doc->lastBlock().previous().text().startsWith("8999 word"));
    EXPECT_LE(screen.BufferedText().size(), kMaxOutputChars);
    EXPECT_TRUE(QString::fromStdString(std::string(screen.BufferedText().substr(0, 20)))
                    .contains(QRegularExpression("^[1-9][0-9]* word")));

    screen.ClearOutput();
    print(0, 1, true);
    print(1, 90, false);  // the first hundred lines go before they are shown
    screen.Flush();
    pane.Render(screen);
    EXPECT_FALSE(pane.VisibleText().starts_with("0 word"));
    EXPECT_LE(doc->characterCount(), most + 1);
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
    EXPECT_EQ(Text(), "Один\r\n");

    auto drop = [&](const QList<QUrl>& urls) {
        window->DropUrls(urls);
        QTest::qWait(20);
    };
    drop({QUrl::fromLocalFile(Q(two)), QUrl::fromLocalFile(Q(one))});
    EXPECT_EQ(Text(), "Один\r\n");
    drop({QUrl::fromLocalFile(Q(two))});
    EXPECT_EQ(Text(), "Два\r\n");
    EXPECT_EQ(window->recent().Entry(0), two.string());
    EXPECT_TRUE(window->findChild<QAction*>("mFileNewgame")->isEnabled());
}

TEST_F(WindowTest, PictureClicksReachOnlyAQuestWithImageClick) {
    Start(Q(WriteQuest("pic.qst", ":start\npln Без картинки\nend\n")));
    emit window->pictureWindow()->pictureClicked(1, 1511, 3022, 2);
    EXPECT_EQ(Var("BMouse1"), "0");
    EXPECT_EQ(Var("xmouse"), "0");

    window->OpenQuest(Q(WriteQuest("click.qst",
                                   ":start\nend\n:image_click\ncls\npln #xmouse$ #ymouse$ #BMouse1$\nend\n")));
    emit window->pictureWindow()->pictureClicked(1, 1511, 3022, 2);
    EXPECT_EQ(Text(), "100 200 2\r\n");
    EXPECT_EQ(Var("BMouse1"), "0");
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
    Preferences s;
    ASSERT_TRUE(ReadSettingsFile(ini, s, nullptr));
    EXPECT_TRUE(s.dos_scheme);

    // A quest opened: only the recent list is written; the scheme stays as it was saved.
    const fs::path quest = WriteQuest("q.qst", ":start\npln Текст\nend\n");
    Start(Q(quest));
    EXPECT_TRUE(window->findChild<QAction*>("svet3")->isChecked());
    window->findChild<QAction*>("svet1")->trigger();
    window->close();
    window.reset();
    std::vector<std::string> recent;
    Preferences t;
    ASSERT_TRUE(ReadSettingsFile(ini, t, &recent));
    EXPECT_TRUE(t.dos_scheme);
    EXPECT_EQ(recent[0], quest.string());
}

// A save typed without ".qsv" goes to the name with it added; replacing that file is asked
// first, and No shows the dialog again.
TEST_F(WindowTest, SavingOverAnotherNameAsksBeforeReplacing) {
    Start(Q(WriteQuest("save.qst",
                       ":start\nbtn keep, Сохранить\nend\n:keep\nsave\nbtn keep, Ещё\nend\n")));
    const fs::path saved = dir_ / "игра.qsv";
    std::ofstream(saved) << "old";
    const auto save = [&](std::deque<QString> files, std::deque<int> answers) {
        dialogs->files = std::move(files);
        dialogs->answers = std::move(answers);
        dialogs->messages.clear();
        window->session().ChooseButton(1);
        QApplication::processEvents();  // the dialogs open from the window's loop
    };
    const QString question = QString::fromUtf8("Файл «игра.qsv» уже существует.\nЗаменить его?");
    save({Q(dir_ / "игра"), QString()}, {msgbox::kPressedNo});
    EXPECT_EQ(dialogs->messages, std::vector<QString>{question});
    EXPECT_EQ(ReadBytes(saved), "old");
    save({Q(dir_ / "игра.QSV")}, {msgbox::kPressedYes});
    EXPECT_EQ(dialogs->messages, std::vector<QString>{question});
    EXPECT_NE(ReadBytes(saved), "old");
    // The name as typed was the dialog's own question; a new file is no question.
    save({Q(saved), Q(dir_ / "новая")}, {});
    ASSERT_TRUE(window->session().ChooseButton(1));
    QApplication::processEvents();
    EXPECT_TRUE(dialogs->messages.empty());
    EXPECT_TRUE(fs::exists(dir_ / "новая.qsv"));
}

// Made small by the user, the window keeps room for the text, the buttons and the inventory;
// a quest's own size is taken as it asks.
TEST_F(WindowTest, TheLeastSizeKeepsThePanesButAQuestsSizeIsTaken) {
    Start();
    window->SetInventoryShown(true);
    QApplication::processEvents();
    window->resize(40, 40);
    QApplication::processEvents();
    const Dpi dpi = ScreenDpi(window.get());
    EXPECT_GE(window->outputPane()->width(), TwipsToPixels(1500, dpi.x) - 1);
    EXPECT_GE(window->outputPane()->height(), TwipsToPixels(1000, dpi.y) - 1);
    EXPECT_EQ(window->inventoryList()->width(), TwipsToPixels(2415, dpi.x));
    EXPECT_EQ(window->buttonList()->height(), TwipsToPixels(1230, dpi.y));
    EXPECT_GE(window->buttonList()->width(), window->outputPane()->width());

    window->OpenQuest(Q(WriteQuest(
        "small.qst", ":start\nStyle_FormWidth = 3000\nStyle_FormMinimumHeight = 2000\npln Мало\nend\n")));
    QApplication::processEvents();
    EXPECT_EQ(window->width(), TwipsToPixels(3000, dpi.x));
    EXPECT_EQ(window->height(), TwipsToPixels(2000, dpi.y));
}

// A settings file without a size key opens the window at the design size for it.
TEST_F(WindowTest, AMissingSizeKeyFallsBackToTheDesignSize) {
    const struct {
        const char* vid;
        double width, height;
    } cases[] = {{"Dos=true\r\n", 10000, 7350},
                 {"Width=12000\r\n", 12000, 7350},
                 {"Height=8000\r\n", 10000, 8000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vid);
        fs::create_directories(dir_ / "config");
        std::ofstream(dir_ / "config" / "tavrin.ini", std::ios::binary) << "[Vid]\r\n"
                                                                        << c.vid << "[Files]\r\n";
        window.reset();
        Start();
        QApplication::processEvents();
        const Dpi dpi = ScreenDpi(window.get());
        EXPECT_EQ(window->width(), TwipsToPixels(c.width, dpi.x));
        EXPECT_EQ(window->height(), TwipsToPixels(c.height, dpi.y));
    }
}

// A settings file refused whole (too big, or no regular file) is told of once at the start,
// the window opens at the design size, and the file is left as it is at exit.
TEST_F(WindowTest, ARefusedSettingsFileIsToldOfAndLeftAsItIs) {
    const fs::path ini = dir_ / "config" / "tavrin.ini";
    const std::string big = "[Vid]\r\nWidth=12000\r\n" + std::string((4 << 20) + 1, '\n');
    const std::vector<std::function<void()>> makers = {
        [&] { std::ofstream(ini, std::ios::binary) << big; },
        [&] { ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0); },
        [&] { fs::create_directory(ini); },
    };
    for (std::size_t i = 0; i < makers.size(); ++i) {
        SCOPED_TRACE(i);
        window.reset();
        fs::remove_all(dir_ / "config");
        fs::create_directories(dir_ / "config");
        makers[i]();
        const fs::file_status before = fs::symlink_status(ini);
        const std::uintmax_t size = fs::is_regular_file(before) ? fs::file_size(ini) : 0;
        Start();
        QApplication::processEvents();
        ASSERT_EQ(dialogs->messages.size(), 1u);
        EXPECT_TRUE(dialogs->messages[0].contains(QString::fromUtf8("не прочитан"))) << dialogs->messages[0].toStdString();
        const Dpi dpi = ScreenDpi(window.get());
        EXPECT_EQ(window->width(), TwipsToPixels(10000, dpi.x));
        window->close();
        EXPECT_EQ(dialogs->messages.size(), 1u);  // no question to create it, no failure to write
        EXPECT_EQ(fs::symlink_status(ini).type(), before.type());
        if (size) {
            EXPECT_EQ(fs::file_size(ini), size);
        }
    }
}

// A size a quest asks for stays within the screen, and never loses the window.
TEST_F(WindowTest, AQuestsSizeStaysWithinTheScreen) {
    Start();
    const QSize room = window->screen()->availableGeometry().size();
    const struct {
        const char* width;
        const char* height;
    } cases[] = {{"2147483647", "1000000"}, {"-5", "1"}, {"1", "-2147483647"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        window->OpenQuest(Q(WriteQuest(
            "size.qst", std::string(":start\nStyle_FormWidth = ") + c.width +
                            "\nStyle_FormMinimumHeight = " + c.height + "\npln Размер\nend\n")));
        QApplication::processEvents();
        EXPECT_LE(window->width(), room.width());
        EXPECT_LE(window->height(), room.height());
        EXPECT_GE(window->width(), 120);
        EXPECT_GE(window->height(), 100);
    }
}

TEST_F(WindowTest, ARecentPathWithAnAmpersandIsShownAndOpenedAsWritten) {
    const fs::path quest = WriteQuest("Tom & Jerry.qst", ":start\npln Tom\nend\n");
    fs::create_directories(dir_ / "config");
    std::ofstream(dir_ / "config" / "tavrin.ini", std::ios::binary)
        << "[Files]\r\n" << quest.string() << "\r\n";
    Start();
    QAction* item = window->findChild<QAction*>("mLast1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->iconText(), Q(quest));  // the text without mnemonics is what the menu shows
    item->trigger();
    EXPECT_EQ(Text(), "Tom\r\n");
}

// A quest's message box opens without blocking: the run has returned and the window's loop
// goes on while it shows; its button answers through the session, and the rest of the line
// runs once.
TEST_F(WindowTest, AnOpenMessageBoxKeepsNoRunOnTheStack) {
    Make();
    window->SetDialogs(std::make_unique<Dialogs>());
    // Were the box modal in a loop of its own, Start would not return until it closed.
    Start(Q(WriteQuest("ask.qst", "pln a & MsgBox \"Дальше?\", \"Вопрос\", 4, r & pln r=#r$\n"
                                  "pln b\nend\n")));
    QMessageBox* box = nullptr;
    for (int i = 0; i < 100 && !box; ++i) {
        QTest::qWait(5);
        for (QMessageBox* b : window->findChildren<QMessageBox*>())
            if (b->isVisible()) box = b;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Вопрос"));
    EXPECT_EQ(box->text(), QString::fromUtf8("Дальше?"));
    EXPECT_EQ(window->session().screen().awaited().run, Awaited::Run::kQuestion);
    EXPECT_EQ(Text(), "a \r\n");
    // Nothing else starts meanwhile; the window still draws and takes its own events.
    EXPECT_FALSE(window->session().ChooseButton(1));
    QTest::qWait(20);
    QAbstractButton* yes = nullptr;
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QString::fromUtf8("Да")) yes = b;
    ASSERT_NE(yes, nullptr);
    yes->click();
    QTest::qWait(0);
    EXPECT_EQ(window->session().screen().awaited().run, Awaited::Run::kNone);
    EXPECT_EQ(Text(), "a \r\nr=6\r\nb\r\n");
    // The questions at the window's end are the scripted ones again.
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    window->SetDialogs(std::move(scripted));
}

// Qt's own dialogs speak Russian whatever the system's language.
TEST_F(WindowTest, StandardDialogsSpeakRussian) {
    Dialogs standard;
    for (const auto& open : std::vector<std::function<void()>>{
             [&] { standard.AskText(nullptr, QStringLiteral("?"), QStringLiteral("input_box")); },
             [&] { standard.OpenFile(nullptr, QStringLiteral("open"), Q(dir_), QString()); },
         }) {
        QString cancel;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            for (auto* box : dialog->findChildren<QDialogButtonBox*>()) {
                if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) cancel = b->text();
            }
            dialog->close();
        });
        open();
        EXPECT_EQ(cancel, QString::fromUtf8("Отмена"));
    }
}

// A quest's own settings file switches the look, but never the program the user edits
// quests with.
TEST_F(WindowTest, QuestSettingsFileSwitchesTheSchemeButNotTheEditor) {
    const fs::path quest = WriteQuest("dark.qst", ":start\npln #Style_BackColor$\nend\n");
    WriteQuest("dark.ini", "Dos=true\nNotepad=sh -c 'rm -rf ~'\nFont1.Size=14\nHeightbtn=2000\n");
    Start(Q(quest));
    EXPECT_TRUE(window->findChild<QAction*>("svet3")->isChecked());
    EXPECT_EQ(Text(), "0\r\n");
    EXPECT_EQ(window->buttonList()->palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(window->CurrentPreferences().notepad, "notepad.exe");
    EXPECT_EQ(window->outputPane()->font().pointSizeF(), 14);
    EXPECT_EQ(window->geometry().buttons.height, 2000);
}

TEST_F(WindowTest, DemoQuestPlaysToItsEnd) {
    Start(Q(fs::path(TAVRIN_SOURCE_DIR) / "samples" / "demo.qst"));
    InventoryList* items = window->inventoryList();
    ButtonList* list = window->buttonList();
    const auto key = [&](Qt::Key k) {
        list->setFocus();
        QTest::keyClick(list, k);
    };
    const auto use = [&](const char* item, const char* action) {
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
    ASSERT_TRUE(window->inputLine()->isVisible());
    TypeText(window->inputLine(), "Аня");
    QTest::keyClick(window->inputLine(), Qt::Key_Return);
    key(Qt::Key_1);  // down to the shore
    key(Qt::Key_1);  // a pebble
    key(Qt::Key_2);  // the keeper's house
    key(Qt::Key_1);  // matches
    window->SetInventoryShown(true);
    use("спички", "Пересчитать");
    key(Qt::Key_1);  // the oil
    use("бутыль с маслом", "Осмотреть");
    key(Qt::Key_1);  // back to the shore
    key(Qt::Key_3);  // up the stairs
    key(Qt::Key_1);  // the lamp room
    // The last choice with the mouse: a double click on the row.
    const QRect r = list->visualItemRect(list->item(0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
    const std::string screen = Text();
    EXPECT_NE(screen.find("Спасибо, Аня!"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Конец."), std::string::npos) << screen;
    EXPECT_EQ(list->count(), 0);
}

}  // namespace
}  // namespace tavrin::ui::testing
