// tavrin-cli check: the checker reads a quest into the same lines as the player's loader.
#include "player/tools/check.h"

#include "player/cli/check_command.h"
#include "player/script/script.h"
#include "tests/player/cli/cli_fixture.h"

namespace tavrin::testing {
namespace {

using CheckCommand = CliTest;

// Mixes comments, joined lines and includes in one quest, then compares two readers:
// BuildQuestScript takes the text from memory and CheckQuest takes it from disk. Write() encodes
// with QuestBytes too, so both start from the same bytes.
TEST_F(CheckCommand, ReadsTheSameLinesAsTheLoader) {
    const std::string quest =
        "pln lost above a stray marker\n"
        "*/\n"
        ":start ; label\n"
        "pln a /* inline */ b /* two */ c\n"
        "  \tpln indented\n"
        "pln x ; comment\n"
        "_ cut away\n"
        "pln y\n"
        "_ joined\n"
        "__ twice\n"
        "include extra.qst\n"
        " include extra.qst\n"
        "/* open\n"
        "include extra.qst\n"
        "close */ pln after\n"
        "include missing.qst\n"
        ":end\n";
    // The extra file includes itself, so the comparison also covers how both readers deal with a
    // circular include.
    Write("extra.qst", ":inner\ninclude extra.qst\npln inside\n_ more\n");
    const fs::path path = Write("quest.qst", quest);

    QuestScript script;
    LabelTable labels;
    BuildQuestScript(QuestBuffer(QuestBytes(quest)), dir_, IncludeSource{}, script, labels);
    const tools::CheckReport report = tools::CheckQuest(path);
    // Only the lines are compared; the label table is filled because the builder asks for one.
    EXPECT_EQ(report.lines, script.lines);
}

TEST_F(CheckCommand, ReportsCompilerStyleAndExits) {
    Write("quest.qst", ":start\ngoto away\nend\n");
    const CliResult r = RunRaw({"check", "quest.qst"}, "");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out,
              "quest.qst:2: warning: goto names the label \"away\", which does not exist: the jump "
              "does nothing\n");
    Write("clean.qst", ":start\nend\n");
    EXPECT_EQ(RunRaw({"check", "clean.qst"}, "").code, 0);
}

TEST_F(CheckCommand, CommandLineFormsAndExitCodes) {
    const fs::path quest = Write("q.qst", ":start\ngoto away\nend\n:lonely\nend\n");
    std::ostringstream out, err;
    // RunCheck is called within the test process, which has not moved into the test folder, so it
    // gets the full path and the expected report repeats it.
    EXPECT_EQ(cli::RunCheck({"check", quest.string()}, out, err), 1);
    EXPECT_EQ(out.str(),
              quest.string() +
                  ":2: warning: goto names the label \"away\", which does not exist: the jump "
                  "does nothing\n" +
                  quest.string() +
                  ":4: note: label \":lonely\" is not named by any goto, proc or button (a #...$ "
                  "reference may still reach it)\n");

    std::ostringstream json, err2;
    EXPECT_EQ(cli::RunCheck({"check", "--json", quest.string()}, json, err2), 1);
    EXPECT_NE(json.str().find("{\"file\":\"" + quest.string() + "\",\"line\":2,\"kind\":\"warning\""),
              std::string::npos)
        << json.str();
    // The totals agree with the text form: one warning for the goto, one note for the unused
    // label.
    EXPECT_NE(json.str().find("\"warnings\":1,\"notes\":1}"), std::string::npos) << json.str();

    // Notes alone leave the exit code 0.
    const fs::path noted = Write("n.qst", ":start\nend\n:lonely\nend\n");
    std::ostringstream o3, e3;
    EXPECT_EQ(cli::RunCheck({"check", noted.string()}, o3, e3), 0);

    // Exit code 2 means the check could not be done, unlike 1 for warnings. The three cases are an
    // absent file, a .qs3 file with unusable content and a command without a file.
    std::ostringstream o4, e4;
    EXPECT_EQ(cli::RunCheck({"check", (dir_ / "missing.qst").string()}, o4, e4), 2);
    EXPECT_NE(e4.str().find("cannot read"), std::string::npos);
    std::ofstream(dir_ / "broken.qs3", std::ios::binary) << "not a compressed quest";
    std::ostringstream o5, e5;
    EXPECT_EQ(cli::RunCheck({"check", (dir_ / "broken.qs3").string()}, o5, e5), 2);
    EXPECT_FALSE(e5.str().empty());
    std::ostringstream o6, e6;
    EXPECT_EQ(cli::RunCheck({"check"}, o6, e6), 2);
}

}  // namespace
}  // namespace tavrin::testing
