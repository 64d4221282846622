// Any statement text through substitution and the expression evaluator: each ends in a
// text, a value or a failed statement (an exception the run loop absorbs), never in a
// crash, a hang or an allocation failure.
#include <new>

#include "fuzz/fuzz_engine.h"

namespace {

constexpr std::string_view kQuest =
    ":start\r\na=5\r\nt=\"текст\"\r\ninv+ 2,Ключ\r\npln #a$ #%t$\r\nend\r\n";

template <typename F>
void AsStatement(F&& f) {
    try {
        f();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::fuzz;
    static const auto quest = WriteFile("substitute.qst", kQuest);
    FuzzGame game;
    game.Open(quest);
    const std::string_view text = AsText(data, size);
    AsStatement([&] { (void)game.engine.Substitute(std::string(text)); });
    AsStatement([&] { (void)game.engine.values().ValueOf(text); });
    return 0;
}
