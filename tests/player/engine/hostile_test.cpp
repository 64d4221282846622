// Quests built to take the player down: each is a small generated fixture, and each ends in
// a played quest, a failed statement or a refused file, within the stated limit.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "player/script/script.h"
#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

class Hostile : public QuestTest {
  protected:
    std::string PlayRaw(const std::string& bytes) {
        game_.Open(WriteRaw("quest.qst", bytes));
        return Screen();
    }
    std::string Play(std::string_view utf8) { return PlayRaw(QuestBytes(utf8)); }
    Engine& engine = engine_;
    tavrin::Screen& screen = game_.screen;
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
    ASSERT_EQ(game_.port.errors.size(), 1u);
    EXPECT_NE(Utf8(game_.port.errors[0]).find("64"), std::string::npos);
    EXPECT_EQ(Screen(), "before\n");  // the game that was open goes on
    // A device that never ends, included, splices nothing.
    EXPECT_EQ(Play("pln a\ninclude /dev/zero\npln b\nend"), "a\nb\n");
    // Nor does a pipe nobody writes to, and nothing waits for one.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.qst").c_str(), 0600), 0);
    EXPECT_EQ(Play("pln a\ninclude pipe.qst\npln b\nend"), "a\nb\n");
    EXPECT_FALSE(engine.OpenQuest(dir_ / "pipe.qst"));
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

// What the quest holds stays within the limits while the quest plays on; the counters show it.
// "s" is a text of 1 MB, made by doubling.
const std::string kMegabyte = "s=\"ab\"\n:grow\ns+=s\nn=n+1\nif n<19 then goto grow\n";

TEST_F(Hostile, ManyBigTextsStopAtTheVariablesLimit) {
    // Sixteen megabytes at a time: with "s" and "t" the seventh copy would pass 128 MB.
    const std::string quest = kMegabyte +
                              "t=s\n:big\nt+=t\nk=k+1\nif k<4 then goto big\n"
                              ":copy\ni=i+1\nv#i$=t\nif i<12 then goto copy\n"
                              "pln #len(v6)$ #len(v7)$ #i$\nend";
    EXPECT_EQ(Play(quest), "16777216 1 12\n");
    EXPECT_LE(engine.values().vars().HeldBytes(), VariableStore::kMaxBytes);
    EXPECT_GT(engine.values().vars().HeldBytes(), VariableStore::kMaxBytes / 8 * 7);
}

TEST_F(Hostile, NamesPastTheLimitReadAsZeroAndCannotBeWritten) {
    Play("end");
    VariableStore& vars = engine.values().vars();
    for (std::size_t i = vars.NameCount(); i < VariableStore::kMaxNames; ++i)
        vars.Intern("filler" + std::to_string(i));
    EXPECT_EQ(Play("x=5\nplace#x$=1\npln #x$ after\nlocation_known=1\nend"), "0 after\n");
    EXPECT_EQ(vars.NameCount(), VariableStore::kMaxNames);
}

TEST_F(Hostile, InventoryAndButtonsStopAtTheirLimits) {
    // A megabyte more per item or button: the sixteenth passes their 16 MB.
    EXPECT_EQ(Play(kMegabyte + ":l\ni=i+1\ninv+ #s$#i$\nbtn #s$#i$, #s$\nif i<20 then goto l\n"
                               "pln #urq_inv$\nend"),
              "15\n");
    EXPECT_LE(engine.values().inventory().NameBytes(), Inventory::kMaxNameBytes);
    EXPECT_EQ(screen.buttons().size(), 15u);
    EXPECT_LE(engine.state().output.buttons.Bytes(), ButtonRows::kMaxBytes);
    // Many small buttons stop at their count.
    EXPECT_EQ(Play(":l\ni=i+1\nbtn l, #i$\nif i<10010 then goto l\npln #i$\nend"), "10010\n");
    EXPECT_EQ(screen.buttons().size(), ButtonRows::kMaxButtons);
    EXPECT_EQ(Utf8(screen.buttons().back()), "10000. 10000");
    EXPECT_EQ(screen.caps(), unsigned{Screen::kCapButtons});
}

TEST_F(Hostile, TheOutputPaneKeepsItsNewestText) {
    Play("pln first\n" + kMegabyte + ":l\ni=i+1\npln #i$#s$\nif i<20 then goto l\npln last\nend");
    const std::string_view shown = screen.VisibleText();
    EXPECT_LE(shown.size(), kMaxOutputChars);
    EXPECT_GE(shown.size(), kMaxOutputChars / 2);
    EXPECT_TRUE(shown.ends_with("\r\nlast\r\n"));
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(shown[0])));  // whole lines go
    EXPECT_EQ(shown.find("first"), std::string::npos);
    // Everything printed is the pane and what it dropped, the oldest first.
    const std::size_t printed = 7 + (9 + 11 * 2) + 20 * ((1 << 20) + 2) + 6;
    EXPECT_EQ(screen.dropped() + shown.size(), printed);
}

