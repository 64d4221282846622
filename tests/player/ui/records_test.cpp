// The record a window game leaves: replayed in the terminal player, the walkthrough gives
// the stops of the JSON transcript the window wrote.
#include <QProcess>
#include <cstdlib>

#include "player/prefs/settings.h"
#include "player/records/game_record.h"
#include "player/ui/choice_panel.h"
#include "tests/player/ui/window_fixture.h"

namespace tavrin::ui::testing {
namespace {

// Games played here leave their records in a folder the test names, so the files can be read back
// once the window is gone.
class RecordsTest : public WindowTest {
  protected:
    // The scripted dialogs go in before Start, so that no question of a quest meets other ones.
    // The window owns them; `dialogs` is only a borrowed pointer and is good no longer than this
    // window.
    void StartRecording(const fs::path& folder) {
        WindowOptions o;
        o.places.settings_file = dir_ / "config" / "tavrin.ini";
        o.places.quests_folder = dir_ / "Quests";
        o.places.records_folder = folder;
        o.splash = false;
        window = std::make_unique<MainWindow>(o);
        auto d = std::make_unique<ScriptedDialogs>();
        dialogs = d.get();
        window->SetDialogs(std::move(d));
        Start();
    }
    // The text replaces the whole input line, so a caller gives the leading ">" too; the walk
    // keeps the answer without it, ">Аня" as "input Аня". An answer for a message box that follows
    // must be queued before the call, since Finish runs the game on into it.
    void Type(const char* line) {
        window->inputLine()->setText(QString::fromUtf8(line));
        QTest::keyClick(window->inputLine(), Qt::Key_Return);
        Finish();
    }
};

// Typing a name leads straight into the Yes/No box, whose result the next line prints. In both
// places with buttons 1 rolls and 2 ends the quest. The wide range of the roll makes it all but
// impossible for two different seeds to show the same numbers.
constexpr std::string_view kDiceQuest =
    ":start\n"
    "pln Как вас зовут?\n"
    "input имя\n"
    "MsgBox \"Бросим кости?\", \"Вопрос\", 4, ответ\n"
    "pln Привет, #имя$! Ответ #ответ$.\n"
    "btn кость, Бросить кость\n"
    "btn конец, Закончить\n"
    "end\n"
    ":кость\n"
    "pln Выпало #rnd1000000$.\n"
    "btn кость, Бросить ещё\n"
    "btn конец, Закончить\n"
    "end\n"
    ":конец\n"
    "pln Конец.\n"
    "end\n";

struct Replay {
    int code;
    QString out;
};

// Plays the walk against the expected transcript; the tests take exit code 0 as the same stops and
// 1 as a difference. Error output is merged into `out`, so a failed expectation can print the
// reason.
Replay ReplayInTerminal(const fs::path& walk, const fs::path& expect, const fs::path& quest) {
    QProcess cli;
    cli.setProcessChannelMode(QProcess::MergedChannels);
    cli.start(QString::fromUtf8(TAVRIN_CLI),
              {"play", "--walk", QString::fromStdString(walk.string()), "--expect",
               QString::fromStdString(expect.string()), QString::fromStdString(quest.string())});
    cli.waitForFinished(60000);
    return {cli.exitCode(), QString::fromUtf8(cli.readAll())};
}

TEST_F(RecordsTest, AWindowGameReplaysInTheTerminalToTheStopsTheWindowRecorded) {
    // The data folder of the desktop, as the program finds it.
    const fs::path data = dir_ / "data";
    // The variable belongs to the whole process, so it is set just for FindPlaces and removed
    // before the window and the terminal player run.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const Places places = FindPlaces({});
    unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(places.records_folder, data / "tavrin" / "transcripts");

    StartRecording(places.records_folder);
    const fs::path quest = WriteQuest("кости.qst", kDiceQuest);
    ASSERT_TRUE(window->OpenQuest(Q(quest)));

    dialogs->answers = {6};  // "Да"
    window->inputLine()->setText(QString::fromUtf8(">Аня"));
    QTest::keyClick(window->inputLine(), Qt::Key_Return);
    Finish();
    ASSERT_NE(Text().find("Привет, Аня! Ответ 6."), std::string::npos) << Text();
    // The first press leaves the start, the other two roll again from the roll's own place: three
    // lines "1" in the walk.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window->buttonList(), Qt::Key_1);
        Finish();
    }
    // A roll taken back and thrown again: the replay takes the same step back.
    auto* undo = window->findChild<QAction*>("mFileUndo");
    ASSERT_NE(undo, nullptr);
    undo->trigger();
    Finish();
    QTest::keyClick(window->buttonList(), Qt::Key_1);
    Finish();
    QTest::keyClick(window->buttonList(), Qt::Key_2);
    Finish();
    // A key nothing waits for is no action of the game.
    QTest::keyClick(window->buttonList(), Qt::Key_F5);
    // Copied while the window lives, because the recorder is reached through it; the files are
    // read after the window is destroyed.
    const fs::path base = window->recorder()->base();
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.parent_path(), places.records_folder);
    EXPECT_EQ(base.filename().string().rfind("кости ", 0), 0u) << base;
    window->close();
    window.reset();

