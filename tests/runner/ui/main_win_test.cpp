// The window: start-up, the console's keys and mouse, link clicks and reloads.
#include "runner/ui/main_win.h"
#include "runner/ui/qt_texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <lua.hpp>

#include "common/ui/accessibility.h"
#include "tests/common/ui/accessible_tree.h"

namespace {

// Creates the one QApplication all window tests share, before any widget exists, and installs the
// Russian texts in it.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // Without a platform set by the caller the tests run offscreen, so they need no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps referring to argc and argv for as long as it lives, so they are
        // static and not locals of this call.
        static int argc = 1;
        static char name[] = "runner_ui_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        LoadQtRussianTexts(*app_);
    }
    void TearDown() override { delete app_; }

  private:
    QApplication* app_ = nullptr;
};
// Registered while statics are initialised, before the tests run. GoogleTest takes ownership of
// the environment, so nothing here deletes it.
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The globals are what the tests look at: runs counts the runs in one Lua state, got holds the
// last command passed to parse, and clicked the last link passed to URLCLICK.
constexpr const char* kGame = R"(
runs = (runs or 0) + 1
function parse(s) got = s print("[" .. s .. "]") end
function URLCLICK(s) clicked = s print("<" .. s .. ">") end
print("Hello, ") font.link = true print("door") font.link = false print(".")
)";

// Opens a real window on a game file in a temporary folder and drives it with Qt key and mouse
// events. Tests call open() or startWith() first, since the other helpers use win.
class MainWinTest : public ::testing::Test {
  protected:
    void open(const std::string& game) {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("game.lua");
        std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << game;
        startWith(path);
    }
    void startWith(const QString& file) {
        win = std::make_unique<TMainWin>(file);
        win->show();
        // Start-up may finish only after show() returns, so the wait keeps the event loop running
        // until the window reports it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return win->isStarted(); }, 5000));
    }
    QString text() const { return win->Console->toPlainText(); }
    // The input start is a document position, and plain text has one character for each position,
    // so it can be used as an index.
    QString input() const { return text().mid(win->runner().inputStart()); }
    std::string lua(const char* global) {
        lua_State* L = win->runner().lua();
        lua_getglobal(L, global);
        // lua_isstring also accepts numbers. The conversion changes only the copy on the stack,
        // not the global.
        std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
        lua_pop(L, 1);
        return v;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(win->Console, k, m);
    }
    void type(const QString& s) {  // any letters, Cyrillic too
        for (QChar ch : s) {
            // The key code is 0 and the letter travels as the event's text, so any character can
            // be typed whatever the keyboard layout.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(win->Console, &press);
        }
    }
    void click(int pos, Qt::MouseButton button = Qt::LeftButton) {
        // Scrolls before the rectangle is asked for, because characterRect gives a place in the
        // visible area. The click goes to the viewport, which is the widget that receives a text
        // edit's mouse events.
        win->Console->ensureCursorVisible();
        QTest::mouseClick(win->Console->viewport(), button, {},
                          win->Console->characterRect(pos).center());
    }

    // Members are destroyed in reverse order, so the window closes before its folder is removed.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<TMainWin> win;
};

TEST_F(MainWinTest, StartsWithTheBannerTheGameAndAPrompt) {
    open(kGame);
    EXPECT_EQ(win->windowTitle(), "Orvane");
    EXPECT_EQ(text(), "Orvane, версия 1.25\nHello, door.\n> ");
    QTextCursor c(win->Console->document());
    // A cursor's charFormat describes the character before it, so position 1 reads the banner's
    // first letter.
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(win->Console->document()->defaultFont().families().value(0), "Liberation Serif");
    EXPECT_TRUE(win->Keeper().empty());
    EXPECT_EQ(win->Console->textCursor().position(), win->runner().inputStart());
}

