// The quests bundled with the player play to their endings.
#include <regex>

#include "tests/player/cli/cli_fixture.h"

namespace tavrin::testing {
namespace {

using Bundled = CliTest;

// The quests are played from the source tree, not copied into the test's temporary folder.
const std::string kQuests = TAVRIN_SOURCE_DIR "/samples/quests/";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Plays the same walk twice: as JSON, to judge buttons, inventory and variables at each stop, and
// as plain text, to judge how the pages read in a terminal.
TEST_F(Bundled, HtmlLetterShowsItsPagesAndEndsInText) {
    const std::string walk =
        "input Аня\n"
        "2\n"   // the window
        "1\n"   // back to the desk, open the envelope
        "1\n";  // the drawer
    const CliResult r = Walk(kQuests + "html/pismo.qst", walk, {"--vars"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<Json> stops = r.Stops();
    // Four inputs make five stops, since the first stop comes before any input. The name leads to
    // stops[1], "2" to stops[2], the first "1" to stops[3] and the drawer to stops[4].
    ASSERT_EQ(stops.size(), 5u) << r.out;
    EXPECT_EQ(stops[0]["waiting"].str(), "input");
    EXPECT_EQ(stops[1]["buttons"].strings(),
              (std::vector<std::string>{"1. Вскрыть конверт", "2. Выглянуть в окно"}));
    EXPECT_EQ(stops[3]["buttons"].strings(), (std::vector<std::string>{"1. Открыть нижний ящик"}));
    const Json& last = stops.back();
    EXPECT_TRUE(Has(last["screen"].str(), "«Аня и Аркадий, лето»")) << last["screen"].str();
    EXPECT_TRUE(Has(last["screen"].str(), "Конец."));
    EXPECT_EQ(last["inventory"].strings(),
              (std::vector<std::string>{"Инвентарь", "старая фотография"}));
    EXPECT_EQ(last["vars"]["прочитано"].number(), 1);

    // The pages themselves, as the terminal shows them: substituted, one paragraph a line.
    const CliResult text = RunRaw({"play", "--walk", "-", kQuests + "html/pismo.qst"}, walk);
    // Without --json the output is plain text, so it is searched as a whole through RunRaw and not
    // split into stops.
    EXPECT_EQ(text.code, 0);
    EXPECT_TRUE(Has(text.out, "На нём выведено: «Аня — лично в руки».")) << text.out;
    EXPECT_TRUE(Has(text.out, "значит, хозяин где-то рядом.")) << text.out;
    EXPECT_TRUE(Has(text.out, "Здравствуйте, Аня!")) << text.out;
    EXPECT_TRUE(Has(text.out, "В нижнем ящике стола лежит")) << text.out;
}

// Clicks on picture 1 carry coordinates, as the answer depends on the spot; pictures 2 and 3 are
// clicked by number alone.
TEST_F(Bundled, GardenAnswersClicksOnThePictureAndItsOverlays) {
    const std::string walk =
        "click 1 100 150\n"  // the grass
        "click 1 220 60\n"   // the tree
        "click 1 40 30\n"    // the sun
        "click 1 100 50\n"   // the sky
        "click 2\n"          // the bird flies over
        "click 3\n"          // the apple is taken
        "1\n";               // leave
    const CliResult r = Walk(kQuests + "pictures/sad.qst", walk, {"--vars"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<Json> stops = r.Stops();
    // Seven inputs and the opening stop. The asserted size also keeps the fixed indexes below in
    // range.
    ASSERT_EQ(stops.size(), 8u) << r.out;
    EXPECT_EQ(stops[0]["vars"]["Image"].str(), "garden.png");
    const char* answers[] = {"Мягкая трава.", "Старая яблоня.", "Солнце слепит глаза.",
                             "Чистое небо", "Птица звонко чирикнула",
                             "Вы подняли яблоко"};
    // stops[0] comes before any click, so answers[i] belongs to stops[i + 1]: the apple, i = 5, is
    // told at stops[6]. Leaving the garden is the seventh input and is judged apart, as the last
    // stop.
    for (int i = 0; i < 6; ++i) {
        const std::string screen = stops[i + 1]["screen"].str();
        // rfind from position 0 finds the text only at the very start, so the screen must begin
        // with this click's answer, with nothing from earlier clicks before it.
        EXPECT_EQ(screen.rfind(answers[i], 0), 0u) << i << ": " << screen;
        EXPECT_EQ(stops[i + 1]["buttons"].strings(),
                  (std::vector<std::string>{"1. Уйти из сада"}));
    }
    // stops[5] follows "click 2", when the bird has moved; stops[6] follows "click 3", when the
    // apple's picture is gone.
    EXPECT_EQ(stops[5]["vars"]["image2left"].number(), 60);
    EXPECT_EQ(stops[6]["vars"]["Image3"].number(), 0);
    const Json& last = stops.back();
    EXPECT_TRUE(Has(last["screen"].str(), "с яблоком в руке")) << last["screen"].str();
    EXPECT_EQ(last["vars"]["Image"].number(), 0);
    EXPECT_EQ(last["inventory"].strings(), (std::vector<std::string>{"Инвентарь", "яблоко"}));

    // Every picture and sound the quest names lies beside it.
    const std::string quest = Utf8(ReadAll(kQuests + "pictures/sad.qst"));
    // Group 1 takes a quoted picture name whole, group 2 the word after "play", which gets ".wav"
    // added: "garden.png" stays as it is, while play abc would become abc.wav. An unmatched group
    // 1 tells the two apart.
    const std::regex media(R"re("([a-z]+\.png)"|play ([a-z]+))re");
    int found = 0;
    for (std::sregex_iterator m(quest.begin(), quest.end(), media), end; m != end; ++m, ++found) {
        const std::string name = (*m)[1].matched ? (*m)[1].str() : (*m)[2].str() + ".wav";
        EXPECT_TRUE(fs::is_regular_file(kQuests + "pictures/" + name)) << name;
    }
    // Without a lower bound, a pattern that matched nothing would let the loop pass with no file
    // checked. Repeated mentions count each time.
    EXPECT_GE(found, 5);
}

TEST_F(Bundled, PantryOffersItemActionsAsTheQuestSets) {
    const std::string walk =
        "use фонарь Выключить\n"  // hidden while the torch is off
        "1\n"                     // dark
        "use фонарь\n"            // Осмотреть
        "use фонарь Включить\n"
        "use фонарь Включить\n"   // hidden now
        "1\n"                     // look around in the light
        "1\n"                     // pick up the key
        "use ключ_от_сундука Открыть\n"
        "use INV Пересчитать\n"
        "2\n";                    // out
    const CliResult r = Walk(kQuests + "inventory/kladovka.qst", walk, {"--vars"});
    // The two refused actions are reported on stderr and the walk goes on, so the exit code is
    // still 0.
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(Has(r.err, "\"Выключить\" is not offered for фонарь")) << r.err;
    EXPECT_TRUE(Has(r.err, "\"Включить\" is not offered for фонарь")) << r.err;
    const std::vector<Json> stops = r.Stops();
    // Ten inputs less the two refused ones, plus the opening stop, make nine; more are allowed, so
    // the checks below use just the first and last by position.
    ASSERT_GE(stops.size(), 9u) << r.out;
    EXPECT_EQ(stops[0]["inventory"].strings(),
              (std::vector<std::string>{"Инвентарь", "фонарь", "2 шт. батарейки"}));

    std::string all;
    // The screens are joined, so each text may come at any step; their order is not judged.
    for (const Json& s : stops) all += s["screen"].str();
    EXPECT_TRUE(Has(all, "Темно, хоть глаз выколи.")) << all;
    EXPECT_TRUE(Has(all, "Жестяной фонарь на батарейках.\nОн выключен.")) << all;
    EXPECT_TRUE(Has(all, "в кладовке стало светло.")) << all;
    EXPECT_TRUE(Has(all, "Под ногами блестит ключ.")) << all;
    EXPECT_TRUE(Has(all, "Предметов в инвентаре: 3.")) << all;

    const Json& last = stops.back();
    EXPECT_TRUE(Has(last["screen"].str(), "с тремя золотыми монетами")) << last["screen"].str();
    // The batteries began as "2 шт." and end without a count, and the coins have joined the list.
    EXPECT_EQ(last["inventory"].strings(),
              (std::vector<std::string>{"Инвентарь", "фонарь", "батарейки", "3 золотые монеты"}));
    EXPECT_EQ(last["vars"]["свет"].number(), 1);
    // This variable at 1 goes with the second "Включить" being refused above.
    EXPECT_EQ(last["vars"]["hide_use_фонарь_Включить"].number(), 1);
}

}  // namespace
}  // namespace tavrin::testing
