// The host functions, the prelude's font table and error reporting.
#include "fixture.h"

namespace orvane::test {
namespace {

using HostTest = RunnerFixture;

// The blank line is the banner's own line break plus the one before the prompt. The input starts
// after "> ", so with nothing typed it equals the console's length.
TEST_F(HostTest, BannerComesFirstInBoldAndAnEmptyGameStillGetsAPrompt) {
    start("");
    EXPECT_EQ(text(), "Orvane, версия 1.25\n\n> ");
    EXPECT_TRUE(console.attrsAt(0).bold);
    EXPECT_EQ(runner->inputStart(), console.length());
    EXPECT_TRUE(errors.empty());
}

// Values without a text form show as their type name. Numbers keep 14 significant digits, so 2^53
// loses its last ones, and print() with no arguments adds nothing: the bar follows the 5 directly.
TEST_F(HostTest, PrintJoinsEveryValueTypeWithTabsAndAddsNoLineBreak) {
    start(R"(print("a", 1, true, nil, {}, print, io.stdout, coroutine.create(function() end), false)
print(0.1, 1e100, 2^53, -0, 10/2)
print()
print("|"))");
    EXPECT_EQ(text(),
              "Orvane, версия 1.25\n"
              "a\t1\ttrue\tnil\ttable\tfunction\tuserdata\tthread\tfalse"
              "0.1\t1e+100\t9.007199254741e+15\t-0\t5|\n> ");
}

// Known fields live under an underscore name and are read through the plain one, so both spellings
// must give the same value. The expected values are what tostring returns, which is why numbers
// and booleans are written as strings.
TEST_F(HostTest, PreludeLeavesTheFontTableAtItsDefaults) {
    start("");
    struct Case {
        const char* expr;
        const char* value;
    } cases[] = {
        {"font._size", "12"},
        {"font.size", "12"},
        {"font._align", "left"},
        {"font.align", "left"},
        {"font.bold", "false"},
        {"font._link", "false"},
        {"font.r", "0"},
        {"font.nothing", "nil"},
        {"type(_ALERT)", "function"},
        {"font.color()", "0"},
        {"select('#', font.color())", "3"},
    };
    // lua() shows just the first of several values, so font.color() reads as "0" and a separate
    // case counts its three results.
    for (const auto& c : cases) EXPECT_EQ(lua(c.expr), c.value) << c.expr;
    // The defaults must hold in the runner's own state as well as in the Lua table.
    const FontState& f = runner->font();
    EXPECT_EQ(f.color, 0u);
    EXPECT_EQ(f.size, 12);
    EXPECT_FALSE(f.bold || f.italic || f.underline || f.link || f.center || f.right);
}

TEST_F(HostTest, FontFieldsAndHostFunctionsSetTheFontState) {
    start("");
    // A colour is packed as red + green * 256 + blue * 65536 from the last three arguments: 300 is
    // 0x12C, so its upper part lands in green, and in (9, 1, 2, 3) the 9 is ignored. Sizes are cut
    // toward zero, -3.7 to -3, and a table counts as 0. Alignment names are case-sensitive, so
    // 'Center' leaves the text right-aligned.
    struct Case {
        const char* code;
        uint32_t color;
        int size;
        bool bold, center, right;
    } cases[] = {
        {"setfontcolor(255)", kBlue, 12, false, false, false},         // the last argument is blue
        {"font.color(255)", kRed, 12, false, false, false},            // missing g, b are nil: 0
        {"setfontcolor(300, 0, 0)", 0x012C, 12, false, false, false},  // red spills into green
        {"setfontcolor(9, 1, 2, 3)", 0x030201, 12, false, false, false},
        {"font.bold = 0", 0, 12, true, false, false},  // 0 is true in Lua
        {"setfontbold()", 0, 12, false, false, false},
        {"font.size = '14.9'", 0, 14, false, false, false},
        {"setfontsize(-3.7)", 0, -3, false, false, false},
        {"setfontsize({})", 0, 0, false, false, false},
        {"font.align = 'right' font.align = 'center'", 0, 12, false, true, false},
        {"font.align = 'right'", 0, 12, false, false, true},
        {"font.align = 'right' font.align = 'Center'", 0, 12, false, false, true},
    };
    for (const auto& c : cases) {
        // One runner serves all the cases, so each begins from a cleared font; otherwise a colour
        // or size from the case before would carry over.
        runner->runChunk("font.clear() " + std::string(c.code), "case");
        const FontState& f = runner->font();
        EXPECT_EQ(f.color, c.color) << c.code;
        EXPECT_EQ(f.size, c.size) << c.code;
        EXPECT_EQ(f.bold, c.bold) << c.code;
        EXPECT_EQ(f.center, c.center) << c.code;
        EXPECT_EQ(f.right, c.right) << c.code;
    }
    EXPECT_EQ(lua("font.align"), "Center");  // stored even when it sets nothing
    // The three results go into globals because the next chunk could not see locals of this one.
    runner->runChunk("font.color(10, 20, 30) r, g, b = font.color()", "case");
    EXPECT_EQ(lua("r .. ',' .. g .. ',' .. b"), "10,20,30");
    runner->runChunk("font.foo = 5", "case");
    // A name the font table does not know is stored as it is, without the underscore form.
    EXPECT_EQ(lua("rawget(font, 'foo')"), "5");
    EXPECT_EQ(lua("rawget(font, '_foo')"), "nil");
    EXPECT_TRUE(errors.empty());
}

TEST_F(HostTest, PrintCarriesTheFontStateAndAlignsItsParagraph) {
    start(R"(font.color(255, 0, 0) font.size = 20 font.italic = true font.underline = 1
font.link = true print("styled") font.clear()
print("\n") setcenteralign(true) setrightalign(true) print("both")
print("\n") font.align = "center" print("mid"))");
    CharAttrs styled = attrsOf("styled");
    EXPECT_EQ(styled, (CharAttrs{.color = kRed,
                                 .size = 20,
                                 .bold = false,
                                 .italic = true,
                                 .underline = true,
                                 .link = true}));
    // After both alignment calls the paragraph is right-aligned, and the later font.align =
    // "center" moves the next one to the centre.
    EXPECT_EQ(console.paragraphAlign(int(console.text().find(u"both"))), Align::Right);
    EXPECT_EQ(console.paragraphAlign(int(console.text().find(u"mid"))), Align::Center);
    // Alignment belongs to the paragraph, so characters printed after font.clear() have default
    // attributes even in an aligned one.
    EXPECT_EQ(attrsOf("both"), CharAttrs{});
    runner->runChunk("font.backcolor(1, 2, 3)", "case");
    // The background packs its bytes as text colours do: 1, 2, 3 gives 0x030201.
    EXPECT_EQ(console.background(), 0x030201u);
}

// The message is printed with the font the game left behind, hence size 30, and the font is reset
// only after that. A later print must come out black, although the alert had switched to red.
TEST_F(HostTest, ErrorsShowInRedThroughAlertAndResetTheFont) {
    start(
        "font.bold = true font.size = 30 font.color(0, 255, 0) print('before')\n"
        "error('boom')");
    std::string shown = text();
    auto at = shown.find(":2: boom");
    // The game's second line fails, so the message carries ":2:" after the path.
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_NE(shown.find(gamePath), std::string::npos);  // named by its path
    EXPECT_EQ(attrsOf(":2: boom").color, kRed);
    EXPECT_EQ(attrsOf(":2: boom").size, 30);  // _ALERT changes the colour only
    const FontState& f = runner->font();
    EXPECT_EQ(f.color, 0u);
    EXPECT_EQ(f.size, 12);
    EXPECT_FALSE(f.bold);
    command("x");  // no parse: another error, then black again
    EXPECT_NE(text().find("attempt to call global 'parse'"), std::string::npos);
    runner->runChunk("print('after')", "case");
    EXPECT_EQ(attrsOf("after").color, 0u);
    EXPECT_TRUE(errors.empty());
}

// Output printed before the failure stays in the console. The error itself goes to the error sink
// and not into the text.
TEST_F(HostTest, ErrorsGoToStandardErrorWhenAlertIsNoFunction) {
    start("_ALERT = 42\nprint('ok') local x = nil + 1");
    EXPECT_EQ(text(), "Orvane, версия 1.25\nok\n> ");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("attempt to perform arithmetic on a nil value"), std::string::npos);
}

// The game raises a table, which has no message of its own, so the report names its type. The
// original error comes first, then the one raised by the alert.
TEST_F(HostTest, AFailingAlertReportsBothErrorsAndTheRunGoesOn) {
    start("function _ALERT(e) error('alert broke') end\nerror({})");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "(error object is a table value)");
    EXPECT_NE(errors[1].find("alert broke"), std::string::npos);
    EXPECT_EQ(text(), "Orvane, версия 1.25\n\n> ");
    // Both failures must leave nothing on the Lua stack, or each later error would make it grow.
    EXPECT_EQ(lua_gettop(runner->lua()), 0);
}

