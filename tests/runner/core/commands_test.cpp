// Commands, history, the protected input and link clicks.
#include "fixture.h"

namespace orvane::test {
namespace {

// Drives a Runner the way a player does, by typing, pressing keys and clicking, then compares the
// console text, the history and the Lua globals. This small game is the probe: parse and URLCLICK
// store what they were given in got and clicked, and print it in brackets so that its place in the
// text can be checked too. CommandTest starts it before each test, so a test begins with the game
// loaded and an empty input after the prompt.
constexpr const char* kEcho = R"(
function parse(s) got = s print("[" .. s .. "]") end
function URLCLICK(s) clicked = s print("<" .. s .. ">") end
)";

class CommandTest : public RunnerFixture {
  protected:
    void SetUp() override {
        // The base set-up has to come first, since start() works on what it prepares.
        RunnerFixture::SetUp();
        start(kEcho);
    }
};

TEST_F(CommandTest, EnterPassesTheLowerCasedCommandAndKeepsItAsTyped) {
    int before = runner->inputStart();
    command("Look");
    EXPECT_EQ(lua("got"), "look");
    EXPECT_EQ(text(before), "Look\n[look]\n\n> ");  // output between two line breaks
    ASSERT_EQ(runner->keeper().count(), 1);
    EXPECT_EQ(runner->keeper().at(0), u"Look");
    // -1 means that no history entry is selected; 0 is the newest one.
    EXPECT_EQ(runner->historyPosition(), -1);
    EXPECT_EQ(runner->inputStart(), console.length());
}

// The command is pasted into a chunk of the form parse '...', so Lua decodes its backslash
// escapes. Dropping apostrophes keeps the text from closing the quote: the os.exit() case arrives
// as plain characters and is not run.
TEST_F(CommandTest, CommandTextIsLuaStringSyntaxWithoutApostrophes) {
    struct Case {
        const char* typed;
        const char* got;
    } cases[] = {
        {"don't", "dont"},
        {"a\\110b", "anb"},  // "\110" is "n"
        {"ПРИВЕТ Ёж", "привет ёж"},
        {"x'..os.exit()..'", "x..os.exit().."},
    };
    for (const auto& c : cases) {
        command(c.typed);
        // got holds bytes in the game's own encoding, so it is converted before being compared
        // with the UTF-8 literals.
        EXPECT_EQ(gameTextToUtf8(lua("got"), runner->encoding()), c.got) << c.typed;
    }
    EXPECT_EQ(runner->keeper().at(0), u"x..os.exit()..");
    EXPECT_TRUE(errors.empty());
}

TEST_F(CommandTest, ACommandEndingInABackslashFailsThroughAlertAndPromptsAgain) {
    // The typed backslash escapes the closing quote, which leaves the string open. The command is
    // in the history all the same, and a new prompt follows the message.
    command("go\\");
    EXPECT_NE(text().find("[string \"parse 'go\\'\"]:1: unfinished string"), std::string::npos)
        << text();
    EXPECT_EQ(text().substr(text().size() - 3), "\n> ");
    EXPECT_EQ(runner->keeper().at(0), u"go\\");
}

TEST_F(CommandTest, InputIsCutToItsFirstThousandCharacters) {
    // 1003 characters go in; the game and the history both get the first 1000.
    command(std::string(1000, 'a') + "BBB");
    EXPECT_EQ(lua("#got"), "1000");
    EXPECT_EQ(runner->keeper().at(0), std::u16string(1000, u'a'));
}

TEST_F(CommandTest, UpAndDownWalkTheHistory) {
    command("a");
    command("b");
    struct Step {
        Key key;
        const char* input;
        int position;
    } steps[] = {
        {Key::Up, "b", 0},   {Key::Up, "a", 1},   {Key::Up, "a", 1},
        {Key::Down, "b", 0}, {Key::Down, "b", 0},
    };
    // With "b" at 0 and "a" at 1, a further Up stays on the oldest entry and a further Down on the
    // newest.
    for (const auto& s : steps) {
        EXPECT_TRUE(runner->keyDown(s.key, false));
        EXPECT_EQ(input(), s.input);
        EXPECT_EQ(runner->historyPosition(), s.position);
    }
    // A repeated command is stored again, not merged with the equal one before it.
    runner->keyDown(Key::Enter, false);  // "b" again; the position goes back to -1
    EXPECT_TRUE(runner->keyDown(Key::Down, false));
    EXPECT_EQ(input(), "");  // the newest entry, not shown
    EXPECT_EQ(runner->historyPosition(), 0);
    runner->keyDown(Key::Up, false);
    EXPECT_EQ(input(), "b");  // second-newest: b, b, a
}

TEST_F(CommandTest, ThePromptCannotBeErasedAndHomeEndMoveWithinTheInput) {
    // keyDown returns true when the runner takes the key itself and false when it leaves it to the
    // console. With an empty input both keys would reach into the prompt, so they are taken; after
    // "open" is typed they are left alone.
    EXPECT_TRUE(runner->keyDown(Key::Backspace, false));
    EXPECT_TRUE(runner->keyDown(Key::Left, false));
    runner->typeText(u"open");
    EXPECT_FALSE(runner->keyDown(Key::Backspace, false));
    EXPECT_FALSE(runner->keyDown(Key::Left, false));
    int start = runner->inputStart(), end = console.length();

    EXPECT_TRUE(runner->keyDown(Key::Home, true));
    // The selection runs from the input's start to where the caret was, with the caret at its
    // right end.
    EXPECT_EQ(console.anchor(), start);
    EXPECT_EQ(console.caret(), end);
    console.setCaret(start + 2);
    runner->keyDown(Key::End, true);
    EXPECT_EQ(console.anchor(), start + 2);
    EXPECT_EQ(console.caret(), end);

    console.setCaret(3);  // clicked into past output
    runner->updateReadOnly();
    EXPECT_TRUE(console.readOnly());
    runner->keyDown(Key::Home, true);  // Shift does not select while read-only
    EXPECT_EQ(console.caret(), start);
    // Home lifts the protection itself; there is no updateReadOnly() call in between.
    EXPECT_FALSE(console.readOnly());
    console.select(3, end);  // a selection reaching into past output protects it too
    runner->updateReadOnly();
    EXPECT_TRUE(console.readOnly());
    runner->keyDown(Key::End, false);
    EXPECT_EQ(console.caret(), end);
    EXPECT_FALSE(console.readOnly());
}

TEST_F(CommandTest, ClickingALinkRunPassesItsWholeTextAndReplacesThePrompt) {
    runner->runChunk(
        "font.link = true print('north ') print('door]]') font.link = false "
        "print(' plain')",
        "case");
    // runChunk leaves no prompt behind, and the click needs one to replace.
    runner->writePrompt();
    runner->typeText(u"half a comm");
    std::string before = text();
    int door = int(console.text().find(u"door"));
    // The prompt "> " takes the two characters before the input.
    int prompt = runner->inputStart() - 2;

    EXPECT_TRUE(runner->clickLink(door + 2));
    EXPECT_EQ(lua("clicked"), "north door]]");  // two prints, one run; "]]" intact
    // The half-typed command is gone together with the old prompt, while the output before it
    // stays as it was.
    EXPECT_EQ(text(prompt), "<north door]]>\n> ");
    EXPECT_EQ(text().substr(0, size_t(prompt)), before.substr(0, size_t(prompt)));
    EXPECT_TRUE(runner->keeper().empty());

    int end = int(console.text().find(u" plain"));
    EXPECT_TRUE(runner->clickLink(end));  // just past the run: the character before counts
    EXPECT_EQ(lua("clicked"), "north door]]");
    // Two places on, the character before is the "p" of "plain", which is no longer link text.
    EXPECT_FALSE(runner->clickLink(end + 2));
    EXPECT_TRUE(errors.empty());
    // A value left on the Lua stack by a click would pile up over a long game.
    EXPECT_EQ(lua_gettop(runner->lua()), 0);
}

TEST_F(CommandTest, AMissingUrlclickIsReportedUnderTheClassicChunkName) {
    // The space printed with font.link off ends the run, so the link's text is exactly "x".
    runner->runChunk("URLCLICK = nil font.link = true print('x') font.link = false print(' ')",
                     "case");
    runner->writePrompt();
    runner->clickLink(int(console.text().rfind(u'x')));
    EXPECT_NE(text().find("[string \"URLCLICK ([[x]])\"]:1: attempt to call global 'URLCLICK'"),
              std::string::npos)
        << text();
}

TEST(CommandEncoding, Utf8GamesGetUtf8CommandsAndLinks) {
    ConsoleModel console;
    Runner runner(console);
    auto path = std::filesystem::temp_directory_path() / "orvane-utf8-game.lua";
    std::ofstream(path) << "-- игра\n"
                        << kEcho << "font.link = true print('Север') font.link = false print('.')";
    runner.start(path.string(), nullptr);
    // The game is already loaded, so its file can go before the command and the click.
    std::filesystem::remove(path);
    runner.typeText(u"ИДТИ");
    runner.runCommand();
    EXPECT_NE(console.text().find(u"[идти]"), std::u16string::npos);
    runner.clickLink(int(console.text().find(u"Север")));
    EXPECT_NE(console.text().find(u"<Север>"), std::u16string::npos);
}

}  // namespace
}  // namespace orvane::test
