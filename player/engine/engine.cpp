// The engine object: construction, hooks, the calls that start runs, and helpers
// shared by its statements.
#include "player/engine/engine.h"

#include "player/engine/engine_internal.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace fs = std::filesystem;

bool IsZero(const QuestValue& v) {
    if (v.IsNumber()) return v.number() == 0;
    return IsNumberText(v.text()) && NumberOfText(v.text()) == 0;
}

bool IsTrue(std::string_view a) {
    return EqualsNoCase(TrimBlanks(a), "true");
}

void CallStack::assign(std::size_t n, const CallFrame& frame) {
    frames_.assign(n, frame);
    pending_bytes_ = n * frame.pending.size();
}

void CallStack::resize(std::size_t n) {
    for (std::size_t i = n; i < frames_.size(); ++i) pending_bytes_ -= frames_[i].pending.size();
    frames_.resize(n);
}

std::string CallStack::TakePending(std::size_t i) {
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
    if (after > before && after - before > kMaxBytes - bytes_) errors::OutOfMemory();
    bytes_ = bytes_ - before + after;
    entries_[i] = std::move(entry);
}

Engine::Engine(PlayerView& view) : Engine(view, FormatsHooks(view)) {}

Engine::Engine(PlayerView& view, EngineHooks hooks)
    : view_(view),
      values_(this),
      decoder_(std::move(hooks.decoder)),
      include_source_(std::move(hooks.include_source)) {
    values_.set_quest_path(std::string());
}

Engine::~Engine() = default;

// ---------------------------------------------------------------- calls that start runs

void Engine::StartOrQueue(std::function<void()> call) {
    if (active_ > 0) {
        // Called from the event pump of a run: that run ends first, untouched.
        queued_.push_back(std::move(call));
        Supersede();
        return;
    }
    struct Outermost {
        Engine& e;
        explicit Outermost(Engine& engine) : e(engine) { ++e.active_; }
        ~Outermost() {
            --e.active_;
            if (e.active_ == 0) e.queued_.clear();  // only left when a call threw
        }
    } outermost(*this);
    // A step the quest cannot take (a variable past the limits when a button is chosen, say)
    // is abandoned; the player goes on.
    const auto run = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const QuestError&) {
        }
    };
    run(call);
    // Queued calls run one after another at this depth, so choices made during
    // waits never pile up on the stack.
    while (!queued_.empty()) {
        std::function<void()> next = std::move(queued_.front());
        queued_.pop_front();
        run(next);
    }
}

void Engine::StopRun() {
    queued_.clear();
    if (active_ > 0) Supersede();
}

bool Engine::StartOrQueueVerb(std::function<bool()> verb) {
    if (active_ > 0) {
        StartOrQueue([verb = std::move(verb)] { verb(); });
        return true;
    }
    bool done = false;
    StartOrQueue([&] { done = verb(); });
    return done;
}

bool Engine::OpenQuest(const fs::path& path) {
    return StartOrQueueVerb([this, path] { return DoOpenQuest(path); });
}

bool Engine::RestoreGame(const fs::path& path) {
    return StartOrQueueVerb([this, path] { return DoRestoreGame(path); });
}

void Engine::RunText(std::string_view text) {
    StartOrQueue([this, text = std::string(text)] { Run(text); });
}

void Engine::ChooseButton(int row) {
    StartOrQueue([this, row] { DoChooseButton(row); });
}

void Engine::JumpTo(std::string_view label) {
    StartOrQueue([this, label = std::string(label)] { DoJumpTo(label); });
}

// ---------------------------------------------------------------- helpers

bool Engine::OptionOn(Option option) const {
    if (options_) {
        switch (option) {
            case Option::Sounds:
                return options_->sounds;
            case Option::Music:
                return options_->music;
            case Option::Pictures:
                return options_->pictures;
            case Option::CountVisitsByName:
                return options_->count_visits_by_name;
            case Option::PinnedWindows:
                return options_->pinned_windows;
        }
        return false;
    }
    // The menu items' names.
    switch (option) {
        case Option::Sounds:
            return view_.OptionOn("Zvuk");
        case Option::Music:
            return view_.OptionOn("Music");
        case Option::Pictures:
            return view_.OptionOn("pic");
        case Option::CountVisitsByName:
            return view_.OptionOn("mark");
        case Option::PinnedWindows:
            return view_.OptionOn("clocwindow");
    }
    return false;
}

CallFrame& Engine::Frame(int level) {
    const std::size_t n = static_cast<std::size_t>(level) + 1;
    if (state_.frames.size() < n) state_.frames.resize(n);
    return state_.frames[static_cast<std::size_t>(level)];
}

std::int32_t Engine::Colour(std::string_view variable) const {
    return ColourOf(values_.GetVar(variable));
}

fs::path Engine::QuestFile(std::string_view name) const {
    return ResolveQuestPath(script_.folder, name);
}

}  // namespace tavrin
