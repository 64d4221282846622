// Any bytes as a saved game, restored over a small quest: a saved game is a quest script
// of its own and runs as one block, so it must neither crash nor hang the player.
#include "fuzz/fuzz_engine.h"

namespace {

constexpr std::string_view kQuest =
    ":start\r\npln Лес.\r\nbtn les,Идти\r\nend\r\n:les\r\npln Тропа.\r\nbtn start,Назад\r\nend\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::fuzz;
    static const auto quest = WriteFile("restore.qst", kQuest);
    const auto save = WriteFile("restore.qsv", AsText(data, size));
    FuzzGame game;
    game.Open(quest);
    game.engine.RestoreGame(save);
    game.Settle();
    game.Choose();
    return 0;
}
