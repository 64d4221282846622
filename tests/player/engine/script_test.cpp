/*
 * Checks how quest text becomes numbered script lines and a label table, and how the engine loads
 * such text from files. The BuildScript tests call the builder directly on strings in memory. The
 * Loading tests write files to the fixture's private folder, open them through the engine and
 * judge the result mostly by what the screen shows. Both rely on a line keeping its number when
 * comments or joins empty it, since label positions are indexes into those lines.
 */
#include "quest_fixture.h"

namespace tavrin::testing {
namespace {

std::vector<std::string> Lines(std::string_view utf8, LabelTable* labels_out = nullptr) {
    QuestScript script;
    LabelTable labels;
    // The breaks around the text give the empty first and last entries in the expected lists.
    // QuestBytes also supplies the "\r\n" breaks, because BuildScript doesn't split at a lone
    // "\n".
    BuildScript("\r\n" + QuestBytes(utf8) + "\r\n", script, labels);
    if (labels_out) *labels_out = labels;
    std::vector<std::string> out;
    for (const auto& l : script.lines) out.push_back(Utf8(l));
    return out;
}

TEST(BuildScript, StripsCommentsJoinsContinuationsAndIndexesLabels) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"pln a; b", {"", "pln a", ""}},
        {"pln x /* y */ z", {"", "pln x  z", ""}},
        {"pln a /* b */ c /* d */ e", {"", "pln a  c  e", ""}},
        {"pln a\n_more", {"", "pln amore", "", ""}},
        {"pln a ; note\n_ b", {"", "pln a ", "", ""}},
        {"  \t  pln x", {"", "pln x", ""}},
        {"a\n/* open\nb\nclose */ c", {"", "a", "", "", "c", ""}},
        {"pln /* never closed", {"", "pln /* never closed", ""}},
        {"a\npln a/*/b", {"", "a", "pln ab", ""}},  // "/*/": the markers share the "*"
        {"x\ny\n*/ tail", {"", "", "", "tail", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.text;
    // Leading blanks shift each case across the text's blocks of 64 bytes, a long line
    // above it moves by a few bytes over itself: the lines stay the same.
    for (std::size_t pad = 0; pad < 140; ++pad) {
        // Leading blanks are dropped from a line, so the expected lists hold for each pad. Pads 0
        // to 139 span more than two blocks, which puts each marker at every offset within a block.
        const std::string blanks(pad, ' ');
        const std::string line = "pln " + std::string(pad, 'x');
        for (const auto& c : cases) ASSERT_EQ(Lines(blanks + c.text), c.lines) << pad << c.text;
        ASSERT_EQ(Lines(line + "\npln a /* b */ c\n_d ; e\nf"),
                  (std::vector<std::string>{"", line, "pln a  cd ", "", "f", ""}))
            << pad;
    }

    LabelTable labels;
    Lines(":a\npln 1\n:start  \n: start\n:A\npln", &labels);
    EXPECT_EQ(labels.Find(":a"), 5);  // the last of duplicates wins
    EXPECT_EQ(labels.Find(":START"), 3);
    EXPECT_EQ(labels.Find(": start"), 4);
    EXPECT_EQ(labels.list, (std::vector<std::string>{":A", ": start", ":start", ":a"}));
}

// Joins move text left inside the one buffer; a quest's frame may be added without a copy.
TEST(BuildScript, JoinsInPlaceWithTheFrameGivenOrAdded) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"_pln a\r\n_b", {"pln ab", "", "", ""}},  // joined to the frame's empty first line
        {"pln a\r\n_b /* c\r\n_d */ e\r\n_f", {"", "pln ab ", "", "ef", "", ""}},
        {"x /* 1\r\n_2 */ y", {"", "x ", "y", ""}},
        {"\npln\r", {"", "\npln\r", ""}},  // a lone line feed or return ends no line
        {":a\r\n_b ;c\r\n  _ d", {"", ":ab ", "", "", ""}},
    };
    for (const auto& c : cases) {
        QuestScript given, added;
        LabelTable given_labels, added_labels;
        BuildScript("\r\n" + std::string(c.text) + "\r\n", given, given_labels);
        BuildScript(c.text, added, added_labels, true);
        EXPECT_EQ(given.lines, c.lines) << c.text;
        EXPECT_EQ(added.lines, c.lines) << c.text;
        EXPECT_EQ(added_labels.list, given_labels.list) << c.text;
    }
    QuestScript script;
    LabelTable labels;
    BuildScript(":a\r\n_b ;c", script, labels, true);
    EXPECT_EQ(labels.Find(":AB"), 1);
}

