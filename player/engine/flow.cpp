// Flow of control: goto, proc, locations, quit and forget_procs.
#include "engine.h"

#include "engine_internal.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace {

constexpr int kMaxLevel = 32767;  // the procedure level is a 16-bit number

}  // namespace

void Engine::TransferControl(std::string_view name, bool procedure) {
    if (procedure) {
        if (state_.level >= kMaxLevel) errors::Overflow();
        // The rest of the running block waits at the caller's level until the call returns.
        if (running_block_) {
            std::size_t rest = 0;
            for (std::size_t k = running_index_ + 1; k < running_block_->size(); ++k)
                rest += (*running_block_)[k].text.size() + kCrLf.size();
            if (rest > CallStack::kMaxPendingBytes - state_.frames.PendingBytes())
                errors::OutOfMemory();
        }
        ++state_.level;
        Frame(state_.level).status = FrameStatus::Running;
    }
    const std::string_view n = TrimBlanks(name);
    CallFrame& frame = Frame(state_.level);
    std::string key;
    key.reserve(n.size() + 1);
    key += ':';
    key.append(n);
    const std::optional<int> line = labels_.Find(key);
    if (!line) {
        frame.status = FrameStatus::Running;
        if (procedure) --state_.level;
        return;
    }
    frame.line = *line + 1;
    EnterLocation(n);
}

void Engine::EnterLocation(std::string_view name) {
    const std::string_view n = TrimBlanks(name);
    // The two names are looked up once; a loop enters the same location again and again.
    if (!location_slot_) location_slot_ = values_.vars().Intern("Location");
    values_.vars().Set(*location_slot_, QuestValue::Text(std::string(n)), "Location");
    if (StartsWithNoCase(n, "COMMON")) return;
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
    VariableStore& vars = values_.vars();
    const QuestValue count = AsNumber(vars.Get(counter_slot_));
    vars.Set(counter_slot_, QuestValue::Int32(RoundToInt32(count.number() + 1)), counter);
}

void Engine::DoJumpTo(std::string_view label) {
    state_.level = 1;
    TransferControl(label, false);
    Run("");
}

void Engine::Quit() {
    Frame(state_.level).status = FrameStatus::Ended;
    labels_.list.clear();
    values_.InvRefresh();
    ClearButtonList();
    state_.level = 0;
    Frame(0).line = static_cast<std::int32_t>(script_.lines.size());
}

void Engine::ForgetProcs() {
    const std::int32_t line = Frame(state_.level).line;
    Frame(1).line = line;
    state_.level = 1;
}

}  // namespace tavrin
