#pragma once
// The game's state in parts, each plain copyable data: the run, the output, styles and
// media, and the waits. The engine keeps them in one GameState, so a copy of it (with the
// variables) is the whole game at that moment.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "player/engine/screen.h"

namespace tavrin {

struct ButtonEntry {
    std::string target;  // label name without ":"; empty for a phantom
    std::string action;  // statements of an xbtn, braces removed
    std::string text;    // the row as listed
};

// What the block running at a procedure level did to its level.
enum class FrameStatus {
    Idle,     // no block of this level is running
    Running,  // a block runs its statements
    Jumped,   // goto moved the line pointer: the rest of the block is dropped
    Ended,    // end or quit: the level is finished
};

// One procedure level: the next line to run, the rest of a block cut short by a
// proc call (it runs before the next line), and what its running block did.
struct CallFrame {
    std::int32_t line = 0;
    std::string pending;
    FrameStatus status = FrameStatus::Idle;
};

// The procedure levels (index 0 is never run). What they keep pending is counted: past
// kMaxPendingBytes together a procedure call fails, as deep recursion from the front of a
// long line would otherwise copy the rest of the line once per level.
class CallStack {
  public:
    static constexpr std::size_t kMaxPendingBytes = std::size_t{64} << 20;

    CallStack() : frames_(2) {}
    std::size_t size() const { return frames_.size(); }
    // A frame's pending work changes only through the calls below.
    CallFrame& operator[](std::size_t i) { return frames_[i]; }
    const CallFrame& operator[](std::size_t i) const { return frames_[i]; }
    void assign(std::size_t n, const CallFrame& frame);
    void resize(std::size_t n) {
        if (n != frames_.size()) Resize(n);
    }
    std::string TakePending(std::size_t i);
    void AppendPending(std::size_t i, std::string_view text);
    std::size_t PendingBytes() const { return pending_bytes_; }

  private:
    void Resize(std::size_t n);
    std::vector<CallFrame> frames_;
    std::size_t pending_bytes_ = 0;
};

// The button rows' entries. Past kMaxButtons rows or kMaxBytes of their texts together a
// button statement fails, so a quest adding buttons in a loop cannot take the memory.
class ButtonRows {
  public:
    static constexpr std::size_t kMaxButtons = 10'000;
    static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;

    std::size_t size() const { return entries_.size(); }
    const ButtonEntry& operator[](std::size_t i) const { return entries_[i]; }
    void clear() {
        entries_.clear();
        bytes_ = 0;
    }
    // Makes rows up to n, empty.
    void Extend(std::size_t n);
    // Replaces row i; throws the out of memory error past kMaxBytes.
    void Set(std::size_t i, ButtonEntry entry);
    std::size_t Bytes() const { return bytes_; }

  private:
    std::vector<ButtonEntry> entries_;
    std::size_t bytes_ = 0;
};

// The HTML page being built; past this a print fails and further lines of an HTML block go.
inline constexpr std::size_t kMaxHtmlBytes = std::size_t{16} << 20;

// A block split into its statements once; lines of the quest keep theirs.
struct CachedStatement;
using CachedBlock = std::vector<CachedStatement>;
struct KnownLocation;

// Where a run that returned waiting goes on: the rest of the block it was running.
struct Suspension {
    Awaited::Run kind = Awaited::Run::kNone;
    std::int64_t ms = 0;
    std::uint64_t token = 0;  // the run's; another run supersedes it
    int level = 1;
    std::shared_ptr<const CachedBlock> block;
    std::size_t next = 0;  // the statement of `block` that runs next
    // Variables set to 0 once the run ends, also when it is superseded.
    std::vector<std::string> zero_after;
};

// A dialog the game waits to have answered, and what the answer completes.
struct PendingQuestion {
    Question question;
    std::string variable;  // MsgBox, input_box: the variable the answer goes to
    std::string label;     // save: where the saved game goes on
};

// The run: its procedure levels and which run it is.
struct RunState {
    int level = 1;
    CallStack frames;
    std::uint64_t token = 0;       // the running or waiting run's; 0: no run
    std::uint64_t last_token = 0;  // the last one handed out
    int line_if_depth = 0;         // ifs of the current line taken apart at run time
    // Variables set to 0 once the run running ends.
    std::vector<std::string> zero_after;
};

// What the game shows besides the screen's text: the HTML page being built and the rows
// behind the buttons.
struct Output {
    bool html_block = false;  // the lines up to "</html>" go to the page
    std::string html_buffer;
    ButtonRows buttons;
};

// The styles waiting to be applied and the music playing.
struct StylesMedia {
    bool style_dirty = false;
    std::string music_file;
    bool music_playing = false;  // since the music started, until it stopped or ended
};

// What the game waits for: a key or a line for a variable, a dialog's answer, and the run
// that returned waiting.
struct Waits {
    bool key_wait = false;
    std::string key_variable;
    bool input_wait = false;
    std::string input_variable;
    // The dialog waiting; whether the network include it asked about is downloading.
    std::optional<PendingQuestion> question;
    bool downloading = false;
    std::optional<Suspension> suspended;
    // The wait the statement running asks for, and its time for a pause.
    Awaited::Run asked = Awaited::Run::kNone;
    std::int64_t asked_ms = 0;
    std::uint64_t count = 0;  // runs that returned waiting
};

// The game as it stands, apart from its variables and its quest.
struct GameState {
    RunState run;
    Output output;
    StylesMedia media;
    Waits waits;
};
static_assert(std::is_copy_constructible_v<GameState> && std::is_copy_assignable_v<GameState>);

}  // namespace tavrin
