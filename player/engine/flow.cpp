// Flow of control: goto, proc, locations, quit and forget_procs.
#include "engine.h"

#include "engine_internal.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace {

constexpr int kMaxLevel = 32767;  // the procedure level is a 16-bit number

}  // namespace

bool Engine::Jump(std::optional<int> label_line, bool procedure) {
    if (procedure) {
        if (state_.run.level >= kMaxLevel) errors::Overflow();
        // The rest of the running block waits at the caller's level until the call returns.
        if (running_rest_) {
            std::size_t rest = 0;
            for (const CachedStatement* p = running_rest_; p != running_end_; ++p)
                rest += p->text.size() + kCrLf.size();
            if (rest > CallStack::kMaxPendingBytes - state_.run.frames.PendingBytes())
                errors::OutOfMemory();
        }
        ++state_.run.level;
        Frame(state_.run.level).status = FrameStatus::Running;
    }
    CallFrame& frame = Frame(state_.run.level);
    if (!label_line) {
        frame.status = FrameStatus::Running;
        if (procedure) --state_.run.level;
        return false;
    }
    frame.line = *label_line + 1;
    return true;
}

void Engine::TransferControl(std::string_view name, bool procedure) {
    const std::string_view n = TrimBlanks(name);
    std::string key;
    key.reserve(n.size() + 1);
    key += ':';
    key.append(n);
    if (Jump(loading_.labels.Find(key), procedure)) EnterLocation(n);
}

void Engine::FindLabel(const KnownLocation& to) {
    to.line = loading_.labels.Find(":" + to.name);
    to.labels_seen = loading_.labels_version;
}

std::unique_ptr<KnownLocation> Engine::MakeLocation(std::string_view name) {
    auto at = std::make_unique<KnownLocation>();
    at->name = std::string(TrimBlanks(name));
    at->counted = !StartsWithNoCase(at->name, "COMMON");
    at->count_name = "count_" + at->name;
    // Slots are places, not variables: nothing comes into being until a visit is counted.
    at->count_slot = values_.vars().Intern(at->count_name);
    at->name_slot = values_.vars().Intern(at->name);
    return at;
}

// The count is a 32-bit integer: a counter holding another number, or a text that reads as
// one, goes on from it rounded, and one holding any other text fails the entry.
void Engine::CountVisitFrom(VariableStore::Slot counter, std::string_view name) {
    VariableStore& vars = values_.vars();
    const std::int32_t next = RoundToInt32(AsNumber(vars.Get(counter)).number() + 1);
    vars.SetNumber(counter, QuestValue::Kind::Int32, next, name);
}

void Engine::EnterLocation(std::string_view name) {
    const std::string_view n = TrimBlanks(name);
    SetLocation(n);
    if (StartsWithNoCase(n, "COMMON")) return;
    // The counter's name is looked up once for a location entered again and again.
    std::string& counter = counter_name_;
    const std::size_t old_size = counter.size();
    const bool same_as_before = [&] {
        if (OptionOn(Option::CountVisitsByName)) {
            if (std::string_view(counter) == n) return true;
            counter.assign(n);
        } else {
            const std::string_view prefix = "count_";
            if (counter.size() == n.size() + prefix.size() && counter.starts_with(prefix) &&
                std::string_view(counter).substr(prefix.size()) == n)
                return true;
            counter.assign(prefix);
            counter.append(n);
        }
        return false;
    }();
    if (!same_as_before || old_size == 0) counter_slot_ = values_.vars().Intern(counter);
    CountVisit(counter_slot_, counter);
}

void Engine::DoJumpTo(std::string_view label) {
    state_.run.level = 1;
    TransferControl(label, false);
    Run("");
}

void Engine::Quit() {
    Frame(state_.run.level).status = FrameStatus::Ended;
    loading_.labels.list.clear();
    values_.InvRefresh();
    ClearButtonList();
    state_.run.level = 0;
    Frame(0).line = static_cast<std::int32_t>(loading_.script.lines.size());
}

void Engine::ForgetProcs() {
    const std::int32_t line = Frame(state_.run.level).line;
    Frame(1).line = line;
    state_.run.level = 1;
}

}  // namespace tavrin
