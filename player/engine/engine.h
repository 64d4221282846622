#pragma once
// The quest engine: one object owns a game's whole state (script, labels, run
// state, variables, inventory) and talks to the screen only through PlayerView.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/engine/script.h"
#include "player/engine/view.h"
#include "player/values/files.h"
#include "player/values/values.h"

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
    void resize(std::size_t n);
    std::string TakePending(std::size_t i);
    void AppendPending(std::size_t i, std::string_view text);
    std::size_t PendingBytes() const { return pending_bytes_; }

  private:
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

struct EngineState {
    int level = 1;
    CallStack frames;
    std::uint64_t run_token = 0;  // 0: no run
    bool html_block = false;
    std::string html_buffer;
    bool key_wait = false;
    std::string key_variable;
    bool input_wait = false;
    std::string input_variable;
    bool style_dirty = false;
    std::string music_file;
    ButtonRows buttons;
};

// How a quest file's bytes become quest text: coded files (".qs1", ".qs3") are
// decoded, others pass unchanged. On failure the error is shown to the user.
struct QuestDecoder {
    std::function<bool(const std::filesystem::path& file, std::string& text, std::string& error)>
        decode;
};

// What the engine is handed from the file formats layer.
struct EngineHooks {
    QuestDecoder decoder;
    IncludeSource include_source;
};

// The hooks of the formats layer: the decoder of coded files and the network include,
// which asks and reports through the view. Made by the session; the one-argument Engine
// constructor uses them too.
EngineHooks FormatsHooks(PlayerView& view);

// The menu options a game consults.
struct PlayerOptions {
    bool sounds = true;
    bool music = true;
    bool pictures = true;
    bool count_visits_by_name = false;  // a location's own name counts its visits
    bool pinned_windows = false;        // quests may not resize the window
    bool one_click = false;             // one click on an inventory row runs its first action
    bool inventory_panel = true;
};

// A block split into its statements once; lines of the quest keep theirs.
struct CachedStatement;
struct CompiledCondition;
using CachedBlock = std::vector<CachedStatement>;