class Loading : public QuestTest {};

TEST_F(Loading, RunsFromTheTopAndKeepsLineZeroEmpty) {
    EXPECT_EQ(Play(":start\npln Hello\nend"), "Hello\n");
    ASSERT_GE(engine_.script().lines.size(), 2u);
    EXPECT_EQ(engine_.script().lines[0], "");
    EXPECT_EQ(engine_.script().lines[1], ":start");
    EXPECT_EQ(Var("quest_path"), dir_.string() + "/");
}

TEST_F(Loading, SplicesIncludes) {
    // The lower-case include must find this file despite its capitals. Play writes the main text
    // as quest.qst, so the include in deeper.qst leads back to the quest itself.
    Write("Extra.QST", "pln extra\ninclude deeper.qst");
    Write("deeper.qst", "pln deeper\ninclude quest.qst");  // a cycle: spliced once only
    Write("sub/other.qst", "pln other");
    WriteRaw("coded.qs1", "pln raw\r\n");
    EXPECT_EQ(Play("include extra.qst\n  include extra.qst\nINCLUDE \"sub\\other.qst\"\ninclude "
                   "coded.qs1\n"
                   "include missing.qst\npln main\nend"),
              "extra\ndeeper\nother\nraw\nmain\n");
}

TEST_F(Loading, ConvertsUtf8AndDosQuests) {
    std::string utf8 = "\xEF\xBB\xBFpln Привет, мир\r\nend\r\n";
    // WriteRaw keeps the bytes as they are, whereas Write would convert them first. OpenQuest gets
    // only a path, so nothing tells it the encoding.
    engine_.OpenQuest(WriteRaw("utf.qst", utf8));
    EXPECT_EQ(Screen(), "Привет, мир\n");
    // "pln ооо" in code page 866.
    engine_.OpenQuest(WriteRaw("dos.qst", "pln \xae\xae\xae\r\nend\r\n"));
    EXPECT_EQ(Screen(), "ооо\n");
}

TEST_F(Loading, UnreadableQuestKeepsThePlayerUsable) {
    Play("pln first\nbtn x, X\nend\n:x\npln x\nend");
    // A failed open returns false and reports the path, but leaves the old screen, buttons and
    // script in place, so button 1 still reaches ":x".
    EXPECT_FALSE(engine_.OpenQuest(dir_ / "absent.qst"));
    ASSERT_EQ(game_.port.errors.size(), 1u);
    EXPECT_NE(game_.port.errors[0].find("absent.qst"), std::string::npos);
    EXPECT_FALSE(engine_.OpenQuest(dir_));  // a folder
    EXPECT_EQ(Screen(), "first\n");
    engine_.ChooseButton(1);
    EXPECT_EQ(Screen(), "x\n");
}

TEST_F(Loading, NewGameRereadsTheFile) {
    const fs::path q = Write("q.qst", "pln one\nend");
    engine_.OpenQuest(q);
    Write("q.qst", "pln two\nend");
    // Opening the loaded script's own path reads the disk again, so the edited text is played.
    engine_.OpenQuest(engine_.script().path);
    EXPECT_EQ(Screen(), "two\n");
}

}  // namespace
}  // namespace tavrin::testing
