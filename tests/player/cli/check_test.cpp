// tavrin-cli check: the checker reads a quest into the same lines as the player's loader.
#include "player/formats/check.h"

#include "player/engine/script.h"
#include "tests/player/cli/cli_fixture.h"

namespace tavrin::testing {
namespace {

using CheckCommand = CliTest;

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
    Write("extra.qst", ":inner\ninclude extra.qst\npln inside\n_ more\n");
    const fs::path path = Write("quest.qst", quest);

    QuestScript script;
    LabelTable labels;
    BuildScript(SpliceIncludes("\r\n" + QuestBytes(quest) + "\r\n", dir_, IncludeSource{}), script,
                labels);
    const formats::CheckReport report = formats::CheckQuest(path);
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

}  // namespace
}  // namespace tavrin::testing
