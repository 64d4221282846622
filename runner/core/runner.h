// One run of a Lua game: the interpreter state with the host functions and the prelude,
// the font state, and the console logic of prompt, commands, history, links and reloads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runner/core/console.h"
#include "runner/core/gamefiles.h"
#include "runner/core/keeper.h"
#include "runner/core/text.h"

struct lua_State;

namespace orvane {

extern const std::u16string_view kBanner;
extern const std::u16string_view kReloadNotice;

// What output takes; colour is red + 256 * green + 65536 * blue.
struct FontState {
    uint32_t color = 0;
    int size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool link = false;
    bool center = false;
    bool right = false;
};

enum class Key { Enter, Backspace, Left, Up, Down, Home, End };

// The watch on the game's folder: signalled once something in it may have changed.
class ChangeWatch {
  public:
    virtual ~ChangeWatch() = default;
    virtual bool signalled() = 0;
    virtual void rearm() = 0;
};

// A watch that is always signalled: every reload check reads the file's age.
class PollingWatch final : public ChangeWatch {
  public:
    bool signalled() override { return true; }
    void rearm() override {}
};

// The game file's last-write time as a DOS date-time stamp (two-second steps), -1 when the
// file is missing.
int64_t fileAge(const std::string& path);

class Runner {
  public:
    // Creates the Lua state: standard libraries, 5.0 compatibility, host functions; Keeper
    // holds the prelude's lines.
    explicit Runner(Console& console);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Where a message goes when _ALERT is not a function (default: standard error).
    void setErrorSink(std::function<void(const std::string& utf8)> sink);

    // Start-up after the file is chosen: banner, prelude, game, age, prompt. The watch (may
    // be null: no reloads) must outlive the runner.
    void start(const std::string& gamePath, ChangeWatch* watch);
    // Reruns the game when its file's age changed; true when it did.
    bool reloadCheck();

    void writePrompt();
    void runCommand();                        // Enter
    bool clickLink(int position);             // false when no link text is there
    bool keyDown(Key key, bool shift);        // true when the key is consumed
    void updateReadOnly();                    // after the mouse moved the caret
    void typeText(std::u16string_view text);  // at the end of the input, as typed

    // Runs Lua code in protected mode; an error goes to _ALERT. Code is in the game's bytes.
    bool runChunk(std::string_view code, std::string_view name);

    Console& console() { return console_; }
    const FontState& font() const { return font_; }
    Keeper& keeper() { return keeper_; }
    int inputStart() const { return inputStart_; }
    int historyPosition() const { return historyPos_; }
    GameEncoding encoding() const { return files_.encoding; }
    const std::string& gamePath() const { return path_; }
    lua_State* lua() { return L_; }

    // Host side of the Lua globals; public for the C functions that carry them.
    void print(std::string_view bytes);
    void setBackground(uint32_t color) { console_.setBackground(color); }
    FontState& fontState() { return font_; }
    void alert();  // the error value on top of the Lua stack goes to _ALERT

  private:
    void runGame();
    void replaceInput(const std::u16string& text);

    Console& console_;
    lua_State* L_ = nullptr;
    FontState font_;
    Keeper keeper_;
    GameFolder files_;
    std::string path_;
    ChangeWatch* watch_ = nullptr;
    int64_t age_ = -1;
    int inputStart_ = 0;
    int outputStart_ = 0;  // where the output the next prompt follows began
    int historyPos_ = -1;
    std::function<void(const std::string&)> errorSink_;
};

}  // namespace orvane
