// The engine object: construction, hooks, the calls that start runs, and helpers
// shared by its statements.
#include "engine.h"

#include "engine_internal.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace fs = std::filesystem;

// A text is zero only if it reads as a number at all; any other text is not zero.
bool IsZero(const QuestValue& v) {
    if (v.IsNumber()) return v.number() == 0;
    return IsNumberText(v.text()) && NumberOfText(v.text()) == 0;
}

bool IsTrue(std::string_view a) {
    return EqualsNoCase(TrimBlanks(a), "true");
}

void CallStack::assign(std::size_t n, const CallFrame& frame) {
    // Every frame gets its own copy of the pending text, so the count is a product: 2 frames with
    // 5 bytes each make 10.
    frames_.assign(n, frame);
    pending_bytes_ = n * frame.pending.size();
}

void CallStack::Resize(std::size_t n) {
    // Frames about to go give back their bytes while they still exist. When the stack grows the
    // loop does not run, and new frames have nothing pending.
    for (std::size_t i = n; i < frames_.size(); ++i) pending_bytes_ -= frames_[i].pending.size();
    frames_.resize(n);
}

std::string CallStack::TakePending(std::size_t i) {
    // The size must be taken off before the move, which leaves the string's content unspecified;
    // the clear then makes the frame surely empty, so later counts stay right.
    pending_bytes_ -= frames_[i].pending.size();
    std::string work = std::move(frames_[i].pending);
    frames_[i].pending.clear();
    return work;
}

void CallStack::AppendPending(std::size_t i, std::string_view text) {
    frames_[i].pending += text;
    pending_bytes_ += text.size();
}

void ButtonRows::Extend(std::size_t n) {
    if (entries_.size() < n) entries_.resize(n);
}

namespace {
std::size_t EntryBytes(const ButtonEntry& e) {
    return e.target.size() + e.action.size() + e.text.size();
}
}  // namespace

void ButtonRows::Set(std::size_t i, ButtonEntry entry) {
    const std::size_t before = EntryBytes(entries_[i]), after = EntryBytes(entry);
    // Row i must already exist, see Extend. Only growth is checked, by subtraction so that no
    // unsigned sum can wrap: replacing 10 bytes with 30 needs 20 free. A throw here leaves the row
    // and the count unchanged.
    if (after > before && after - before > kMaxBytes - bytes_) errors::OutOfMemory();
    bytes_ = bytes_ - before + after;
    entries_[i] = std::move(entry);
}

Engine::Engine(Screen& screen, Port port, const PlayerOptions& options)
    : Engine(screen, port, options, FormatsHooks()) {}

Engine::Engine(Screen& screen, Port port, const PlayerOptions& options, EngineHooks hooks)
    : screen_(screen),
      port_(port),
      options_(options),
      values_(this) {
    loading_.decoder = std::move(hooks.decoder);
    // The lambda holds this, so the engine must stay where it was built; copying is deleted.
    loading_.include_source.fetch = [this](const std::string& address) {
        return NetworkInclude(address);
    };
    values_.set_quest_path(std::string());
    location_slot_ = values_.vars().Intern("Location");
}

Engine::~Engine() = default;

// ---------------------------------------------------------------- calls that start runs

// The run that waits is superseded: nothing more of it runs, but what it left to do when it
// ends is done, before the new call changes anything.
void Engine::Supersede() {
    if (state_.waits.suspended) {
        // The names are moved out first because the reset destroys the list's owner, and the wait
        // is gone before any variable is written.
        const std::vector<std::string> names = std::move(state_.waits.suspended->zero_after);
        state_.waits.suspended.reset();
        ZeroVariables(names);
    }
    state_.run.zero_after.clear();
    state_.waits.asked = Awaited::Run::kNone;
    state_.waits.question.reset();
    state_.waits.downloading = false;
}

// A file that cannot be read supersedes nothing: the game goes on as it was.
bool Engine::OpenQuest(const fs::path& path) { return DoOpenQuest(path); }

bool Engine::RestoreGame(const fs::path& path) { return DoRestoreGame(path); }

void Engine::ChooseButton(int row) {
    Supersede();
    DoChooseButton(row);
}

void Engine::JumpTo(std::string_view label) {
    Supersede();
    DoJumpTo(label);
}

void Engine::StopRun() {
    Supersede();
}

void Engine::ZeroVariables(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // The try is inside the loop so that one variable that cannot be set does not keep the
        // rest from being zeroed.
        try {
            values_.SetVar(name, QuestValue::Int16(0));
        } catch (const QuestError&) {
        }
    }
}

Awaited Engine::awaited() const {
    Awaited a;
    // A question comes before a suspended run. It stays set during its download, as Downloaded
    // reads the address from it, so the flag alone tells the two apart.
    if (state_.waits.question) {
        a.run = state_.waits.downloading ? Awaited::Run::kDownload : Awaited::Run::kQuestion;
        a.question = state_.waits.question->question;
    } else if (state_.waits.suspended) {
        a.run = state_.waits.suspended->kind;
        a.ms = state_.waits.suspended->ms;
    }
    a.serial = state_.waits.count;
    a.input_line = state_.waits.input_wait;
    a.keys_to_game = EngineWaiting();
    return a;
}


// ---------------------------------------------------------------- helpers

std::int32_t Engine::Colour(std::string_view variable) const {
    return ColourOf(values_.GetVar(variable));
}

fs::path Engine::QuestFile(std::string_view name) const {
    return ResolveQuestPath(loading_.script.folder, name);
}

}  // namespace tavrin
