// The transcript's JSON text and the action syntax, in-process.
#include <gtest/gtest.h>

#include "player/records/actions.h"
#include "player/records/json.h"
#include "player/records/transcript.h"
#include "player/values/text.h"
#include "tests/player/cli/json_reader.h"

namespace tavrin::cli {
namespace {

using namespace records;

using testing::JsonReader;

TEST(JsonText, EscapesWhatJsonForbidsAndKeepsTheRest) {
    // The cases with control bytes and a NUL pass a length, since a string built from a bare
    // literal would end at the NUL. The expected texts in raw strings hold real backslashes.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a \"q\" \\ b", R"("a \"q\" \\ b")"},
        {"one\r\ntwo\r\n", R"("one\ntwo\n")"},
        {"lone\rcr", R"("lone\rcr")"},
        {std::string("\x01\x1f\x7f\t", 4), R"("\u0001\u001f\u007f\t")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"Привет, мир", "\"Привет, мир\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        const std::string json = JsonString(c.in);
        EXPECT_EQ(json, c.out);
        // Reading back does not restore a CRLF, which was written as a single \n; a lone CR has
        // its own escape and survives.
        std::string back = c.in;
        ReplaceAll(back, "\r\n", "\n");
        EXPECT_EQ(JsonReader::Parse(json).str(), back) << json;
    }
}

TEST(JsonText, NumbersStayNumbersUnlessJsonCannotReadThem) {
    // These are valid JSON numbers as they stand, exponent included, and must pass through
    // unquoted.
    for (const char* n : {"0", "-3", "1.5", "0.001", "1E+15", "-2.5E-05", "32767"}) {
        EXPECT_EQ(JsonNumber(n), n);
        EXPECT_TRUE(JsonReader::Parse(JsonNumber(n)).is_number()) << n;
    }
    // JSON allows no infinity, decimal comma, missing leading digit or leading zero, so these
    // become strings, and so does the empty text.
    for (const char* n : {"INF", "-NAN", "1,5", ".5", "01", ""}) {
        EXPECT_TRUE(JsonReader::Parse(JsonNumber(n)).is_string()) << n;
    }
}

TEST(ActionSyntax, ParsesEveryActionAndRejectsMalformedOnes) {
    using K = Action::Kind;
    // A field the action does not use is expected as 0 or empty. Outer spaces go but inner ones
    // stay, as in "Вася  Пупкин". A bare "input" is a valid empty line, while "key", "open" and
    // "use" need an argument; 0 and 8 lie just outside the range msgbox takes.
    const struct {
        const char* line;
        K kind;
        int number;
        std::string text;
    } cases[] = {
        {"  3 ", K::kChoose, 3, ""},
        {"NEW", K::kNew, 0, ""},
        {"open quests/Путь с пробелом.qst", K::kOpen, 0, "quests/Путь с пробелом.qst"},
        {"input  Вася  Пупкин ", K::kInput, 0, "Вася  Пупкин"},
        {"input", K::kInput, 0, ""},
        {"key 13", K::kKey, 13, ""},
        {"answer да", K::kAnswer, 0, "да"},
        {"msgbox 7", K::kMsgBox, 7, ""},
        {"savefile game", K::kSaveFile, 0, "game"},
        {"load game.qsv", K::kLoad, 0, "game.qsv"},
        {"use ключ Сломать", K::kUse, 0, "ключ Сломать"},
        {"key", K::kInvalid, 0, ""},
        {"key x", K::kInvalid, 0, ""},
        {"msgbox 0", K::kInvalid, 0, ""},
        {"msgbox 8", K::kInvalid, 0, ""},
        {"new game", K::kInvalid, 0, ""},
        {"open", K::kInvalid, 0, ""},
        {"use", K::kInvalid, 0, ""},
        {"1.5", K::kInvalid, 0, ""},
        {"jump", K::kInvalid, 0, ""},
    };
    for (const auto& c : cases) {
        const Action a = ParseAction(c.line);
        EXPECT_EQ(a.kind, c.kind) << c.line;
        // For an invalid action, text carries the reason, so number and text are not compared with
        // the table.
        if (c.kind == K::kInvalid) {
            EXPECT_FALSE(a.text.empty()) << c.line;  // says why
            continue;
        }
        EXPECT_EQ(a.number, c.number) << c.line;
        EXPECT_EQ(a.text, c.text) << c.line;
    }
}

TEST(ActionSyntax, ClickTakesAPositionAndAButton) {
    // The two coordinates come together or not at all: "click 1 10" is refused. A missing button
    // means 1, and 3 is refused although 1 and 4 are taken. In rows with ok false, the zeros are
    // only filler.
    const struct {
        const char* line;
        bool ok;
        int n, x, y, button;
    } cases[] = {
        {"click 1", true, 1, 0, 0, 1},
        {"click 2 10 20", true, 2, 10, 20, 1},
        {"click 1 10 20 4", true, 1, 10, 20, 4},
        {"click 1 10", false, 0, 0, 0, 0},
        {"click 1 10 20 3", false, 0, 0, 0, 0},
        {"click 0", false, 0, 0, 0, 0},
        {"click", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Action a = ParseAction(c.line);
        if (!c.ok) {
            EXPECT_EQ(a.kind, Action::Kind::kInvalid) << c.line;
            continue;
        }
        ASSERT_EQ(a.kind, Action::Kind::kClick) << c.line;
        EXPECT_EQ(a.number, c.n);
        EXPECT_EQ(a.x, c.x);
        EXPECT_EQ(a.y, c.y);
        EXPECT_EQ(a.button, c.button);
    }
}

TEST(HtmlPage, TagsGoAndBreaksStay) {
    // The br tag becomes a line break while the CRLF in the source becomes a space. The escaped
    // <2> must survive as text, so entities may not be turned into brackets before the tags are
    // removed.
    EXPECT_EQ(
        HtmlToText(
            W("<html><body><b>Жирный</b> текст<br>строка&nbsp;&lt;2&gt;\r\nдальше</body></html>")),
        "Жирный текст\nстрока <2> дальше");
}

}  // namespace
}  // namespace tavrin::cli
