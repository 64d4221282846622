#pragma once
// The quest engine: one object owns a game's whole state (script, labels, run
// state, variables, inventory) and talks to the screen only through PlayerView.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/engine/port.h"
#include "player/engine/screen.h"
#include "player/engine/session.h"
#include "player/engine/snapshot.h"
#include "player/script/grammar.h"
#include "player/script/script.h"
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
    bool music_playing = false;  // since the music started, until it stopped or ended
    ButtonRows buttons;
};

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

// How a quest file's bytes become quest text: coded files (".qs1", ".qs3") are
// decoded, others pass unchanged. On failure the error is shown to the user.
struct QuestDecoder {
    std::function<bool(const std::filesystem::path& file, std::string& text, std::string& error)>
        decode;
};

// What the engine is handed from the file formats layer.
struct EngineHooks {
    QuestDecoder decoder;
};

// The hooks of the formats layer: the decoder of coded files.
EngineHooks FormatsHooks();

// A dialog the game waits to have answered, and what the answer completes.
struct PendingQuestion {
    Question question;
    std::string variable;  // MsgBox, input_box: the variable the answer goes to
    std::string label;     // save: where the saved game goes on
};

class Engine : private ValueHost {
  public:
    // The screen and the options stay the caller's and must outlive the engine.
    Engine(Screen& screen, Port port, const PlayerOptions& options, EngineHooks hooks);
    // With the formats layer's hooks.
    Engine(Screen& screen, Port port, const PlayerOptions& options);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Calls that start a run. A run that waits is superseded first; each call returns once
    // its own run stops or waits (awaited() then says for what). OpenQuest and RestoreGame
    // report false when the file cannot be read or decoded (the frontend was told why).
    bool OpenQuest(const std::filesystem::path& path);
    // Ends every wait and the run waiting; the view and the game start afresh.
    void ResetGame(bool keep_quest);
    bool RestoreGame(const std::filesystem::path& path);
    void ChooseButton(int row);
    void JumpTo(std::string_view label);
    // Answers to the statement waiting for a key or a line; ignored when none waits. The
    // run of that statement goes on unless another run has superseded it.
    void KeyPressed(int code);
    void CompleteInput(std::string_view text);
    // Answers to the dialog waiting (awaited() kQuestion); false, changing nothing, when no
    // dialog of that kind waits. The rest of the statement that asked runs, then the rest of
    // its run. A network include's question takes the button too: Yes lets it download.
    bool AnswerMessage(int button);
    bool AnswerText(std::string_view text);
    bool AnswerSaveFile(const std::filesystem::path& file);
    // The text of the network include awaited for download (empty: it failed or was
    // cancelled); the quest is loaded afresh with it. False when no download is awaited.
    bool Downloaded(std::string text);
    // A run waiting for a pause's end or for its turn goes on.
    void Continue();
    // Drops the run that waits; the waits of statements stay.
    void StopRun();
    // What the game waits for now.
    Awaited awaited() const;
    // A dialog or a download waits for its answer.
    bool asking() const { return question_.has_value(); }

    // Inventory actions: the item key of a list row ("INV" for the heading row),
    // the actions offered for it (empty: none), and running one of them.
    std::string ItemKey(int row) const;
    std::vector<std::string> PrepareActions(std::string_view item_key) const;
    std::string ActionLabel(std::string_view item_key, std::string_view action) const;
    void RunAction(std::string_view item_key, std::string_view action);
    // A press on picture n of the picture window (n = 1: the main picture) at a
    // position in twips, with button 1 left, 2 right, 4 middle.
    void PictureClick(int n, double x_twips, double y_twips, int button);

    // The whole game; the parts unchanged since `before` are shared with it.
    GameSnapshot Snapshot(const GameSnapshot* before = nullptr) const;
    // Puts a snapshot back: the game, its screen and its music are as they were when it was
    // taken, and nothing runs. A snapshot without the quest's lines keeps the quest open.
    void Restore(const GameSnapshot& snapshot);

