#pragma once
// The quest engine: one object owns a game's whole state (script, labels, run
// state, variables, inventory) and talks to the screen only through PlayerView.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/engine/script.h"
#include "player/engine/view.h"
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

struct EngineState {
    int level = 1;
    std::vector<CallFrame> frames = std::vector<CallFrame>(2);  // index 0 is never run
    std::uint64_t run_token = 0;  // 0: no run
    bool html_block = false;
    std::string html_buffer;
    bool key_wait = false;
    std::string key_variable;
    bool input_wait = false;
    std::string input_variable;
    bool style_dirty = false;
    std::string music_file;
    std::vector<ButtonEntry> buttons;
};

// How coded quest files become text: ".qs1", ".qs3". The error is shown to the user.
struct QuestDecoder {
    std::function<bool(std::string_view extension, std::string& text, std::string& error)> decode;
};

// A block split into its statements once; lines of the quest keep theirs.
struct CachedStatement;
using CachedBlock = std::vector<CachedStatement>;

class Engine : private ValueHost {
  public:
    explicit Engine(PlayerView& view);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Loading and running.
    bool OpenQuest(const std::filesystem::path& path);
    void RunText(std::string_view text);
    void ResetGame(bool keep_quest);
    bool RestoreGame(const std::filesystem::path& path);
    void ChooseButton(int row);
    void JumpTo(std::string_view label);
    void KeyPressed(int code);
    void CompleteInput(std::string_view text);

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

    // Hooks for coded files and network includes (set by the formats layer).
    void set_decoder(QuestDecoder decoder) { decoder_ = std::move(decoder); }
    void set_include_source(IncludeSource source) { include_source_ = std::move(source); }
    // Whether the network is there for network includes; replaceable for tests.
    void set_connection_check(std::function<bool()> check) { connection_check_ = std::move(check); }
    // Where RefreshDisplay writes the HTML page; by default a private temporary
    // folder made on first use and removed with the engine.
    void set_html_folder(std::filesystem::path folder) { html_folder_ = std::move(folder); }

    ValueContext& values() { return values_; }
    const QuestScript& script() const { return script_; }
    const LabelTable& labels() const { return labels_; }
    const EngineState& state() const { return state_; }
    // Keys and lines typed go to the engine while any statement waits for them.
    bool EngineWaiting() const { return state_.key_wait || state_.input_wait; }
    // What the statement now pumping window events waits for; None while a newer
    // run, started from those events, is running on top of it.
    enum class Wait { None, Key, Input };
    Wait PendingWait() const {
        if (pending_wait_ == Wait::Key && !state_.key_wait) return Wait::None;
        if (pending_wait_ == Wait::Input && !state_.input_wait) return Wait::None;
        return pending_wait_;
    }
    PlayerView& view() { return view_; }

  private:
    // ValueHost
    void PrintLine(std::string_view text) override;
    void MarkStyleDirty() override { state_.style_dirty = true; }
    void ShowInventory(const std::vector<std::string>& rows) override { view_.ShowInventory(rows); }

    bool Superseded(std::uint64_t token) const { return state_.run_token != token; }
    CallFrame& Frame(int level);
    std::shared_ptr<const CachedBlock> MakeBlock(std::string_view text, int depth = 0) const;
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
    void PumpWait(std::int64_t ms);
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
    std::function<bool()> connection_check_;
    std::filesystem::path html_folder_;
    bool owns_html_folder_ = false;
    std::uint64_t token_counter_ = 0;
    int condition_depth_ = 0;
    std::int64_t last_events_ns_ = 0;
    int events_countdown_ = 0;
    Wait pending_wait_ = Wait::None;
    std::vector<std::shared_ptr<const CachedBlock>> line_blocks_;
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
