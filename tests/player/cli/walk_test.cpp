// Walkthroughs played by the built program, checked through the JSON transcript.
#include <algorithm>
#include <map>

#include "tests/player/cli/cli_fixture.h"

namespace tavrin::testing {
namespace {

using Strings = std::vector<std::string>;

// Counts line ends, so a last line without one is not counted. The tests use it to count messages
// on standard error.
int LineCount(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

// Variables as name -> JSON text of the value, for comparing states.
std::map<std::string, std::string> VarMap(const Json& stop) {
    std::map<std::string, std::string> out;
    for (const auto& [name, value] : stop["vars"].object()) {
        // The # keeps the number 42 apart from the text "42". std::to_string writes six decimals,
        // so 7 becomes #7.000000 and differences smaller than that do not show.
        out[name] = value.is_number() ? "#" + std::to_string(value.number()) : value.str();
    }
    return out;
}

using Walks = CliTest;

// In a quest, a line that begins with a colon is a label, btn takes a target label and a caption,
// and #name$ puts in the value of a variable. No label matches nowhere, on purpose.
constexpr std::string_view kRooms =
    ":start\n"
    "pln Вы в начале.\n"
    "inv+ ключ\n"
    "btn north, На север\n"
    "btn nowhere, Тупик\n"
    "end\n"
    ":north\n"
    "pln Север. Визит #count_north$.\n"
    "btn north, Ещё раз\n"
    "btn start, Назад\n"
    "end\n";

TEST_F(Walks, OneStopLineAtTheOpeningAndOnePerAction) {
    Write("quest.qst", kRooms);
    // The comments, the indented one included, and the empty line are skipped, and the CR after
    // the first 1 does no harm.
    std::ofstream(dir_ / "walk.txt")
        << "# a comment\n\n1\r\n  # indented comment\n1\n9\nbogus\nmsgbox 2\n2\n";
    const CliResult r = RunRaw({"play", "--json", "--walk", "walk.txt", "quest.qst"}, "");
    EXPECT_EQ(r.code, 0);
    std::vector<Json> stops;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) stops.push_back(JsonReader::Parse(line));
    // The opening and six actions: 1, 1, 9, bogus, msgbox 2 and 2.
    ASSERT_EQ(stops.size(), 7u) << r.out;

    EXPECT_EQ(stops[0].keys(), (Strings{"screen", "buttons", "inventory", "waiting"}));
    EXPECT_EQ(stops[0]["screen"].str(), "Вы в начале.\n");
    // A button whose target label does not exist is still listed, marked with //phantom.
    EXPECT_EQ(stops[0]["buttons"].strings(), (Strings{"1. На север", "2. Тупик //phantom"}));
    EXPECT_EQ(stops[0]["inventory"].strings(), (Strings{"Инвентарь", "ключ"}));
    EXPECT_EQ(stops[0]["waiting"].str(), "choice");

    EXPECT_EQ(stops[1]["screen"].str(), "Север. Визит 1.\n");
    EXPECT_EQ(stops[1]["buttons"].strings(), (Strings{"1. Ещё раз", "2. Назад"}));
    EXPECT_EQ(stops[2]["screen"].str(), "Север. Визит 2.\n");
    // A row that does not exist, an unknown action and a queued answer start no run.
    for (int k : {3, 4, 5}) EXPECT_EQ(stops[k]["screen"].str(), "Север. Визит 2.\n") << k;
    EXPECT_EQ(stops[6]["screen"].str(), "Вы в начале.\n");
    // Coming back to start runs its inv+ again, so the key is now held twice.
    EXPECT_EQ(stops[6]["inventory"].strings(), (Strings{"Инвентарь", "2 ключ"}));
    EXPECT_EQ(LineCount(r.err), 2) << r.err;  // the missing row and the unknown action
    EXPECT_NE(r.err.find("bogus"), std::string::npos);
}

TEST_F(Walks, VarsKeepTheirTypesAndTextsAreEscaped) {
    constexpr std::string_view quest =
        ":start\n"
        "i = 7\n"
        "d = 1.5\n"
        "big = 1000000000000000\n"
        "instr s = он сказал \"да\" \\ всё\n"
        "pln #d$ и \"#s$\"\n"
        "end\n";
    // The separator may change only what the quest prints. In the JSON, d must read as 1.5 with
    // either one, while the screen shows "1.5" or "1,5".
    for (const char* sep : {".", ","}) {
        const CliResult r = Play(quest, "", {"--vars", "--decimal-separator", sep});
        ASSERT_EQ(r.lines.size(), 1u) << r.out;
        const Json& stop = r.lines[0];
        EXPECT_EQ(stop.keys().back(), "vars");
        const Json& vars = stop["vars"];
        EXPECT_EQ(vars["i"].number(), 7);
        EXPECT_EQ(vars["d"].number(), 1.5);
        EXPECT_EQ(vars["big"].number(), 1e15);
        EXPECT_EQ(vars["s"].str(), "он сказал \"да\" \\ всё");
        EXPECT_EQ(vars["Location"].str(), "start");
        EXPECT_EQ(stop["screen"].str(),
                  std::string("1") + sep + "5 и \"он сказал \"да\" \\ всё\"\n");
        // In creation order: the player's own variables come first, the quest's after.
        const Strings names = vars.keys();
        EXPECT_LT(std::find(names.begin(), names.end(), "i"),
                  std::find(names.begin(), names.end(), "d"));
    }
}

TEST_F(Walks, InputAndKeyWaitsTakeTheirActions) {
    constexpr std::string_view quest =
        ":start\n"
        "pln Как вас зовут?\n"
        "input name\n"
        "pln Привет, #name$!\n"
        "anykey k\n"
        "pln Код #k$.\n"
        "end\n";
    // Two of the four actions do not fit the wait they meet: the first key comes during the input,
    // and the second input during the key wait. Each still gets a stop line, which makes five with
    // the opening.
    const CliResult r =
        Play(quest, "key 65\ninput  Петя Иванов \ninput лишнее\nkey 65\n", {"--vars"});
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.lines.size(), 5u) << r.out;
    EXPECT_EQ(r.lines[0]["waiting"].str(), "input");
    EXPECT_EQ(r.lines[0]["screen"].str(), "Как вас зовут?\n");
    EXPECT_EQ(r.lines[1]["waiting"].str(), "input");  // a key press does not answer a line
    EXPECT_EQ(r.lines[2]["waiting"].str(), "key");
    // The run goes on after its input, so the new text is added below the old.
    EXPECT_EQ(r.lines[2]["screen"].str(), "Как вас зовут?\nПривет, Петя Иванов!\n");
    EXPECT_EQ(r.lines[3]["waiting"].str(), "key");  // nor a line a key wait
    EXPECT_EQ(r.lines[4]["waiting"].str(), "choice");
    EXPECT_EQ(r.lines[4]["screen"].str(), "Как вас зовут?\nПривет, Петя Иванов!\nКод 65.\n");
    EXPECT_EQ(r.lines[4]["vars"]["name"].str(), "Петя Иванов");
    EXPECT_EQ(r.lines[4]["vars"]["k"].number(), 65);
    EXPECT_NE(r.err.find("input"), std::string::npos);