TEST_F(Hostile, AnHtmlPageStopsAtItsLimit) {
    EXPECT_EQ(Play(kMegabyte + "html true\n:l\ni=i+1\np #s$\nif i<20 then goto l\np done\nend"), "");
    EXPECT_LE(screen.html_page().size(), kMaxHtmlBytes + 2);
    EXPECT_GE(screen.html_page().size(), kMaxHtmlBytes - (1 << 20));
    EXPECT_TRUE(screen.html_page().ends_with("done \r\n"));
}

// A procedure called from the front of a long line leaves the rest pending at each level.
TEST_F(Hostile, RecursionUnderALongLineStopsAtThePendingLimit) {
    const std::string rest(1 << 20, 'z');  // no statement: it does nothing when it runs
    engine.OpenQuest(WriteRaw("deep.qst", "proc r\r\npln #d$\r\nend\r\n:r\r\nd=d+1\r\npause 1\r\n"
                                          "if d<1000 then proc r & " + rest + "\r\nend\r\n"));
    std::size_t most = 0;
    while (game_.Awaits() == Awaited::Run::kPause || game_.Awaits() == Awaited::Run::kSlice) {
        most = std::max(most, engine.state().run.frames.PendingBytes());
        engine.Continue();
    }
    EXPECT_EQ(Screen(), "64\n");
    EXPECT_LE(most, CallStack::kMaxPendingBytes);
    EXPECT_GE(most, CallStack::kMaxPendingBytes - (2 << 20));
    EXPECT_EQ(engine.state().run.frames.PendingBytes(), 0u);
}

std::string Repeat(std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

TEST_F(Hostile, LinesKeepBoundedCompiledForms) {
    // A line runs its first hundred thousand statements; the rest would take the memory.
    EXPECT_EQ(PlayRaw(Repeat("n=n+1&", 100005) + "pln never\r\npln #n$\r\nend\r\n"), "100000\n");
    // The blocks kept for the lines run stay within their bytes, and are made afresh past them.
    std::string sum = "b";
    for (int i = 0; i < 120; ++i) sum += "+b";
    std::string quest = "b=1\r\n";
    for (int i = 0; i < 15000; ++i) quest += "a" + std::to_string(i % 7) + "=" + sum + "\r\n";
    EXPECT_EQ(PlayRaw(quest + ":again\r\nk=k+1\r\nif k<2 then goto again\r\npln #a3$\r\nend\r\n"),
              "121\n");
    EXPECT_LE(engine.CachedLineBytes(), std::size_t{128} << 20);
    EXPECT_GT(engine.CachedLineBytes(), 0u);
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

// A save the player wrote itself comes back whole, however many statements it holds.
TEST_F(Hostile, ALargeSaveRestoresExactly) {
    game_.port.save_as = dir_ / "big";
    Play(
        ":start\n"
        "instr t=Длинный текст, с запятыми: и знаками!\n"
        ":d\nt=t+t\nk=k+1\nif k<12 then goto d\n"
        ":l\ni=i+1\nv#i$=i\nif i<200000 then goto l\n"
        ":m\nj=j+1\ninv+ 1,вещь#j$\nif j<10000 then goto m\n"
        "pln Конец #i$ #j$\nbtn start, Снова\nbtn m, Дальше\nsave\nend");
    ASSERT_TRUE(fs::exists(dir_ / "big.qsv"));
    auto state = [](const TestGame& g) {
        std::vector<std::string> out;
        for (const std::string& var : g.engine.values().vars().VarNames())
            out.push_back(var + "=" + g.engine.values().TextOf(g.engine.values().GetVar(var)));
        for (const InvItem& item : g.engine.values().InvItems())
            out.push_back(std::to_string(item.count) + "," + item.name);
        out.push_back(g.Text());
        for (const std::string& b : g.Buttons()) out.push_back(b);
        return out;
    };
    const std::vector<std::string> saved = state(game_);
    ASSERT_GT(saved.size(), 210'000u);
    EXPECT_EQ(saved.back(), "2. Дальше");
    // Another game of a quest with the same labels takes it up.
    TestGame restored;
    restored.Open(Write("labels.qst", ":start\npln other\nend\n:m\nend"));
    ASSERT_TRUE(restored.engine.RestoreGame(dir_ / "big.qsv"));
    restored.Finish();
    const std::vector<std::string> now = state(restored);
    ASSERT_EQ(now.size(), saved.size());
    const auto differ = std::mismatch(now.begin(), now.end(), saved.begin());
    EXPECT_TRUE(differ.first == now.end())
        << Utf8(differ.first->substr(0, 200)) << " | " << Utf8(differ.second->substr(0, 200));
}

}  // namespace
}  // namespace tavrin::testing