    // Pieces of the run, public for the tests.
    static std::string SplitStatements(std::string_view line);
    std::string Substitute(std::string text) { return values_.Substitute(std::move(text)); }
    std::string ChooseBranch(std::string_view text);
    bool EvalCondition(std::string_view condition) { return values_.EvalCondition(condition); }
    void RefreshDisplay();
    void ApplyStyles();
    void MusicUpdate() override;
    // The music reached its end: it counts as stopped, and plays again while it may.
    void MusicEnded();
    void StopMusic();
    // The colour scheme of the options applied to the colour variables and the panels.
    void ApplyColours();
    // The pictures option turned off: the main picture and the background go.
    void HidePictures();

    // Applies a quest's own settings file as the quest opens: after the reset and the
    // QuestOpening notice, before the run.
    void set_quest_settings_reader(std::function<void(const std::filesystem::path&)> read) {
        read_quest_settings_ = std::move(read);
    }
    // Network includes are asked about and fetched unless turned off.
    void set_network_includes(bool on) { network_includes_ = on; }
    // Where RefreshDisplay writes the HTML page; by default a private temporary
    // folder made on first use and removed with the engine.
    void set_html_folder(std::filesystem::path folder) { html_folder_ = std::move(folder); }

    ValueContext& values() { return values_; }
    const ValueContext& values() const { return values_; }
    const QuestScript& script() const { return script_; }
    const LabelTable& labels() const { return labels_; }
    const EngineState& state() const { return state_; }
    // About the bytes the blocks kept for the lines run take.
    std::size_t CachedLineBytes() const { return line_blocks_.Bytes(); }
    // Keys and lines typed go to the engine while any statement waits for them.
    bool EngineWaiting() const { return state_.key_wait || state_.input_wait; }

  private:
    // ValueHost
    void PrintLine(std::string_view text) override;
    void MarkStyleDirty() override { state_.style_dirty = true; }
    void ShowInventory(const std::vector<std::string>& rows) override { screen_.SetInventory(rows); }

    // Every call that starts a run supersedes the run that waits.
    void Supersede();
    // The statement running asks: its run returns waiting for the answer.
    void AskQuestion(PendingQuestion question);
    // `again`: the load goes on after a network include was fetched; the frontend heard of
    // the opening already.
    bool DoOpenQuest(const std::filesystem::path& path, bool again = false);
    // The text of a network include for the load; an unknown one is noted, and the load asks
    // about it once it has read the quest.
    std::string NetworkInclude(const std::string& address);
    void WriteSavedGame(std::string_view label, const std::filesystem::path& chosen);
    bool DoRestoreGame(const std::filesystem::path& path);
    void DoJumpTo(std::string_view label);
    // Starts a run from `text` (empty: the next line) and runs it until it stops or waits.
    // A whole run, a saved game's, runs every statement however many there are.
    void Run(std::string_view text, bool whole = false);
    void Loop(std::shared_ptr<const CachedBlock> block, std::size_t next);
    // The run stops waiting: the rest of `block` from `next` on waits with it.
    void Suspend(std::shared_ptr<const CachedBlock> block, std::size_t next);
    // The run has stopped: what it left to do at its end is done.
    void RunEnded();
    // Goes on with the waiting run when it waits for `kind`.
    void Resume(Awaited::Run kind);
    void ZeroVariables(const std::vector<std::string>& names);
    enum class Option { Sounds, Music, Pictures, CountVisitsByName, PinnedWindows };
    bool OptionOn(Option option) const {
        switch (option) {
            case Option::Sounds:
                return options_.sounds;
            case Option::Music:
                return options_.music;
            case Option::Pictures:
                return options_.pictures;
            case Option::CountVisitsByName:
                return options_.count_visits_by_name;
            case Option::PinnedWindows:
                return options_.pinned_windows;
        }
        return false;
    }
    // The frame of a level, made if needed.
    CallFrame& Frame(int level) {
        const std::size_t n = static_cast<std::size_t>(level) + 1;
        if (state_.frames.size() < n) state_.frames.resize(n);
        return state_.frames[static_cast<std::size_t>(level)];
    }
    // With keep_rest, the statements past the block's limit are its last part, RunAs::Rest.
    std::shared_ptr<const CachedBlock> MakeBlock(std::string_view text, int depth = 0,
                                                 bool keep_rest = false);
    // The line's block, kept until the lines' blocks are next made afresh.
    const CachedBlock* LineBlock(std::size_t line);
    // The branch an if statement chooses; nullptr when the if fails. A branch made afresh
    // goes to `owner`, which then keeps it.
    const CachedBlock* Branch(const CachedStatement& statement,
                              std::shared_ptr<const CachedBlock>& owner);
    void Execute(int entry, std::string_view s);
    void Print(std::string_view a);
    void PrintWithBreak(std::string_view a);
    void AddButtonStatement(std::string_view a, bool with_action);
    void ClearButtonList();
    void DoChooseButton(int row);
    void TransferControl(std::string_view name, bool procedure);
    void TransferControl(const KnownLocation& to, bool procedure);
    // Moves the level's line pointer past the label's line (a procedure first adds a level);
    // false, changing nothing, when there is no such label.
    bool Jump(std::optional<int> label_line, bool procedure);
    void EnterLocation(std::string_view name);
    void EnterLocation(const KnownLocation& at);
    void SetLocation(std::string_view name) {
        values_.vars().SetText(location_slot_, name, "Location");
    }
    void CountVisit(VariableStore::Slot counter, std::string_view name);
    void CountVisitFrom(VariableStore::Slot counter, std::string_view name);
    void FindLabel(const KnownLocation& to);
    std::unique_ptr<KnownLocation> MakeLocation(std::string_view name);
    void Quit();
    void ForgetProcs();
    void Instr(std::string_view a);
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
    void ClearPictures();
    std::filesystem::path QuestFile(std::string_view name) const;
    std::int32_t Colour(std::string_view variable) const;