    // Input typed as a number is stored as one.
    const CliResult n = Play(quest, "input 42\n", {"--vars"});
    ASSERT_EQ(n.lines.size(), 2u);
    EXPECT_EQ(n.lines[1]["vars"]["name"].number(), 42);
}

TEST_F(Walks, AWalkThatEndsWhileTheQuestWaitsExitsCleanly) {
    // The empty walk leaves the opening as the only stop, and the text after anykey must not
    // appear on any screen.
    const CliResult r = Play(":start\npln Ждём.\nanykey\npln Не дождались.\nend\n", "");
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.lines.size(), 1u) << r.out;
    EXPECT_EQ(r.lines[0]["waiting"].str(), "key");
    EXPECT_EQ(r.lines[0]["screen"].str(), "Ждём.\n");
    EXPECT_EQ(r.err, "");
}

// The superseded anykey still takes the next key, but nothing more of its run runs.
TEST_F(Walks, AChoiceDuringAWaitEndsTheWaitingRunButNotItsKeyWait) {
    constexpr std::string_view quest =
        ":start\n"
        "pln Жду клавишу.\n"
        "btn other, Другое\n"
        "anykey k\n"
        "pln Не видно: этот прогон уже не главный.\n"
        "end\n"
        ":other\n"
        "pln Имя?\n"
        "input name\n"
        "pln Имя #name$.\n"
        "end\n";
    // Row 1 is chosen while anykey k waits. The run of other then asks for its line and finishes,
    // and only after that does the key arrive.
    const CliResult r = Play(quest, "1\ninput Оля\nkey 13\n", {"--vars"});
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.lines.size(), 4u) << r.out;
    EXPECT_EQ(r.lines[0]["waiting"].str(), "key");
    EXPECT_EQ(r.lines[1]["waiting"].str(), "input");
    // Following a button starts with an empty screen, so the first run's text is gone.
    EXPECT_EQ(r.lines[1]["screen"].str(), "Имя?\n");
    EXPECT_EQ(r.lines[2]["waiting"].str(), "key");  // the key wait outlives its run
    EXPECT_EQ(r.lines[2]["screen"].str(), "Имя?\nИмя Оля.\n");
    EXPECT_EQ(r.lines[3]["waiting"].str(), "choice");
    // Key 13 reaches k, but the screen stays as it was: the line after anykey belongs to a run
    // that was superseded.
    EXPECT_EQ(r.lines[3]["screen"].str(), "Имя?\nИмя Оля.\n");
    EXPECT_EQ(r.lines[3]["vars"]["k"].number(), 13);
}

