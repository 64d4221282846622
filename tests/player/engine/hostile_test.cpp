// Quests built to take the player down: each is a small generated fixture, and each ends in
// a played quest, a failed statement or a refused file, within the stated limit.
#include <unistd.h>

#include "player/engine/script.h"
#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

class ErrorView : public TextView {
  public:
    void ShowError(std::string_view message) override { errors.emplace_back(message); }
    std::vector<std::string> errors;
};

class Hostile : public QuestTest {
  protected:
    Hostile() { engine.values().set_decimal_separator('.'); }
    std::string PlayRaw(const std::string& bytes) {
        engine.OpenQuest(WriteRaw("quest.qst", bytes));
        return Utf8(view.visible_text());
    }
    std::string Play(std::string_view utf8) { return PlayRaw(QuestBytes(utf8)); }
    ErrorView view;
    Engine engine{view};
};

TEST_F(Hostile, ATextDoubledInALoopStopsAtTheTextLimit) {
    // 2 bytes doubled 23 times is the limit itself; every later doubling fails.
    static_assert(kMaxTextBytes == std::size_t{2} << 23);
    const std::string grow = "s=\"ab\"\n:l\ns+=s\nn=n+1\nif n<30 then goto l\n";
    EXPECT_EQ(Play(grow + "pln #n$ #len(s)$\nend"), "30 16777216\n");
    // In an expression the failure is an expression error: the value is 0.
    EXPECT_EQ(Play(grow + "s=s+s\npln #len(s)$\nend"), "Ошибка выражения\n1\n");
    // Substitution builds texts too: it fails, and the statement runs as written.
    EXPECT_EQ(Play(grow + "pln #s$#s$\npln after\nend"), "#s$#s$\nafter\n");
}

TEST_F(Hostile, TokensStopAtTheirLimit) {
    EXPECT_EQ(Play("s=\"a,\"\n:l\ns=s+s\nn=n+1\nif n<17 then goto l\ntokens_delim=\",\"\n"
                   "tokens s\npln #tokens_num$\ntokens_delim=\"char\"\ntokens s\n"
                   "pln #tokens_num$\ntokens_delim=\",\"\ntokens \"x,y\"\npln #tokens_num$ #token2$\nend"),
              "0\n0\n2 y\n");
}

TEST_F(Hostile, AQuestFileBeyondTheLimitIsRefused) {
    EXPECT_EQ(Play("pln before\nend"), "before\n");
    const fs::path huge = dir_ / "huge.qst";
    std::ofstream(huge) << "pln huge\r\n";
    fs::resize_file(huge, kMaxQuestBytes + 1);  // sparse: takes no room on disk
    EXPECT_FALSE(engine.OpenQuest(huge));
    ASSERT_EQ(view.errors.size(), 1u);
    EXPECT_NE(Utf8(view.errors[0]).find("64"), std::string::npos);
    EXPECT_EQ(Utf8(view.visible_text()), "before\n");  // the game that was open goes on
    // A device that never ends, included, splices nothing.
    EXPECT_EQ(Play("pln a\ninclude /dev/zero\npln b\nend"), "a\nb\n");
}

TEST_F(Hostile, OddBytesAndLongLinesPlay) {
    const std::string long_text(4 << 20, 'x');
    EXPECT_EQ(PlayRaw("pln " + long_text + "\r\nend\r\n"), long_text + "\n");
    EXPECT_EQ(PlayRaw(std::string("pln a\0b\r\npln \x98\xff\xc3\x28\r\nend\r\n", 24)),
              Utf8(std::string("a\0b\n\x98\xff\xc3(\n", 9)));
    // A line of many substitutions, and a line that is all line breaks of the wrong kind.
    std::string many = "a=1\r\npln ";
    for (int i = 0; i < 20000; ++i) many += "#a$";
    EXPECT_EQ(PlayRaw(many + "\r\nend\r\n"), std::string(20000, '1') + "\n");
    EXPECT_EQ(PlayRaw(std::string(1 << 20, '\n') + "\r\npln end\r\nend"), "end\n");
}

std::string Repeat(std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

// Nesting costs a pass over the line per level; past the limits the statement fails.
TEST_F(Hostile, DeepNestingStopsAtItsLimits) {
    const struct {
        int depth;
        const char* shown;
    } cases[] = {{900, "deep\nafter\n"}, {50000, "after\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        EXPECT_EQ(Play(Repeat("if 1=1 then ", c.depth) + "pln deep\npln after\nend"), c.shown);
        const std::string parens = Repeat("(", c.depth) + "1" + Repeat(")", c.depth);
        // The evaluator takes any depth; conditions stop at a thousand pairs.
        EXPECT_EQ(Play("a=" + parens + "\npln #a$ #" + parens + "$\nend"), "1 1\n");
        EXPECT_EQ(Play("if " + parens + " then pln deep\npln after\nend"), c.shown);
    }
    // "##" takes a character code, so this ends in a zero byte and the rest of the "$".
    EXPECT_TRUE(Play("a=1\npln " + Repeat("#", 50000) + "a" + Repeat("$", 50000) +
                     "\npln after\nend")
                    .ends_with("after\n"));
}

TEST_F(Hostile, IncludeBombsStayBounded) {
    // Each level includes the next twice: 2^30 copies if nothing stopped it.
    for (int level = 0; level < 30; ++level) {
        const std::string next = "level" + std::to_string(level + 1) + ".qst";
        Write("level" + std::to_string(level) + ".qst",
              "pln " + std::to_string(level) + "\ninclude " + next + "\ninclude " + next);
    }
    Write("self.qst", "include self.qst\npln self");
    const std::string shown = Play("include self.qst\ninclude level0.qst\n:start\npln done\nend");
    EXPECT_TRUE(shown.starts_with("self\n0\n1\n2\n"));
    EXPECT_TRUE(shown.ends_with("done\n"));
    EXPECT_LT(std::count(shown.begin(), shown.end(), '\n'), 10010);  // includes stop at 10000
}

}  // namespace
}  // namespace tavrin::testing