// The missing bracket stops the whole file from compiling, so nothing in it runs, yet the prompt
// still appears.
TEST_F(HostTest, ASyntaxErrorInTheGameIsShownAndStartUpContinues) {
    start("print('never'\n");
    EXPECT_NE(text().find("')' expected"), std::string::npos);
    EXPECT_EQ(text().substr(text().size() - 3), "\n> ");
}

TEST_F(HostTest, GameTextIsDecodedByTheGamesEncoding) {
    // These bytes are not valid UTF-8, so the game is read as Windows-1251.
    start("print('\xCF\xF0\xE8\xE2\xE5\xF2')");  // Привет in Windows-1251
    EXPECT_NE(text().find("Привет"), std::string::npos);
    EXPECT_EQ(runner->encoding(), GameEncoding::Cp1251);
    // The encoding belongs to a runner, so the UTF-8 game gets a second runner with its own
    // console.
    ConsoleModel other;
    Runner utf(other);
    // The doubled backslashes leave the escapes for Lua to read. The CR LF pair becomes one line
    // break, and the text ends at the zero byte, so "hidden" does not show.
    std::string path = write("utf.lua", "print('Привет\\r\\nмир\\0hidden')");
    utf.start(path, nullptr);
    EXPECT_EQ(utf.encoding(), GameEncoding::Utf8);
    EXPECT_EQ(utf16ToUtf8(other.text()), "Orvane, версия 1.25\nПривет\nмир\n> ");
}

}  // namespace
}  // namespace orvane::test