class Engine : private ValueHost {
  public:
    explicit Engine(PlayerView& view);
    Engine(PlayerView& view, EngineHooks hooks);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Loading and running. A call that starts a run (OpenQuest, RestoreGame, RunText,
    // ChooseButton, JumpTo, RunAction, PictureClick) made while a run is going on, from
    // the view's event pump, is queued: the running run is superseded, every wait and
    // the run loop return at once, and the queued call runs when the outermost engine
    // call has unwound. A queued OpenQuest or RestoreGame reports true; its failure is
    // shown through the view.
    bool OpenQuest(const std::filesystem::path& path);
    void RunText(std::string_view text);
    // Takes effect at once; a run going on is superseded.
    void ResetGame(bool keep_quest);
    bool RestoreGame(const std::filesystem::path& path);
    void ChooseButton(int row);
    void JumpTo(std::string_view label);
    // Answers to the statement waiting for a key or a line; ignored when none waits.
    void KeyPressed(int code);
    void CompleteInput(std::string_view text);
    // Supersedes a run going on, so that it unwinds, and drops the calls queued behind it.
    void StopRun();
    // A run is on the stack (the caller is inside the view's event pump).
    bool Running() const { return active_ > 0; }

    // Inventory actions: the item key of a list row ("INV" for the heading row),
    // the actions offered for it (empty: none), and running one of them.
    std::string ItemKey(int row) const;
    std::vector<std::string> PrepareActions(std::string_view item_key) const;
    std::string ActionLabel(std::string_view item_key, std::string_view action) const;
    void RunAction(std::string_view item_key, std::string_view action);
    // A press on picture n of the picture window (n = 1: the main picture) at a
    // position in twips, with button 1 left, 2 right, 4 middle.
    void PictureClick(int n, double x_twips, double y_twips, int button);

    // Pieces of the run, public for the window and the tests.
    void ExecuteStatement(std::string_view statement);
    static std::string SplitStatements(std::string_view line);
    std::string Substitute(std::string_view text);
    std::string ChooseBranch(std::string_view text);
    bool EvalCondition(std::string_view condition) override;
    std::string ResolveParentheses(std::string_view condition);
    void RefreshDisplay();
    void ApplyStyles();
    void MusicUpdate() override;

    // Hooks for coded files and network includes.
    void set_decoder(QuestDecoder decoder) { decoder_ = std::move(decoder); }
    void set_include_source(IncludeSource source) { include_source_ = std::move(source); }
    // Where RefreshDisplay writes the HTML page; by default a private temporary
    // folder made on first use and removed with the engine.
    void set_html_folder(std::filesystem::path folder) { html_folder_ = std::move(folder); }
    // The options the game consults; unset, the view's menu check marks are asked.
    void set_options(const PlayerOptions* options) { options_ = options; }

    ValueContext& values() { return values_; }
    const ValueContext& values() const { return values_; }
    const QuestScript& script() const { return script_; }
    const LabelTable& labels() const { return labels_; }
    const EngineState& state() const { return state_; }
    // About the bytes the blocks kept for the lines run take.
    std::size_t CachedLineBytes() const { return line_blocks_.Bytes(); }
    // Keys and lines typed go to the engine while any statement waits for them.
    bool EngineWaiting() const { return state_.key_wait || state_.input_wait; }
    // What the statement now pumping window events waits for; None once its run has
    // been superseded or the wait answered.
    enum class Wait { None, Pause, Key, Input };
    Wait PendingWait() const {
        if (wait_ == Wait::None || state_.run_token != wait_token_) return Wait::None;
        if (wait_ == Wait::Key && !state_.key_wait) return Wait::None;
        if (wait_ == Wait::Input && !state_.input_wait) return Wait::None;
        return wait_;
    }
    PlayerView& view() { return view_; }

  private:
    // ValueHost
    void PrintLine(std::string_view text) override;
    void MarkStyleDirty() override { state_.style_dirty = true; }
    void ShowInventory(const std::vector<std::string>& rows) override { view_.ShowInventory(rows); }

    bool Superseded(std::uint64_t token) const { return state_.run_token != token; }
    // Runs a call that starts a run now, or queues it behind the run going on.
    void StartOrQueue(std::function<void()> call);
    // The same for a call that reports success: true when queued, its own answer when run now.
    bool StartOrQueueVerb(std::function<bool()> verb);
    void Supersede() { state_.run_token = ++token_counter_; }
    bool DoOpenQuest(const std::filesystem::path& path);
    bool DoRestoreGame(const std::filesystem::path& path);
    void DoChooseButton(int row);
    void DoJumpTo(std::string_view label);
    void DoPictureClick(int n, double x_twips, double y_twips, int button);
    void Run(std::string_view text);
    enum class Option { Sounds, Music, Pictures, CountVisitsByName, PinnedWindows };
    bool OptionOn(Option option) const;
    CallFrame& Frame(int level);
    std::shared_ptr<const CachedBlock> MakeBlock(std::string_view text, int depth = 0);
    std::shared_ptr<const CachedBlock> LineBlock(std::size_t line);
    // The branch an if statement chooses; nullptr when the if fails.
    std::shared_ptr<const CachedBlock> Branch(const CachedStatement& statement);
    void Execute(int entry, std::string_view s);
    void Print(std::string_view a);
    void PrintWithBreak(std::string_view a);
    void AddButtonStatement(std::string_view a, bool with_action);
    void ClearButtonList();
    void TransferControl(std::string_view name, bool procedure);
    void EnterLocation(std::string_view name);
    void Quit();
    void ForgetProcs();
    void Instr(std::string_view a);
    // Pumps events for ms milliseconds; false when the run was superseded meanwhile.
    bool PumpWait(std::int64_t ms);
    void Pause(std::string_view a);
    void AnyKey(std::string_view a);
    void Input(std::string_view a);
    void InputBox(std::string_view a);
    void MsgBox(std::string_view a);
    void Tokens(std::string_view a);
    void Play(std::string_view a);
    void Html(std::string_view a);
    void HtmlBlock(std::string_view s);
    void InvVisible(std::string_view a);
    void SaveGame(std::string_view a);
    bool SimpleCondition(std::string c);
    bool Compare(std::string_view op, const QuestValue& left, const QuestValue& right) const;
    // Conditions taken apart once; nullptr-free: what cannot be compiled is kept as text.
    std::unique_ptr<CompiledCondition> CompileCondition(std::string_view condition, int depth);
    bool RunCondition(const CompiledCondition& c);
    void ProcessEventsThrottled();
    std::filesystem::path QuestFile(std::string_view name) const;
    std::int32_t Colour(std::string_view variable) const;

    PlayerView& view_;
    ValueContext values_;
    QuestScript script_;
    LabelTable labels_;
    EngineState state_;
    QuestDecoder decoder_;
    IncludeSource include_source_;
    std::filesystem::path html_folder_;
    std::unique_ptr<TempFolder> own_html_folder_;
    const PlayerOptions* options_ = nullptr;
    int active_ = 0;  // engine calls on the stack that started runs
    std::deque<std::function<void()>> queued_;
    std::uint64_t token_counter_ = 0;
    int condition_depth_ = 0;
    // Slots of the variables that entering a location writes, for the last location entered.
    std::optional<VariableStore::Slot> location_slot_;
    std::string counter_name_;
    VariableStore::Slot counter_slot_ = 0;
    int line_if_depth_ = 0;  // ifs of the current line taken apart at run time
    std::int64_t last_events_ns_ = 0;
    int events_countdown_ = 0;
    Wait wait_ = Wait::None;
    std::uint64_t wait_token_ = 0;
    // Each line's statements, compiled when the line first runs, in pages made on first use
    // so the lines a game never runs cost no memory.
    class LineBlocks {
      public:
        void Reset(std::size_t lines) {
            pages_.clear();
            pages_.resize((lines + kPageSize - 1) / kPageSize);
            bytes_ = 0;
        }
        std::shared_ptr<const CachedBlock>& operator[](std::size_t line) {
            if (line / kPageSize >= pages_.size()) pages_.resize(line / kPageSize + 1);
            std::unique_ptr<Page>& page = pages_[line / kPageSize];
            if (!page) page = std::make_unique<Page>();
            return (*page)[line % kPageSize];
        }
        // About the bytes the blocks stored take, as the engine counts them when it stores one.
        void Count(std::size_t bytes) { bytes_ += bytes; }
        std::size_t Bytes() const { return bytes_; }

      private:
        static constexpr std::size_t kPageSize = 64;
        using Page = std::array<std::shared_ptr<const CachedBlock>, kPageSize>;
        std::vector<std::unique_ptr<Page>> pages_;
        std::size_t bytes_ = 0;
    };
    LineBlocks line_blocks_;
    // The block and statement running, for the pending work a procedure call would leave.
    const CachedBlock* running_block_ = nullptr;
    std::size_t running_index_ = 0;
};

// The "==" comparison: "?", "*", "#" and "[list]" patterns, letter case ignored.
bool MatchesPattern(std::string_view text, std::string_view pattern);

// An if statement taken apart (the text after "if"): the condition, the then part
// (which cannot be cut out when ELSE follows THEN at once) and the else part.
struct IfParts {
    std::string_view condition;
    std::string_view then_part;
    std::string_view else_part;
    bool then_fails = false;
};
IfParts ParseIf(std::string_view text);

}  // namespace tavrin
