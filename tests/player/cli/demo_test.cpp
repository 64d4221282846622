// The bundled demo quest plays to its end.
#include "tests/player/cli/cli_fixture.h"

namespace tavrin::testing {
namespace {

using Demo = CliTest;

TEST_F(Demo, PlaysToItsEnding) {
    const std::string walk =
        "input Аня\n"
        "1\n"  // down to the shore
        "1\n"  // a pebble: the button's own action, then the shore again
        "2\n"  // the keeper's house
        "1\n"  // matches
        "use спички Пересчитать\n"
        "1\n"  // the oil
        "use бутыль_с_маслом\n"
        "1\n"   // back to the shore
        "3\n"   // up the stairs
        "1\n"   // the lamp room
        "1\n";  // light the lamp
    const CliResult r = Walk(TAVRIN_SOURCE_DIR "/samples/demo.qst", walk, {"--vars"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.lines.size(), 13u) << r.out;
    EXPECT_EQ(r.lines[0]["waiting"].str(), "input");
    EXPECT_NE(r.lines[1]["screen"].str().find("Что ж, Аня"), std::string::npos);
    EXPECT_EQ(r.lines[3]["screen"].str().rfind("Вы бросаете камешек.", 0), 0u);
    EXPECT_NE(r.lines[6]["screen"].str().find("двенадцать спичек"), std::string::npos);
    EXPECT_NE(r.lines[8]["screen"].str().find("на всю ночь"), std::string::npos);

    const Json& last = r.lines.back();
    const std::string screen = last["screen"].str();
    EXPECT_NE(screen.find("Спасибо, Аня!"), std::string::npos) << screen;
    EXPECT_NE(screen.find("шагов: 9."), std::string::npos) << screen;
    EXPECT_NE(screen.find("Конец."), std::string::npos) << screen;
    EXPECT_TRUE(last["buttons"].array().empty());
    EXPECT_EQ(last["inventory"].strings(),
              (std::vector<std::string>{"Инвентарь", "записка", "спички"}));
    EXPECT_EQ(last["vars"]["count_лестница"].number(), 1);
}

}  // namespace
}  // namespace tavrin::testing