    // `concat` changes the path it is called on, so each name is built from a fresh copy of
    // `base`.
    const auto file = [&](const char* ext) { return fs::path(base).concat(ext); };
    const std::string walk = ReadBytes(file(".walk"));
    // The quest as a comment, then the seed and the options.
    EXPECT_EQ(walk.rfind("# " + quest.string() + "\nseed ", 0), 0u) << walk;
    EXPECT_NE(walk.find("option Zvuk=on\n"), std::string::npos) << walk;
    EXPECT_NE(walk.find("input Аня\nmsgbox 6\n1\n1\n1\nundo\n1\n2\n"), std::string::npos) << walk;
    const std::string text = ReadBytes(file(".txt"));
    for (const char* shown : {"Как вас зовут?", "> Аня", "[Вопрос] Бросим кости?", "> [Да]",
                              "> 1. Бросить кость", "> 1. Бросить ещё", "> 2. Закончить", "Конец."})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;

    const Replay replay = ReplayInTerminal(file(".walk"), file(".json"), quest);
    EXPECT_EQ(replay.code, 0) << replay.out.toStdString();

    // The seed is what makes the dice fall alike: without it the replay differs.
    const fs::path unseeded = dir_ / "unseeded.walk";
    // The line goes together with its newline: in "# q\nseed 7\n" the seed starts at 4 and the
    // newline is at 10, so 10 + 1 - 4 = 7 characters are erased.
    std::string without_seed = walk;
    const std::size_t seed = walk.find("seed ");
    without_seed.erase(seed, walk.find('\n', seed) + 1 - seed);
    std::ofstream(unseeded, std::ios::binary) << without_seed;
    EXPECT_EQ(ReplayInTerminal(unseeded, file(".json"), quest).code, 1);
}

TEST_F(RecordsTest, AResumedGameGoesOnInTheRecordItLeft) {
    const fs::path folder = dir_ / "records";
    StartRecording(folder);
    const fs::path quest = WriteQuest("кости.qst", kDiceQuest);
    ASSERT_TRUE(window->OpenQuest(Q(quest)));
    dialogs->answers = {6};
    Type(">Аня");
    const fs::path left = window->recorder()->base();
    // The quest opens again and its game is continued where it was left.
    ASSERT_TRUE(window->OpenQuest(Q(quest)));
    // Opening the quest again begins another record; only GameResumed turns the recorder back to
    // the one left.
    EXPECT_NE(window->recorder()->base(), left);
    window->recorder()->GameResumed(quest);
    EXPECT_EQ(window->recorder()->base(), left);
    dialogs->answers = {7};
    Type(">Боря");
    window->close();
    window.reset();
    // One name in the list means the record begun by the second opening has left nothing behind.
    EXPECT_EQ(records::RecordsOf(folder, quest), std::vector<std::string>{left.filename().string()});
    const std::string walk = ReadBytes(fs::path(left).concat(".walk"));
    // Both answers stand in one walk with nothing between them, while the text transcript marks
    // the place where the game was continued.
    EXPECT_EQ(walk.substr(walk.find("input ")), "input Аня\nmsgbox 6\ninput Боря\nmsgbox 7\n");
    const std::string text = ReadBytes(fs::path(left).concat(".txt"));
    EXPECT_NE(text.find("[игра продолжена]\n> Боря\n"), std::string::npos) << text;
}

// Files that differ only in extension are one record. The quest has six here: four days, and two
// more on the 13th numbered (2) and (10). Keeping three leaves those of the 13th and removes the
// 10th to the 12th with all their extensions.
TEST(Records, OnlyTheNewestOfAQuestAreKept) {
    const fs::path folder = fs::temp_directory_path() / ("tavrin-records-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto touch = [&](const std::string& name) { std::ofstream(folder / name) << "x"; };
    for (int day = 10; day < 14; ++day) {
        for (const char* ext : {".txt", ".walk", ".json"})
            touch("кости 2026-12-" + std::to_string(day) + " 08-00-00" + ext);
    }
    touch("кости 2026-12-13 08-00-00 (2).walk");
    touch("кости 2026-12-13 08-00-00 (10).walk");
    touch("другой 2026-12-01 08-00-00.walk");  // another quest's
    touch("кости заметки.txt");                  // no record
    // No quest file exists at this path; its name alone picks the records. The other quest's
    // record is older than all of these and stays, as the limit counts one quest's records.
    records::PruneRecords(folder, "/quests/кости.qst", 3);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename().string());
    // A directory is listed in no set order. Sorted by bytes, a space comes before a dot, so
    // "(10)" and "(2)" precede the plain name's files.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{
                        "другой 2026-12-01 08-00-00.walk", "кости 2026-12-13 08-00-00 (10).walk",
                        "кости 2026-12-13 08-00-00 (2).walk", "кости 2026-12-13 08-00-00.json",
                        "кости 2026-12-13 08-00-00.txt", "кости 2026-12-13 08-00-00.walk",
                        "кости заметки.txt"}));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace tavrin::ui::testing
