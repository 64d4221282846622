// Any bytes as an autosave: read, and when its parts are whole, put back over a small quest
// and played on. Neither the reader nor the game it puts back may crash or hang the player.
// The input is an autosave without its closing checksum, which the target adds, so that
// mutations reach the parts behind it; the input as it stands is read too.
#include "fuzz/fuzz_engine.h"
#include "player/saves/bytes.h"
#include "player/saves/game_parts.h"

namespace {

constexpr std::string_view kQuest =
    ":start\r\npln Лес.\r\ninput name\r\npln #name$\r\nbtn les,Идти\r\nend\r\n"
    ":les\r\npln Тропа.\r\nbtn start,Назад\r\nend\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::fuzz;
    static const auto quest = WriteFile("autosave.qst", kQuest);
    const std::string_view body = AsText(data, size);
    (void)tavrin::DecodeAutosave(body);
    tavrin::ByteWriter whole;
    whole.Raw(body);
    whole.U64(tavrin::Fnv1a64(body));
    const std::optional<tavrin::Autosave> save = tavrin::DecodeAutosave(whole.bytes());
    if (!save) return 0;
    const std::optional<tavrin::GameSnapshot> game = tavrin::GameOfParts(*save);
    if (!game) return 0;
    FuzzGame play;
    play.Open(quest);
    try {
        play.engine.Restore(*game);
    } catch (const tavrin::QuestError&) {
        return 0;  // past the game's limits: the player starts the quest afresh
    }
    play.Settle();
    play.Choose();
    return 0;
}