TEST_F(Walks, AQuestThatAnimatesForeverIsActedOnDuringItsPauses) {
    // There is no end after the button, so start runs on into loop, and that first entry counts as
    // a visit too.
    constexpr std::string_view quest =
        ":start\n"
        "pln Кадр #n$.\n"
        "btn go, Дальше\n"
        ":loop\n"
        "pause 1000\n"
        "goto loop\n"
        ":go\n"
        "n = n + 1\n"
        "goto start\n";
    const CliResult r = Play(quest, "1\n1\n", {"--vars", "--patience", "5"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.lines.size(), 3u) << r.out;
    for (const Json& stop : r.lines) EXPECT_EQ(stop["waiting"].str(), "pause");
    EXPECT_EQ(r.lines[2]["screen"].str(), "Кадр 2.\n");
    // Five seconds of quest time: five pauses ran out before each stop, which comes
    // in the sixth.
    EXPECT_EQ(r.lines[0]["vars"]["count_loop"].number(), 6);
    // Each stop comes after another six entries and nothing resets the counter: 6 + 6 + 6 = 18.
    EXPECT_EQ(r.lines[2]["vars"]["count_loop"].number(), 18);

    // Without a walk's end in sight the default patience is a minute of quest time.
    const CliResult d = Play(quest, "1\n", {"--vars"});
    ASSERT_EQ(d.lines.size(), 2u) << d.out;
    // Sixty pauses of one second have run out and the sixty-first is under way.
    EXPECT_EQ(d.lines[0]["vars"]["count_loop"].number(), 61);
}

TEST_F(Walks, MessageBoxesAndInputDialogsTakeQueuedAnswers) {
    constexpr std::string_view quest =
        ":start\n"
        "pln Начало.\n"
        "btn ask, Спросить\n"
        "end\n"
        ":ask\n"
        "MsgBox \"Вы уверены?\", \"Вопрос\", 4, r\n"
        "input_box ans\n"
        "pln r=#r$ ans=[#ans$]\n"
        "btn ask, Ещё раз\n"
        "end\n";
    const CliResult r = Play(quest, "msgbox 7\nanswer Да, конечно\n1\n1\n");
    EXPECT_EQ(r.code, 0);
    // The opening, two queue lines, then message, ask and stop for the first press. The second
    // press gives message, stop, ask, stop, and the end of the walk adds the last stop: 1 + 2 + 3
    // + 5 = 11.
    ASSERT_EQ(r.lines.size(), 11u) << r.out;
    EXPECT_EQ(r.lines[1]["screen"].str(), "Начало.\n");  // queue lines have stop lines too
    EXPECT_EQ(r.lines[2]["screen"].str(), "Начало.\n");
    const Json& message = r.lines[3]["message"];
    EXPECT_EQ(message.keys(), (Strings{"text", "title", "style"}));
    EXPECT_EQ(message["text"].str(), "Вы уверены?");
    EXPECT_EQ(message["title"].str(), "Вопрос");
    EXPECT_EQ(message["style"].number(), 4);
    const Json& ask = r.lines[4]["ask"];
    EXPECT_EQ(ask.keys(), (Strings{"prompt", "title"}));
    // The quest sets neither prompt nor title, so these are the player's defaults.
    EXPECT_EQ(ask["prompt"].str(), "Введите что-нибудь умное");
    EXPECT_EQ(ask["title"].str(), "Таврин:");
    EXPECT_EQ(r.lines[5]["screen"].str(), "r=7 ans=[Да, конечно]\n");
    // Nothing queued: each question stops the walk, which ends there; then OK, and a
    // cancelled dialog.
    EXPECT_TRUE(r.lines[6].has("message"));
    EXPECT_EQ(r.lines[7]["waiting"].str(), "question");
    EXPECT_EQ(r.lines[7]["question"]["kind"].str(), "msgbox");
    EXPECT_TRUE(r.lines[8].has("ask"));
    EXPECT_EQ(r.lines[9]["question"]["kind"].str(), "input_box");
    EXPECT_EQ(r.lines[10]["screen"].str(), "r=1 ans=[]\n");
}

// A question nothing answered ahead stops the walk; its next line answers it there, and the
// rest of the statement's line runs once. The quest's first statement may ask.
TEST_F(Walks, QuestionsStopAndTakeTheNextLine) {
    constexpr std::string_view quest =
        "MsgBox \"Начать?\", \"Старт\", 36, r & pln r=#r$\n"
        "btn ask, Спросить\n"
        "end\n"
        ":ask\n"
        "input_title = \"Имя\"\n"
        "pln a & input_box who & pln [#who$] & save\n"
        "pln b\n"
        "btn ask, Ещё\n"
        "end\n";
    // Saving does not create a missing folder, so it has to be there beforehand.
    fs::create_directories(dir_ / "saves");
    const CliResult r = Play(quest, "msgbox 6\n1\nanswer Аня\n1\nsavefile saves/one\n");
    EXPECT_EQ(r.code, 0);
    // By line: message and stop at the opening, a stop for msgbox 6, ask and stop for the first 1,
    // a stop for the answer, ask and stop for the second 1, a stop for savefile, and one at the
    // end of the walk.
    ASSERT_EQ(r.lines.size(), 10u) << r.out;
    // At the opening: the box is shown and left open.
    EXPECT_TRUE(r.lines[0].has("message"));
    const Json& opening = r.lines[1];
    EXPECT_EQ(opening["waiting"].str(), "question");
    EXPECT_EQ(opening["question"].keys(), (Strings{"kind", "text", "title", "style"}));
    EXPECT_EQ(opening["question"]["kind"].str(), "msgbox");
    EXPECT_EQ(opening["question"]["text"].str(), "Начать?");
    EXPECT_EQ(opening["question"]["title"].str(), "Старт");
    EXPECT_EQ(opening["question"]["style"].number(), 36);
    // Nothing is printed yet, since the pln stands after the box on the same line and runs once
    // the box is answered.
    EXPECT_EQ(opening["screen"].str(), "");
    EXPECT_EQ(r.lines[2]["screen"].str(), "r=6\n");  // Yes, not the OK of a closed box
    EXPECT_EQ(r.lines[2]["waiting"].str(), "choice");
    // The input dialog waits; its answer goes on mid-line, to the save dialog.
    EXPECT_TRUE(r.lines[3].has("ask"));
    EXPECT_EQ(r.lines[4]["question"]["kind"].str(), "input_box");
    EXPECT_EQ(r.lines[4]["question"]["title"].str(), "Имя");
    // The space before & belongs to the printed text.
    EXPECT_EQ(r.lines[4]["screen"].str(), "a \n");
    EXPECT_EQ(r.lines[5]["question"]["kind"].str(), "savefile");
    EXPECT_EQ(r.lines[5]["screen"].str(), "a \n[Аня] \n");
    // Another action closes the save dialog unanswered, then acts: the dialog comes again.
    EXPECT_TRUE(r.lines[6].has("ask"));
    EXPECT_EQ(r.lines[7]["question"]["kind"].str(), "input_box");
    // An answer for another dialog waits for it; the walk's end closes the open one.
    EXPECT_EQ(r.lines[8]["question"]["kind"].str(), "input_box");
    // The end of the walk cancels the input dialog, which leaves who empty. The line goes on to
    // save, which takes the queued name, and then b is printed.
    EXPECT_EQ(r.lines[9]["screen"].str(), "a \n[] \nb\n");
    EXPECT_EQ(r.lines[9]["waiting"].str(), "choice");
    // The answer was saves/one; the player adds the extension itself.
    ASSERT_TRUE(fs::exists(dir_ / "saves/one.qsv"));
    // A save stores the screen as statements that print it. This one was made in the second round,
    // so the empty brackets follow "a" directly.
    EXPECT_NE(ReadWholeFile(dir_ / "saves/one.qsv")->find("PrintLn a \r\nPrintLn [] "),
              std::string::npos);
}

TEST_F(Walks, ASavedGameRestoresTheSameState) {
    constexpr std::string_view quest =
        ":start\n"
        "gold = 10\n"
        "instr hero = Иван Грозный\n"
        "inv+ 2, монета\n"
        "inv+ меч\n"
        "pln В начале пути.\n"
        "btn room, В комнату\n"
        "end\n"
        ":room\n"
        "gold = gold + 5\n"
        "pln Комната. Золото: #gold$\n"
        "pln Герой: #hero$\n"
        "btn start, Назад\n"
        "btn room, Осмотреться\n"
        "save\n"
        "end\n";
    const CliResult r =
        Play(quest, "savefile saves/game\n1\n1\nload saves/game.qsv\nload saves/missing.qsv\n",
             {"--vars"});
    // The save dialog names a folder that is not there yet: the save fails, the game goes on.
    ASSERT_EQ(r.lines.size(), 6u) << r.out;
    EXPECT_FALSE(fs::exists(dir_ / "saves/game.qsv"));

    // The same walk again, now with the folder in place, so the two runs differ in nothing but
    // whether the save succeeds.
    fs::create_directories(dir_ / "saves");
    const CliResult s =
        Play(quest, "savefile saves/game\n1\n1\nload saves/game.qsv\nload saves/missing.qsv\n",
             {"--vars"});
    EXPECT_EQ(s.code, 0);
    ASSERT_EQ(s.lines.size(), 6u) << s.out;
    ASSERT_TRUE(fs::exists(dir_ / "saves/game.qsv"));
    const Json& saved = s.lines[2];
    const Json& restored = s.lines[4];
    // After the save, row 1 leads back to start, so the load has a different state to replace.
    EXPECT_EQ(s.lines[3]["screen"].str(), "В начале пути.\n");
    EXPECT_EQ(saved["screen"].str(), "Комната. Золото: 15\nГерой: Иван Грозный\n");
    EXPECT_EQ(restored["screen"].str(), saved["screen"].str());
    EXPECT_EQ(restored["buttons"].strings(), saved["buttons"].strings());
    // The way back through start ran both inv+ lines again. Two coins and one sword therefore show
    // that loading replaces the inventory and does not add to it.
    EXPECT_EQ(restored["inventory"].strings(), (Strings{"Инвентарь", "2 монета", "меч"}));
    EXPECT_EQ(restored["inventory"].strings(), saved["inventory"].strings());
    // Compares types as well as values, through the mark VarMap puts on numbers.
    EXPECT_EQ(VarMap(restored), VarMap(saved));
    // A missing file changes nothing.
    EXPECT_EQ(VarMap(s.lines[5]), VarMap(restored));
    EXPECT_EQ(s.lines[5]["screen"].str(), restored["screen"].str());
    EXPECT_NE(s.err.find("missing.qsv"), std::string::npos);
}

// However many statements a save holds, it comes back whole.
TEST_F(Walks, ALargeSaveRestoresExactly) {
    // The loops build one text doubled 12 times, which is 4096 copies of the phrase, then 200000
    // variables v1, v2 and so on, and 10000 different items. The save is made in room, after all
    // of this.
    constexpr std::string_view quest =
        ":start\n"
        "instr t=Длинный текст, с запятыми: и знаками!\n"
        ":d\nt=t+t\nk=k+1\nif k<12 then goto d\n"
        ":l\ni=i+1\nv#i$=i\nif i<200000 then goto l\n"
        ":m\nj=j+1\ninv+ 1,вещь#j$\nif j<10000 then goto m\n"
        "pln Конец #i$ #j$\nbtn room, Дальше\nend\n"
        ":room\npln Комната.\nbtn start, Снова\nbtn room, Ещё\nsave\nend\n";
    const CliResult r = Play(quest, "savefile big\n1\nload big.qsv\n", {"--vars"});
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.lines.size(), 4u) << r.err;
    const Json& saved = r.lines[2];
    const Json& restored = r.lines[3];
    EXPECT_EQ(restored["screen"].str(), "Комната.\n");
    EXPECT_EQ(restored["buttons"].strings(), saved["buttons"].strings());
    // The 10000 items and the heading row.
    EXPECT_EQ(restored["inventory"].strings().size(), 10'001u);
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing the huge lists; the
    // variables below are compared the same way.
    EXPECT_TRUE(restored["inventory"].strings() == saved["inventory"].strings());
    const auto vars = VarMap(saved);
    // Shows that the variables really are in the transcript, so the comparison below is not one of
    // two nearly empty maps.
    EXPECT_GT(vars.size(), 200'000u);
    EXPECT_TRUE(VarMap(restored) == vars);
}

// A bound the quest meets is said once: on standard error and in the stop it is met at.
TEST_F(Walks, ACapIsSaidOnce) {
    // The loop runs 10005 times and so tries five buttons and five items more than the 10000 that
    // are kept.
    const CliResult r =
        Play(":start\n:l\ni=i+1\nbtn start, #i$\ninv+ в#i$\nif i<10005 then goto l\nend\n", "1\n");
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.lines.size(), 2u) << r.err;
    EXPECT_EQ(r.lines[0]["capped"].strings(), (Strings{"buttons", "items"}));
    // The second run offers one more item to an inventory that is still full, yet the cap is not
    // reported again.
    EXPECT_FALSE(r.lines[1].has("capped"));
    EXPECT_EQ(r.lines[0]["buttons"].strings().size(), 10'000u);
    EXPECT_NE(r.err.find("10000 кнопок"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("10000 предметов"), std::string::npos) << r.err;
    // The first and last place of the word are the same, so it occurs once; the check above has
    // already shown that it is there.
    EXPECT_EQ(r.err.find("кнопок"), r.err.rfind("кнопок")) << r.err;
}

TEST_F(Walks, InventoryActionsRunOnlyWhenOffered) {
    constexpr std::string_view quest =
        ":start\n"
        "inv+ ключ\n"
        "inv+ ржавый_гвоздь\n"
        "hide_use_ключ_Сломать = 1\n"
        "pln Вещи.\n"
        "end\n"
        ":use_ключ\n"
        "pln Осмотр ключа.\n"
        "end\n"
        ":use_ключ_Сломать\n"
        "pln Сломан.\n"
        "end\n"
        ":use_ключ_Открыть\n"
        "pln Открыто.\n"
        "end\n"
        ":use_ржавый_гвоздь\n"
        "pln Гвоздь.\n"
        "end\n"
        ":use_inv\n"
        "pln Сумка.\n"
        "end\n";
    // Item and action names match whatever their case. The second gvozd row runs the item's plain
    // label, so Осмотреть names that default action, and INV stands for the heading row of the
    // inventory.
    const struct {
        const char* action;
        const char* adds;  // nullptr: nothing runs
    } cases[] = {
        {"use КЛЮЧ", "Осмотр ключа.\n"},
        {"use ключ открыть", "Открыто.\n"},
        {"use ключ Сломать", nullptr},   // hidden by its variable
        {"use ключ Прыгнуть", nullptr},  // no such label
        {"use ржавый_гвоздь", "Гвоздь.\n"},
        {"use ржавый_гвоздь Осмотреть", "Гвоздь.\n"},
        {"use INV", "Сумка.\n"},
        {"use ножик", nullptr},
    };
    // All the cases go through one game in turn, so each is judged by what it adds to the screen
    // the one before it left.
    std::string walk;
    for (const auto& c : cases) walk += std::string(c.action) + "\n";
    const CliResult r = Play(quest, walk);
    ASSERT_EQ(r.lines.size(), std::size(cases) + 1) << r.out;
    // An underscore in an item's name is shown as a space, while the label and the use action keep
    // it.
    EXPECT_EQ(r.lines[0]["inventory"].strings(), (Strings{"Инвентарь", "ключ", "ржавый гвоздь"}));
    int refused = 0;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const std::string before = r.lines[k]["screen"].str();
        // Using an item adds to the screen and does not clear it as a button does; a refused use
        // leaves it unchanged.
        const std::string expected = before + (cases[k].adds ? cases[k].adds : "");
        EXPECT_EQ(r.lines[k + 1]["screen"].str(), expected) << cases[k].action;
        refused += cases[k].adds ? 0 : 1;
    }
    // One line of complaint for each of the three refused uses, and none for the others.
    EXPECT_EQ(LineCount(r.err), refused) << r.err;
}

TEST_F(Walks, PictureClicksGoToImageClickWhenTheQuestHasIt) {
    constexpr std::string_view quest =
        ":start\n"
        "pln Картинка.\n"
        "end\n"
        ":image_click\n"
        "pln Щелчок #BMouse1$ #BMouse2$\n"
        "end\n";
    // The clicks are button 2 on picture 1, then button 1 on picture 2, then button 1 on picture
    // 1. BMouse1 and BMouse2 show the button for the picture clicked and 0 for the other one.
    const CliResult r = Play(quest, "click 1 151 30 2\nclick 2\nclick 1\n", {"--vars"});
    ASSERT_EQ(r.lines.size(), 4u) << r.out;
    EXPECT_EQ(r.lines[1]["screen"].str(), "Картинка.\nЩелчок 2 0\n");
    // The quest sees scaled coordinates: 151 arrives as about 149.9 and 30 as about 29.8.
    EXPECT_NEAR(r.lines[1]["vars"]["xmouse"].number(), 151 * 15 / 15.11, 1e-9);
    EXPECT_NEAR(r.lines[1]["vars"]["ymouse"].number(), 30 * 15 / 15.11, 1e-9);
    EXPECT_EQ(r.lines[1]["vars"]["BMouse1"].number(), 0);  // reset once the click has run
    EXPECT_EQ(r.lines[2]["screen"].str(), "Картинка.\nЩелчок 2 0\nЩелчок 0 1\n");
    EXPECT_EQ(r.lines[3]["screen"].str(), "Картинка.\nЩелчок 2 0\nЩелчок 0 1\nЩелчок 1 0\n");

    const CliResult none = Play(":start\npln Картинка.\nend\n", "click 1 5 5\n");
    // Without an image_click label the click runs nothing, but it has its stop line all the same.
    ASSERT_EQ(none.lines.size(), 2u);
    EXPECT_EQ(none.lines[1]["screen"].str(), "Картинка.\n");
}

// A click during an input runs the picture's location; the input line stays, and the line
// typed then is stored, while nothing more of the input's run runs.
TEST_F(Walks, AClickDuringAnInputLeavesTheLineToBeTyped) {
    constexpr std::string_view quest =
        ":start\n"
        "pln Имя?\n"
        "input name\n"
        "pln Не видно: ввод уже не главный.\n"
        "end\n"
        ":image_click\n"
        "pln Щелчок.\n"
        "end\n";
    // The closing 1 has no button to press. It is reported on standard error, gets a stop line and
    // leaves the exit code at 0.
    const CliResult r = Play(quest, "click 1\ninput Вася\n1\n", {"--vars"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 4u) << r.out;
    EXPECT_EQ(r.lines[1]["screen"].str(), "Имя?\nЩелчок.\n");
    EXPECT_EQ(r.lines[1]["waiting"].str(), "input");
    EXPECT_EQ(r.lines[2]["waiting"].str(), "choice");
    // Storing the line prints nothing: the pln after the input belongs to the run that the click
    // ended.
    EXPECT_EQ(r.lines[2]["screen"].str(), "Имя?\nЩелчок.\n");
    EXPECT_EQ(r.lines[2]["vars"]["name"].str(), "Вася");
    EXPECT_NE(r.err.find("no button row 1"), std::string::npos);
}

// A quest that runs on without ever waiting gets a stop once the walk's patience is over,
// and the walk's next action ends that run.
TEST_F(Walks, AQuestThatNeverWaitsStopsWhenPatienceRunsOut) {
    const CliResult r = Play(":start\nbtn go, Дальше\n:loop\ngoto loop\n:go\npln Вышли.\nend\n",
                             "1\n", {"--patience", "0"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 2u) << r.out;
    // The loop has no pause, so the stop says running, where a quest halted in a pause would say
    // pause.
    EXPECT_EQ(r.lines[0]["waiting"].str(), "running");
    EXPECT_EQ(r.lines[1]["waiting"].str(), "choice");
    EXPECT_EQ(r.lines[1]["screen"].str(), "Вышли.\n");
}

TEST_F(Walks, NewAndOpenStartQuestsAgain) {
    Write("a.qst", ":start\npln Квест А, визит #count_start$.\nbtn start, Снова\nend\n");
    Write("b.qst", ":start\npln Квест Б.\nend\n");
    const CliResult r = Walk("a.qst", "1\nnew\nopen b.qst\nopen missing.qst\nnew\n");
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.lines.size(), 6u) << r.out;
    EXPECT_EQ(r.lines[1]["screen"].str(), "Квест А, визит 2.\n");
    // Starting anew also resets the visit count, which had reached 2.
    EXPECT_EQ(r.lines[2]["screen"].str(), "Квест А, визит 1.\n");
    EXPECT_EQ(r.lines[3]["screen"].str(), "Квест Б.\n");
    EXPECT_EQ(r.lines[4]["screen"].str(), "Квест Б.\n");  // a failed open keeps the game
    // After the failed open, new restarts the last quest that did open, b.qst, and not the one the
    // program was started with.
    EXPECT_EQ(r.lines[5]["screen"].str(), "Квест Б.\n");
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("missing.qst"), std::string::npos);
}

// Undo takes the last action back, random numbers included, and a recorded game holds it, so
// that its walk replays the same stops.
TEST_F(Walks, UndoTakesActionsBackAndIsRecorded) {
    Write("quest.qst",
          ":start\nx = rnd1000\npln Начало #x$\nbtn go, Дальше\nend\n"
          ":go\ny = rnd1000\ninv+ ключ\npln Дальше #y$\nbtn go, Ещё\nend\n");
    // The game is first played at the terminal and recorded. The walk it leaves is then replayed
    // with the same seed, without which the random numbers would differ.
    const CliResult played = RunRaw({"play", "--seed", "5", "--record", "walk.txt", "quest.qst"},
                                    "1\nundo\n1\n1\nundo\nundo\nundo\n");
    EXPECT_EQ(played.code, 0) << played.err;
    std::ifstream file(dir_ / "walk.txt");
    const std::string walk{std::istreambuf_iterator<char>(file), {}};
    // Even the last undo, which finds nothing to take back, is recorded.
    EXPECT_NE(walk.find("1\nundo\n1\n1\nundo\nundo\nundo\n"), std::string::npos) << walk;

    const CliResult r = Walk("quest.qst", walk, {"--seed", "5", "--vars"});
    ASSERT_EQ(r.lines.size(), 8u) << r.out;
    // Joins screen, inventory and variables into one text, so that a single comparison covers the
    // whole state.
    auto state = [&](std::size_t i) {
        const Json& stop = r.lines[i];
        std::string out = stop["screen"].str() + "|";
        for (const std::string& row : stop["inventory"].strings()) out += row + ",";
        for (const auto& [name, value] : VarMap(stop)) out += name + "=" + value + ";";
        return out;
    };
    // These two make sure the actions change something; otherwise the equalities below would prove
    // nothing.
    EXPECT_NE(state(1), state(0));
    EXPECT_NE(state(4), state(1));
    // Stop 3 repeats the press that stop 2 undid and must draw the same y as stop 1, so undo has
    // to restore the random sequence as well. The last undo has nothing left and stays at the
    // opening.
    for (auto [undone, before] : {std::pair{2, 0}, {3, 1}, {5, 3}, {6, 0}, {7, 0}})
        EXPECT_EQ(state(undone), state(before)) << "stop " << undone;
    EXPECT_EQ(LineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("nothing to undo"), std::string::npos);
}

TEST_F(Walks, TheSameSeedGivesTheSameGame) {
    constexpr std::string_view quest =
        ":start\nx = rnd1000\ny = rnd1000\nz = rnd\npln #x$ #y$ #z$\nend\n";
    auto screen = [&](const char* seed) {
        const CliResult r = Play(quest, "", {"--seed", seed});
        EXPECT_EQ(r.lines.size(), 1u);
        // The expectation above does not end the lambda, so an empty transcript must not be
        // indexed.
        return r.lines.empty() ? std::string() : r.lines[0]["screen"].str();
    };
    const std::string first = screen("42");
    EXPECT_EQ(screen("42"), first);
    EXPECT_NE(screen("43"), first);
}

TEST_F(Walks, OptionsReachTheQuest) {
    // Visit counting in the label's own variable, and sounds named nowhere in JSON.
    constexpr std::string_view quest = ":start\nplay door.wav\npln #start$ #count_start$\nend\n";
    const CliResult off = Play(quest, "");
    const CliResult on = Play(quest, "", {"--option", "mark=on", "--option", "Zvuk=off"});
    ASSERT_EQ(off.lines.size(), 1u);
    ASSERT_EQ(on.lines.size(), 1u);
    // Without the option the count goes to count_start, and the unset variable start prints as 0;
    // with mark on, the two change places.
    EXPECT_EQ(off.lines[0]["screen"].str(), "0 1\n");
    EXPECT_EQ(on.lines[0]["screen"].str(), "1 0\n");
}

TEST_F(Walks, AQuestsOwnSettingsFileSwitchesOptionsBeforeItsRun) {
    // The first location entered already counts in its own name.
    constexpr std::string_view quest = ":start\npln #start$ #count_start$\nend\n";
    // Named after another quest, so it must have no effect. The first run has to come before
    // quest.ini is written, since that file then stays in the folder.
    Write("other.ini", "[Options]\nMark=true\n");
    const CliResult others = Play(quest, "");
    Write("quest.ini", "[Options]\nMark=true\n");
    const CliResult own = Play(quest, "");
    const CliResult both = Play(quest, "", {"--option", "mark=off"});
    ASSERT_EQ(others.lines.size(), 1u);
    ASSERT_EQ(own.lines.size(), 1u);
    ASSERT_EQ(both.lines.size(), 1u);
    EXPECT_EQ(others.lines[0]["screen"].str(), "0 1\n");
    EXPECT_EQ(own.lines[0]["screen"].str(), "1 0\n");
    EXPECT_EQ(both.lines[0]["screen"].str(), "1 0\n");  // the quest's file comes last
}

TEST_F(Walks, BadUsageAndUnopenableQuestsExitWithTwoAndOneLine) {
    Write("quest.qst", ":start\npln Текст.\nend\n");
    // A missing quest, missing or surplus arguments, unknown options, bad values, an unreadable
    // walk and unknown or absent commands all end the same way.
    const std::vector<Strings> cases = {
        {"play", "--walk", "-", "--json", "missing.qst"},
        {"play"},
        {"play", "quest.qst", "other.qst"},
        {"play", "--option", "sound=on", "quest.qst"},
        {"play", "--option", "clk=on", "quest.qst"},
        {"play", "--option", "mark=yes", "quest.qst"},
        {"play", "--seed", "x", "quest.qst"},
        {"play", "--seed", "-1", "quest.qst"},
        {"play", "--decimal-separator", ";", "quest.qst"},
        {"play", "--walk", "no-such-walk.txt", "quest.qst"},
        {"play", "--frobnicate", "quest.qst"},
        {"frobnicate"},
        {},
    };
    for (const Strings& args : cases) {
        const CliResult r = RunRaw(args, "1\n");
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.code, 2) << shown;
        // Even with --json, nothing may reach standard output before the quest has opened.
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(LineCount(r.err), 1) << shown << r.err;
    }
    const CliResult help = RunRaw({"--help"}, "");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("tavrin-cli play"), std::string::npos);
}

