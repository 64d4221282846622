// Statements that wait for the user: pause, anykey, input, dialogs.
#include "engine.h"

#include "player/values/numbers.h"

namespace tavrin {

void Engine::Pause(std::string_view a) {
    const double ms = RoundHalfEven(NumberOfText(a));
    if (!(ms >= -2147483648.0 && ms <= 2147483647.0)) errors::Overflow();
    if (ms <= 0) return;  // no wait at all
    wait_asked_ = Awaited::Run::kPause;
    wait_ms_ = static_cast<std::int64_t>(ms);
}

void Engine::AnyKey(std::string_view a) {
    state_.key_wait = true;
    state_.key_variable = std::string(TrimBlanks(a));
    wait_asked_ = Awaited::Run::kKey;
    wait_ms_ = 0;
}

void Engine::KeyPressed(int code) {
    if (!state_.key_wait) return;
    state_.key_wait = false;
    try {
        values_.SetVar(state_.key_variable, QuestValue::Int16(static_cast<std::int16_t>(code)));
    } catch (const QuestError&) {
        // past the variables' limits the key is lost; the wait is over all the same
    }
    Resume(Awaited::Run::kKey);
}

void Engine::Input(std::string_view a) {
    state_.input_wait = true;
    state_.input_variable = std::string(TrimBlanks(a));
    wait_asked_ = Awaited::Run::kInput;
    wait_ms_ = 0;
}

namespace {
QuestValue TypedValue(std::string_view t) {
    if (IsNumberText(t)) return QuestValue::Double(NumberOfText(t));
    return QuestValue::Text(std::string(t));
}
}  // namespace

void Engine::CompleteInput(std::string_view text) {
    if (!text.empty() && text.front() == '>') text.remove_prefix(1);
    text = TrimBlanks(text);
    if (!state_.input_wait) return;  // nothing asked for a line
    state_.input_wait = false;
    try {
        values_.SetVar(TrimBlanks(state_.input_variable), TypedValue(text));
    } catch (const QuestError&) {
        // past the variables' limits the line is lost; the wait is over all the same
    }
    Resume(Awaited::Run::kInput);
}

void Engine::InputBox(std::string_view a) {
    std::string prompt = values_.TextOf(values_.GetVar("input_text"));
    if (prompt == "0") prompt = W("Введите что-нибудь умное");
    std::string title = values_.TextOf(values_.GetVar("input_title"));
    if (title == "0") title = W("Таврин:");
    const std::string answer(TrimBlanks(Ask().AskText(prompt, title)));
    values_.SetVar(TrimBlanks(a), TypedValue(answer));
}

void Engine::MsgBox(std::string_view a) {
    a = TrimRightBlanks(a);
    auto field = [&a]() {
        const std::size_t comma = a.find(',');
        if (comma == std::string_view::npos) errors::InvalidCall();
        const std::string_view f = a.substr(0, comma);
        a.remove_prefix(comma + 1);
        return f;
    };
    const std::string text = values_.TextOf(values_.ValueOf(field()));
    const std::string title = values_.TextOf(values_.ValueOf(field()));
    const std::string style_text = values_.TextOf(values_.ValueOf(field()));
    const int style = IsNumberText(style_text) ? RoundToInt16(NumberOfText(style_text)) : 0;
    const std::string variable(TrimBlanks(a));
    values_.SetVar(variable, QuestValue::Int16(Ask().ShowMessage(text, style, title)));
}

}  // namespace tavrin
