// A runner on the console model, with its game files in a private temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/runner.h"
#include "runner/core/text.h"

namespace orvane::test {

namespace fs = std::filesystem;

// A change watch worked by hand. Reading the signal does not clear it; only rearm() does, and it
// counts its calls so a test can tell whether a check got that far.
class FakeWatch : public ChangeWatch {
  public:
    bool signalled() override { return signal; }
    void rearm() override {
        signal = false;
        ++rearms;
    }
    bool signal = false;
    int rearms = 0;
};

class RunnerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() /
              ("orvane-test-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        runner = std::make_unique<Runner>(console);
        // The sink writes into this fixture's list, so the fixture must outlive the runner.
        runner->setErrorSink([this](const std::string& s) { errors.push_back(s); });
    }
    void TearDown() override {
        // The runner goes first, while the console and the error list it refers to still exist.
        runner.reset();
        std::error_code ec;
        // The error code overload keeps a failed removal from throwing out of the teardown.
        fs::remove_all(dir, ec);
    }

    // The name may include subfolders. Binary mode keeps line ends and non-ASCII bytes exactly as
    // given, and the temporary stream closes at the end of its statement, so the file is complete
    // when the path is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    // Sets a file's modification time `seconds` from now, so the age surely differs.
    void touch(const std::string& path, int seconds) {
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }
    void start(const std::string& game, ChangeWatch* watch = nullptr) {
        gamePath = write("game.lua", game);
        runner->start(gamePath, watch);
    }

    std::string text() const { return utf16ToUtf8(console.text()); }
    // Positions count UTF-16 units in the console, not bytes of the UTF-8 result.
    std::string text(int from) const { return utf16ToUtf8(console.text(from, console.length())); }
    std::string input() const { return text(runner->inputStart()); }
    void command(const std::string& utf8) {
        runner->typeText(utf8ToUtf16(utf8));
        runner->keyDown(Key::Enter, false);
    }
    // A Lua expression's value as tostring gives it, in the game's bytes.
    std::string lua(const std::string& expr) {
        lua_State* L = runner->lua();
        std::string code = "return tostring(" + expr + ")";
        // Loading and running each leave one message on the stack when they fail, and a success
        // leaves one string. Every path pops that one value, so the stack stays level between
        // calls.
        if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 1, 0)) {
            std::string e = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "error: " + e;
        }
        std::string v = lua_tostring(L, -1);
        lua_pop(L, 1);
        return v;
    }
    // Attributes of the first character of the last occurrence of `utf8` in the console.
    CharAttrs attrsOf(const std::string& utf8) const {
        // The last occurrence is taken because the same words may stand earlier in the console. A
        // miss records a failure but does not stop the test, hence the default attributes below.
        auto at = console.text().rfind(utf8ToUtf16(utf8));
        EXPECT_NE(at, std::u16string::npos) << utf8;
        return at == std::u16string::npos ? CharAttrs{} : console.attrsAt(int(at));
    }

    fs::path dir;
    ConsoleModel console;
    std::unique_ptr<Runner> runner;
    std::vector<std::string> errors;
    std::string gamePath;
};

// Colours keep red in the lowest byte and blue in the third.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;

}  // namespace orvane::test