TEST_F(Walks, ToolsAreSubcommandsAndTheirOutputPlays) {
    Write("quest.qst", ":start\npln Сжатый квест.\nend\n");
    const CliResult c = RunRaw({"compress", "quest.qst"}, "");
    EXPECT_EQ(c.code, 0) << c.err;
    ASSERT_TRUE(fs::exists(dir_ / "quest.qs3"));
    // The compressed file plays directly, without being decoded first.
    const CliResult r = Walk("quest.qs3", "");
    ASSERT_EQ(r.lines.size(), 1u) << r.err;
    EXPECT_EQ(r.lines[0]["screen"].str(), "Сжатый квест.\n");
    EXPECT_NE(RunRaw({"decode", "missing.qs3"}, "").code, 0);
}

TEST_F(Walks, TheHtmlFolderIsPrivateAndGoneAtExit) {
    fs::create_directories(dir_ / "tmp");
    Write("quest.qst", ":start\nhtml true\npln <b>Страница</b>\nend\n");
    // With TMPDIR pointing at a folder made for this test, whatever is found there afterwards was
    // left by this run.
    const CliResult r = RunRaw({"play", "--walk", "-", "--json", "quest.qst"}, "",
                               {"TMPDIR=" + (dir_ / "tmp").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
}

TEST_F(Walks, TheTerminalScreenShowsTextRowsInventoryAndMedia) {
    // An empty file is enough, since the terminal shows a sound only as its name in brackets.
    Write("door.wav", "");
    Write("quest.qst",
          ":start\n"
          "play door.wav\n"
          "inv+ 3, монета\n"
          "pln Дверь скрипнула.\n"
          "btn next, Дальше\n"
          "end\n"
          ":next\n"
          "html true\n"
          "pln <p>Конец пути</p>\n"
          "end\n");
    const CliResult r = RunRaw({"play", "quest.qst"}, "1\n");
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* shown : {"[звук: door.wav]", "Дверь скрипнула.", "  1. Дальше",
                              "Инвентарь: 3 монета", "Конец пути"}) {
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
    }
}

// A line typed ahead while the quest computes answers the stop that follows, not the run.
TEST_F(Walks, ALineTypedAheadWaitsForTheStop) {
    // Counting to 300000 keeps the quest busy, so the line is likely to be waiting before the
    // input is reached.
    Write("quest.qst", ":l\ni=i+1\nif i<300000 then goto l\ninput x\npln [#x$]\nend\n");
    // At the terminal a bare line answers an input, without the word input that a walk needs.
    const CliResult r = RunRaw({"play", "quest.qst"}, "hello\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("[hello]"), std::string::npos) << r.out;
}

// A pane that drops its oldest text goes on where the terminal left it: every line once.
TEST_F(Walks, TheTerminalGoesOnWhereAPaneThatDroppedTextLeftIt) {
    // Nineteen doublings make s 2 * 2^19 = 1048576 characters long, so the twelve printed lines
    // come to more than twelve million.
    Write("quest.qst",
          "s=\"ab\"\n:grow\ns=s+s\nn=n+1\nif n<19 then goto grow\n"
          ":l\ni=i+1\npln #i$#s$\ninput x\nif i<12 then goto l\npln last\nend\n");
    std::string answers;
    for (int i = 0; i < 12; ++i) answers += "x\n";
    const CliResult r = RunRaw({"play", "quest.qst"}, answers);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find("────"), std::string::npos);  // no screen shown afresh
    EXPECT_TRUE(r.out.starts_with("1abab"));
    // Starts at 2 because the first line has no prompt before it. The "> " in the pattern keeps
    // 2abab from also matching inside 12abab.
    for (int i = 2; i <= 12; ++i) {
        const std::string line = "> " + std::to_string(i) + "abab";  // after the input prompt
        const std::size_t at = r.out.find(line);
        EXPECT_NE(at, std::string::npos) << i;
        EXPECT_EQ(r.out.find(line, at + 1), std::string::npos) << i;
    }
    EXPECT_NE(r.out.find("> last\n"), std::string::npos);
}

}  // namespace
}  // namespace tavrin::testing