TEST_F(MainWinTest, EnterRunsTheCommandAndTheHistoryKeysRecallIt) {
    open(kGame);
    type("Look");
    key(Qt::Key_Return);
    // The game receives the command in lower case, while the console and the history keep it as
    // typed.
    EXPECT_EQ(lua("got"), "look");
    EXPECT_TRUE(text().endsWith("> Look\n[look]\n\n> "));
    type("b");
    key(Qt::Key_Enter);
    key(Qt::Key_Up);
    EXPECT_EQ(input(), "b");
    key(Qt::Key_Up);
    EXPECT_EQ(input(), "Look");
    // Up at the oldest entry stays there instead of wrapping or clearing the input.
    key(Qt::Key_Up);
    EXPECT_EQ(input(), "Look");
    key(Qt::Key_Down);
    EXPECT_EQ(input(), "b");
    EXPECT_EQ(win->Keeper().count(), 2);
}

TEST_F(MainWinTest, ThePromptAndPastOutputCannotBeChangedFromTheKeyboard) {
    open(kGame);
    const QString before = text();
    // The input is empty, so Backspace, Left and a word-wise Backspace all meet the prompt and
    // must change nothing. The "x" then still lands at the end.
    key(Qt::Key_Backspace);
    key(Qt::Key_Left);
    key(Qt::Key_Backspace, Qt::ControlModifier);
    type("x");
    EXPECT_EQ(text(), before + "x");
    key(Qt::Key_Backspace, Qt::ControlModifier);  // a word back stops at the prompt
    EXPECT_EQ(text(), before);

    type("open it");
    // Home stops at the start of the input, so the selection leaves out the prompt.
    key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(win->Console->textCursor().selectedText(), "open it");
    key(Qt::Key_End);
    // One step left of the end puts the caret before the "t", the only letter Shift+End can then
    // select.
    key(Qt::Key_Left);
    key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(win->Console->textCursor().selectedText(), "t");

    click(2);  // into the banner
    // A caret in past output makes the console read-only, so the typing and the Delete that follow
    // have no effect.
    EXPECT_TRUE(win->Console->isReadOnly());
    type("zz");
    key(Qt::Key_Delete);
    EXPECT_EQ(text(), before + "open it");
    key(Qt::Key_PageUp);
    // Home brings the caret back from past output to the input, which can be edited again.
    key(Qt::Key_Home);
    EXPECT_FALSE(win->Console->isReadOnly());
    EXPECT_EQ(win->Console->textCursor().position(), win->runner().inputStart());
    // Typed text that looks like a prompt is ordinary input, because the input's start is kept as
    // a position and not searched for.
    type("> ");
    EXPECT_EQ(input(), "> open it");
}

TEST_F(MainWinTest, ClickingLinkTextWithAnyButtonCallsUrlclick) {
    open(kGame);
    type("half");
    int door = int(text().indexOf("door"));
    // The answer takes the place of the prompt line, so the unfinished "half" disappears with it
    // and a new prompt follows.
    click(door + 1, Qt::RightButton);
    EXPECT_EQ(lua("clicked"), "door");
    EXPECT_TRUE(text().endsWith("Hello, door.\n<door>\n> ")) << text().toStdString();
    // Output is added after the link, so the position found earlier still points into "door".
    click(door + 3, Qt::LeftButton);
    EXPECT_TRUE(text().endsWith("<door>\n<door>\n> "));
    click(1);  // plain text: no click
    EXPECT_TRUE(text().endsWith("<door>\n<door>\n> "));
    // A click is not a command and leaves no entry in the history.
    EXPECT_TRUE(win->Keeper().empty());
}

TEST_F(MainWinTest, SavingTheGameFileReloadsItBetweenCommands) {
    open(kGame);
    using namespace std::chrono;
    const std::string file = QFile::encodeName(path).toStdString();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        << "runs = runs + 1 print('again ' .. runs)";
    // A step of the file's age surely differs from the one start-up recorded.
    std::filesystem::last_write_time(file,
                                     std::filesystem::file_time_type::clock::now() - hours(1));
    // Nothing here asks for a reload; the window has to notice the change by itself while events
    // are processed. The count reaches 2 because the Lua state is kept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text().contains("again 2"); }, 5000))
        << text().toStdString();
    EXPECT_TRUE(text().contains(
        "\n\nЗапущенный файл был изменен, поэтому он загружается заново.\nagain 2\n> "));
    QTextCursor c(win->Console->document());
    c.setPosition(int(text().indexOf("Запущенный")) + 1);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red));
}

