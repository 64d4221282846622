// Walkthroughs as tests: recording a play-through, and comparing transcripts with --expect.
#include <algorithm>

#include "tests/player/cli/cli_fixture.h"

namespace tavrin::testing {
namespace {

using AuthorTools = CliTest;

constexpr std::string_view kQuest =
    ":start\n"
    "pln Как вас зовут?\n"
    "input имя\n"
    "pln Привет, #имя$!\n"
    "anykey\n"
    "MsgBox Дальше?, Вопрос, 4, ответ\n"
    "pln ответ #ответ$\n"
    "btn дальше, Дальше\n"
    "end\n"
    ":дальше\n"
    "input_box город\n"
    "pln Город: #город$\n"
    "inv+ фонарь\n"
    "end\n"
    ":use_фонарь\n"
    "pln Фонарь светит.\n"
    "end\n";

TEST_F(AuthorTools, RecordedSessionReplaysAsAWalkthrough) {
    Write("quest.qst", kQuest);
    // Typed at the prompts: a name for the input line, Enter for the key wait, 7 ("Нет") in
    // the message box, a button, a city in the input dialog, an inventory action.
    const CliResult played =
        RunRaw({"play", "--record", "walk.txt", "quest.qst"}, "Аня\n\n7\n1\nМосква\nuse фонарь\n");
    EXPECT_EQ(played.code, 0) << played.err;
    EXPECT_NE(played.out.find("Фонарь светит."), std::string::npos) << played.out;
    // The seed and the game's options come first, so that the walk replays the game exactly;
    // each dialog's answer stands before the action that led to the dialog.
    const std::string walk = ReadAll(dir_ / "walk.txt");
    ASSERT_EQ(walk.rfind("seed ", 0), 0u) << walk;
    const std::string header_end = "option clocwindow=off\n";
    ASSERT_NE(walk.find(header_end), std::string::npos) << walk;
    EXPECT_EQ(walk.substr(walk.find('\n') + 1),
              "option svet3=off\n"
              "option Music=on\n"
              "option Zvuk=on\n"
              "option pic=on\n"
              "option mark=off\n"
              "option clocwindow=off\n"
              "input Аня\n"
              "msgbox 7\n"
              "key 13\n"
              "answer Москва\n"
              "1\n"
              "use фонарь\n");

    const CliResult replay = RunRaw({"play", "--walk", "walk.txt", "--json", "--vars", "quest.qst"}, "");
    EXPECT_EQ(replay.code, 0) << replay.err;
    std::istringstream lines(replay.out);
    std::string line, last;
    while (std::getline(lines, line)) last = line;
    const Json stop = JsonReader::Parse(last);
    EXPECT_NE(stop["screen"].str().find("Фонарь светит."), std::string::npos) << last;
    EXPECT_EQ(stop["vars"]["имя"].str(), "Аня");
    EXPECT_EQ(stop["vars"]["ответ"].number(), 7);
    EXPECT_EQ(stop["vars"]["город"].str(), "Москва");

    // Recording appends: a second session adds its actions after the first.
    RunRaw({"play", "--record", "walk.txt", "quest.qst"}, "Боря\n");
    const std::string both = ReadAll(dir_ / "walk.txt");
    const std::string first_end = "use фонарь\n";
    const std::string added = both.substr(both.find(first_end) + first_end.size());
    EXPECT_EQ(added.rfind("seed ", 0), 0u) << added;
    EXPECT_EQ(added.substr(added.find(header_end) + header_end.size()), "input Боря\n");
}

TEST_F(AuthorTools, SeedAndOptionLinesSetTheGameWhereTheyStand) {
    Write("dice.qst", ":start\npln #rnd1000000$\nbtn a, Ещё\nend\n"
                      ":a\npln #rnd1000000$ визиты #a$\nbtn a, Ещё\nend\n");
    const auto screens = [&](const std::string& walk, std::vector<std::string> options = {}) {
        std::vector<std::string> found;
        for (const Json& stop : Walk("dice.qst", walk, std::move(options)).Stops())
            found.push_back(stop["screen"].str());
        return found;
    };
    // Leading lines set the game up before it starts, as the options of the command do;
    // a seed further down starts the numbers afresh from there.
    const std::vector<std::string> seeded = screens("seed 7\noption mark=on\n1\nseed 7\n1\n");
    ASSERT_EQ(seeded.size(), 3u);
    const std::string first = seeded[0].substr(0, seeded[0].find('\n'));
    EXPECT_EQ(seeded[2], first + " визиты 2\n");
    EXPECT_NE(seeded[1].find(" визиты 1\n"), std::string::npos) << seeded[1];
    EXPECT_EQ(screens("1\n", {"--seed", "7"})[0], seeded[0]);
    EXPECT_NE(screens("seed 8\n1\n")[0], seeded[0]);
    EXPECT_NE(screens("seed 7\noption mark=off\n1\n")[1].find(" визиты 0\n"), std::string::npos);
}

TEST_F(AuthorTools, TranscriptReadsAsTheGameWasPlayed) {
    Write("quest.qst", kQuest);
    // The answer given ahead shows where the dialog took it; the stop after it, which
    // changed nothing, is not repeated.
    const CliResult r = RunRaw({"play", "--walk", "-", "--transcript", "game.txt", "quest.qst"},
                               "input Аня\nkey 13\nmsgbox 7\nanswer Москва\n1\nuse фонарь\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadAll(dir_ / "game.txt"),
              "Как вас зовут?\n"
              "\n"
              "> Аня\n"
              "Привет, Аня!\n"
              "\n"
              "> [Enter]\n"
              "\n"
              "[0] 0\n"
              "\n"
              "> [Нет]\n"
              "ответ 7\n"
              "\n"
              "  1. Дальше\n"
              "> 1. Дальше\n"
              "> Москва\n"
              "────────────────────────────────\n"
              "Город: Москва\n"
              "\n"
              "Инвентарь: фонарь\n"
              "> [фонарь]\n"
              "Фонарь светит.\n"
              "\n"
              "Инвентарь: фонарь\n");
}

TEST_F(AuthorTools, ExpectWritesThenPassesThenShowsTheFirstDifference) {
    const fs::path quest = Write("quest.qst", ":start\npln Берег.\nbtn дом, В дом\nend\n"
                                              ":дом\npln Дом.\nbtn start, Назад\nend\n");
    const std::string walk = "1\n1\n";
    CliResult r = RunRaw({"play", "--walk", "-", "--expect", "t.json", "quest.qst"}, walk);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("wrote the transcript t.json"), std::string::npos) << r.err;
    const std::string stored = ReadAll(dir_ / "t.json");
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 3) << stored;

