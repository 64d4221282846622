// Any command typed at the prompt and any link text clicked reach the game's Lua state as
// data: each command calls parse exactly once or fails as one chunk (its error going to
// _ALERT), each click calls URLCLICK once or fails; nothing else runs, nothing crashes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <string>

#include "runner/core/console.h"
#include "runner/core/runner.h"
#include "runner/core/text.h"

namespace {

constexpr const char* kGame =
    "calls, clicks, alerts = 0, 0, 0\n"
    "function _ALERT (m) alerts = alerts + 1 end\n"
    "function parse (c) calls = calls + 1 end\n"
    "function URLCLICK (t) clicks = clicks + 1 end\n";

double Global(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    const double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string game = [] {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("orvane-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const auto path = dir / "game.lua";
        std::ofstream(path, std::ios::binary) << kGame;
        return path.string();
    }();
    if (size == 0) return 0;
    // The bytes after the first are UTF-16 code units, unpaired surrogates and all.
    std::u16string text;
    for (std::size_t i = 1; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);

    orvane::ConsoleModel console;
    orvane::Runner runner(console);
    runner.setErrorSink([](const std::string&) {});
    runner.start(game, nullptr);
    lua_State* L = runner.lua();
    if (data[0] & 1) {
        runner.typeText(text);
        runner.keyDown(orvane::Key::Enter, false);
        if (Global(L, "calls") + Global(L, "alerts") != 1) std::abort();
    } else {
        // The game shows the text as a link; the user clicks its first character.
        const std::string bytes = orvane::encodeGameText(text, runner.encoding());
        lua_pushlstring(L, bytes.data(), bytes.size());
        lua_setglobal(L, "shown");
        const int before = console.length();
        runner.runChunk("font.link = true print (shown) font.link = false print ' '", "show");
        if (Global(L, "alerts") != 0) std::abort();
        if (runner.clickLink(before) &&
            Global(L, "clicks") + Global(L, "alerts") != 1) {
            std::abort();
        }
    }
    return 0;
}