    Screen& screen_;
    Port port_;
    const PlayerOptions& options_;
    ValueContext values_;
    QuestScript script_;
    LabelTable labels_;
    // Counts the changes of the labels, so a jump that found its label once looks again
    // only after a change.
    std::uint64_t labels_version_ = 1;
    EngineState state_;
    QuestDecoder decoder_;
    IncludeSource include_source_;
    bool network_includes_ = true;
    // The dialog waiting; whether the network include it asked about is downloading.
    std::optional<PendingQuestion> question_;
    bool downloading_ = false;
    // The quest whose load waits for a network include, the include asked about, and the
    // includes known while it loads (declined or failed ones empty).
    std::filesystem::path opening_;
    std::optional<std::string> network_wanted_;
    std::map<std::string, std::string> network_files_;
    std::function<void(const std::filesystem::path&)> read_quest_settings_;
    std::filesystem::path html_folder_;
    std::unique_ptr<TempFolder> own_html_folder_;
    std::uint64_t token_counter_ = 0;
    // Slots of the variables that entering a location writes, for the last location entered.
    VariableStore::Slot location_slot_ = 0;
    std::string counter_name_;
    VariableStore::Slot counter_slot_ = 0;
    int line_if_depth_ = 0;  // ifs of the current line taken apart at run time
    // The run that waits, if any; a wait the statement running asks for; what the run
    // running does once it ends.
    std::optional<Suspension> suspended_;
    Awaited::Run wait_asked_ = Awaited::Run::kNone;
    std::int64_t wait_ms_ = 0;
    std::vector<std::string> zero_after_run_;
    std::uint64_t waits_ = 0;  // runs that returned waiting
    // Each line's statements, compiled when the line first runs, in pages made on first use
    // so the lines a game never runs cost no memory.
    class LineBlocks {
      public:
        void Reset(std::size_t lines) {
            pages_.clear();
            pages_.resize((lines + kPageSize - 1) / kPageSize);
            bytes_ = 0;
        }
        // The line's block if it is kept.
        const CachedBlock* Find(std::size_t line) const {
            const std::size_t p = line / kPageSize;
            if (p >= pages_.size() || !pages_[p]) return nullptr;
            return (*pages_[p])[line % kPageSize].get();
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
    // The rest of the block whose statement runs, the pending work a procedure call would leave.
    const CachedStatement* running_rest_ = nullptr;  // the statements after it; null: none runs
    const CachedStatement* running_end_ = nullptr;
};

}  // namespace tavrin
