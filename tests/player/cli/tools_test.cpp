/*
 * Runs the quest file tools in-process through RunQuestTool and checks the exit code, the two
 * output streams and the files left on disk. A test writes a source quest into the fixture's
 * temporary folder, runs a command on its full path and compares the result byte for byte or by a
 * telling part. Run empties both streams first, so the checks after it see the last command alone.
 */
#include "player/cli/tools.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "player/formats/quest_file.h"
#include "player/values/files.h"

namespace tavrin::cli {
namespace {

namespace fs = std::filesystem;
using namespace formats;

class QuestTool : public ::testing::Test {
  protected:
    // With an empty dir, PathOf would give bare relative names and the tests would write into the
    // working directory. A fatal failure here makes GoogleTest skip the test body.
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    std::string PathOf(const std::string& name) const { return (dir / name).string(); }

    std::string Write(const std::string& name, const std::string& bytes) const {
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before the path is returned.
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return PathOf(name);
    }

    std::string Read(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RunQuestTool(args, out, err);
    }

    // A failure is exactly one line on standard error and nothing on standard output.
    void ExpectFailureLine(const std::string& part) {
        const std::string e = err.str();
        EXPECT_EQ(out.str(), "");
        // Without this stop, the next check would pass on empty output: find gives npos, and
        // size() - 1 wraps round to the same value.
        ASSERT_FALSE(e.empty());
        EXPECT_EQ(e.find('\n'), e.size() - 1) << e;
        EXPECT_NE(e.find(part), std::string::npos) << e;
    }

    // Must stay above dir, which is initialised from it.
    TempFolder temp{"tavrin-tools"};
    const fs::path dir = temp.path();
    std::ostringstream out;
    std::ostringstream err;
};

std::string EveryByteQuest() {
    std::string quest = ":start\r\npln \xcf\xf0\xe8\xe2\xe5\xf2!\r\nend\r\n";
    for (int round = 0; round < 3; ++round) {
        for (int v = 0; v < 256; ++v) quest += static_cast<char>(v);
    }
    return quest;
}

TEST_F(QuestTool, CompressEncipherAndDecodeRoundTripEveryByte) {
    const std::string quest = EveryByteQuest();
    const std::string source = Write("quest.qst", quest);

    ASSERT_EQ(Run({"compress", source}), 0) << err.str();
    EXPECT_EQ(Read("quest.qs3"), CompressedQuestFile(quest));
    EXPECT_NE(out.str().find(PathOf("quest.qs3")), std::string::npos);
    ASSERT_EQ(Run({"decode", PathOf("quest.qs3")}), 0) << err.str();
    EXPECT_EQ(out.str(), quest);

    ASSERT_EQ(Run({"encipher", source}), 0) << err.str();
    EXPECT_EQ(Read("quest.qs1"), EncipheredQuestFile(quest));
    ASSERT_EQ(Run({"decode", PathOf("quest.qs1")}), 0) << err.str();
    EXPECT_EQ(out.str(), quest + "\r\n");

    // Enciphering a ".qs1" writes its deciphered text back over it.
    ASSERT_EQ(Run({"encipher", PathOf("quest.qs1")}), 0);
    // The second pass adds a line break of its own: decoding gave the quest plus one CRLF, and
    // this file holds two.
    EXPECT_EQ(Read("quest.qs1"), quest + "\r\n\r\n");
}

TEST_F(QuestTool, EmptyQuestCompressesToAStoredBlock) {
    ASSERT_EQ(Run({"compress", Write("empty.qst", "")}), 0);
    // An empty quest still yields a line break: CRLF follows the four bytes HE0 and CR, and
    // decoding prints just those two.
    EXPECT_EQ(Read("empty.qs3"), "HE0\r\r\n");
    ASSERT_EQ(Run({"decode", PathOf("empty.qs3")}), 0);
    EXPECT_EQ(out.str(), "\r\n");
}

TEST_F(QuestTool, AnalysePrintsTheReportInUtf8) {
    const std::string path =
        Write("quest.qst", ":start\r\npln \xcf\xf0\xe8\xe2\xe5\xf2!\r\nend\r\n");
    ASSERT_EQ(Run({"analyse", path}), 0) << err.str();
    const std::string report = out.str();
    // The source is 8 + 13 + 5 = 26 bytes; the count of 28 equals that with one more CRLF.
    EXPECT_TRUE(report.starts_with("Квест: " + path + "\r\nКол-во символов:\t\t28\r\n")) << report;
    EXPECT_NE(report.find("Краткая информация о квесте: \r\n\r\n Привет!"), std::string::npos);
}

TEST_F(QuestTool, ADotInAFolderNameLeavesTheFilesBesideTheFolderAlone) {
    fs::create_directory(PathOf("my.dir"));
    // Cutting the path at its last dot would turn my.dir/story into my.qs3, so this is the file
    // such a mistake would overwrite.
    Write("my.qs3", "not mine");
    Write("my.dir/story", "pln x");
    ASSERT_EQ(Run({"compress", PathOf("my.dir/story")}), 0) << err.str();
    ASSERT_EQ(Run({"encipher", PathOf("my.dir/story")}), 0) << err.str();
    EXPECT_EQ(Read("my.qs3"), "not mine");
    EXPECT_EQ(DecodeQuestFile(Read("my.dir/story.qs3"), "story.qs3").text, "pln x");
    EXPECT_EQ(DecodeQuestFile(Read("my.dir/story.qs1"), "story.qs1").text, "pln x\r\n");
    // The write goes through a temporary file that does not stay behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("my.dir")), fs::directory_iterator{}), 3);
}

TEST_F(QuestTool, FailuresGiveOneLineAndExitCodeOne) {
    Write("bad.qs3", "HE3\r\x01\x02");
    // Large enough for the table decoder; a wrong checksum is found only after the last byte.
    std::string damaged = CompressedQuestFile(std::string(100000, 'a') + EveryByteQuest());
    damaged[4] ^= 1;
    Write("damaged.qs3", damaged);
    Write("empty.qst", "");
    // A folder standing where the output belongs makes the write fail whatever rights the test
    // runs with.
    fs::create_directory(PathOf("locked.qs3"));
    Write("locked.qst", "pln x");
    const struct {
        std::vector<std::string> args;
        const char* part;
    } cases[] = {
        {{"compress", PathOf("missing.qst")}, "missing.qst"},
        {{"decode", PathOf("missing.qs3")}, "missing.qs3"},
        {{"analyse", PathOf("missing.qst")}, "missing.qst"},
        {{"encipher", dir.string()}, "Возникла ошибка при открытии файла"},
        {{"decode", PathOf("bad.qs3")}, "block is truncated"},
        {{"decode", PathOf("damaged.qs3")}, "checksum did not match"},
        {{"compress", PathOf("locked.qst")}, "locked.qs3"},
        {{"analyse", PathOf("empty.qst")}, "Тут совсем пусто!"},
        {{"compress", ""}, "Возникла ошибка при открытии файла"},
        {{"unpack", PathOf("locked.qst")}, "usage"},
        {{"decode"}, "usage"},
        {{"decode", "a", "b"}, "usage"},
        {{}, "usage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        EXPECT_EQ(Run(c.args), 1);
        ExpectFailureLine(c.part);
    }
    // A failed write leaves no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 5);
}

}  // namespace
}  // namespace tavrin::cli
