// Flow of control: goto, proc, locations, quit and forget_procs.
#include "player/engine/engine.h"

#include "player/values/numbers.h"

namespace tavrin {

namespace {

constexpr int kMaxLevel = 32767;  // the procedure level is a 16-bit number

}  // namespace

void Engine::TransferControl(std::string_view name, bool procedure) {
    if (procedure) {
        if (state_.level >= kMaxLevel) errors::Overflow();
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
    values_.SetVar("Location", QuestValue::Text(std::string(n)));
    if (StartsWithNoCase(n, "COMMON")) return;
    std::string counter;
    if (OptionOn(Option::CountVisitsByName)) {
        counter = std::string(n);
    } else {
        counter.reserve(n.size() + 6);
        counter += "count_";
        counter.append(n);
    }
    const QuestValue count = AsNumber(values_.GetVar(counter));
    values_.SetVar(counter, QuestValue::Int32(RoundToInt32(count.number() + 1)));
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