// A screen reader is told each output once it is complete: the start's, a command's answer
// without the command, a link's answer; never the prompt.
TEST_F(MainWinTest, EachOutputIsToldWithoutTheCommandOrThePrompt) {
    open(kGame);
    // The closing line break and the prompt are left out of what is told.
    EXPECT_EQ(win->announcer()->text(), "Orvane, версия 1.25\nHello, door.");
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    type("Look");
    key(Qt::Key_Return);
    // Just the answer is told; the echoed "Look" is not part of it.
    EXPECT_EQ(win->announcer()->text(), "[look]");
    click(int(text().indexOf("door")) + 1);
    EXPECT_EQ(win->announcer()->text(), "<door>");
}

TEST_F(MainWinTest, TheLinksAreOfferedFromTheKeyboardNewestFirst) {
    // The console now holds the links door, window, door in that order. Newest first with repeats
    // dropped, the menu has door and then window.
    open(std::string(kGame) +
         "font.link = true print('window') font.link = false print(' or ') "
         "font.link = true print('door') font.link = false print('.')");
    // The Menu key and Shift+F10 must open the same menu. The first round's answer is printed as
    // plain text, so it adds no link to the second round's list.
    for (int k : {int(Qt::Key_Menu), int(Qt::Key_F10)}) {
        key(Qt::Key(k), k == Qt::Key_F10 ? Qt::ShiftModifier : Qt::NoModifier);
        auto* menu = win->findChild<QMenu*>("links");
        ASSERT_TRUE(menu && menu->isVisible());
        QStringList offered;
        for (QAction* a : menu->actions()) offered << a->text();
        EXPECT_EQ(offered, QStringList({"door", "window"}));  // each link once
        EXPECT_EQ(menu->activeAction(), menu->actions().constFirst());
        // The first entry is already active, so one step down reaches "window".
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_EQ(lua("clicked"), "window");
    }
    EXPECT_TRUE(text().endsWith("<window>\n<window>\n> ")) << text().toStdString();
}

TEST_F(MainWinTest, TheConsoleIsNamedAndKeepsTheKeyboard) {
    open(kGame);
    win->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.get()));
    EXPECT_EQ(common::ui::testing::FocusableWithoutName(win.get()), QStringList());
    EXPECT_EQ(QApplication::focusWidget(), win->Console);
    // Tab must not move the focus away: the cycle holds the console alone, and the key press ends
    // up in the input as a character.
    EXPECT_EQ(common::ui::testing::TabCycle(win->Console), std::vector<QWidget*>{win->Console});
    EXPECT_EQ(input(), "\t");  // Tab types a tab
}

TEST_F(MainWinTest, TheSampleGamePlaysWithLinksAndCommands) {
    // The sample is read from the source tree, whose path the build supplies as a macro, so the
    // temporary folder stays unused.
    startWith(QStringLiteral(TAVRIN_SOURCE_DIR "/samples/orvane-demo.lua"));
    EXPECT_TRUE(text().contains("Сторожка"));
    click(int(text().indexOf("в сад")) + 4);  // "д": the line may wrap at the space
    EXPECT_TRUE(text().contains("Старый сад"));
    type("взять ключ");
    key(Qt::Key_Return);
    EXPECT_TRUE(text().contains("медный ключ"));
    int title = int(text().lastIndexOf("Старый сад"));
    // The alignment value can carry vertical flags too; the mask leaves the horizontal part for
    // the comparison.
    EXPECT_EQ(win->Console->document()->findBlock(title).blockFormat().alignment() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
}

// Qt's own dialogs speak Russian, as the runner does, whatever the system's language.
TEST(QtTexts, StandardDialogsSpeakRussian) {
    // The box is never shown. Its button texts come from the translations the shared environment
    // installed, so this test depends on that set-up.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("Отмена"));
}

}  // namespace
