// Any bytes as a quest: the engine must neither crash nor hang (a waiting or endless
// quest is answered or dropped, as an impatient user would).
#include "fuzz/fuzz_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::fuzz;
    const auto quest = WriteFile("fuzz.qst", AsText(data, size));
    FuzzGame game;
    game.Open(quest);
    game.Choose();
    return 0;
}