    r = RunRaw({"play", "--walk", "-", "--expect", "t.json", "quest.qst"}, walk);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "");

    Write("quest.qst", ":start\npln Берег.\nbtn дом, В дом\nend\n"
                       ":дом\npln Сарай.\nbtn start, Назад\nend\n");
    r = RunRaw({"play", "--walk", "-", "--expect", "t.json", "quest.qst"}, walk);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("stop 2 (after action 1)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Дом."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Сарай."), std::string::npos) << r.out;
    EXPECT_EQ(ReadAll(dir_ / "t.json"), stored);  // a failing comparison keeps what is stored

    EXPECT_EQ(RunRaw({"play", "--expect", "t.json", "quest.qst"}, "").code, 2);
}

}  // namespace
}  // namespace tavrin::testing

namespace tavrin::testing {
namespace {

// The demo and the bundled quests keep their walkthroughs as tests: each walk must give the
// transcript stored beside it (regenerate one by deleting it and running the walk again).
TEST_F(AuthorTools, BundledWalkthroughsGiveTheirStoredTranscripts) {
    const std::string walks = TAVRIN_SOURCE_DIR "/tests/player/cli/walks/";
    const std::string samples = TAVRIN_SOURCE_DIR "/samples/";
    const struct {
        const char* walk;
        std::string quest;
    } cases[] = {
        {"demo", samples + "demo.qst"},
        {"pismo", samples + "quests/html/pismo.qst"},
        {"sad", samples + "quests/pictures/sad.qst"},
        {"kladovka", samples + "quests/inventory/kladovka.qst"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.walk);
        const std::string transcript = walks + c.walk + ".json";
        ASSERT_TRUE(fs::exists(transcript));  // a missing one would be written, not compared
        const CliResult r = RunRaw({"play", "--walk", walks + c.walk + ".walk", "--expect",
                                    transcript, c.quest},
                                   "");
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace tavrin::testing
