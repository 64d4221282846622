// Statements that wait for the user: pause, anykey, input, dialogs; and the answers.
#include "engine.h"

#include "player/values/numbers.h"

namespace tavrin {

// Only records the request; nothing sleeps here. Rounding comes before the tests, so a fraction
// that rounds to 0 makes no wait.
void Engine::Pause(std::string_view a) {
    const double ms = RoundHalfEven(NumberOfText(a));
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(ms >= -2147483648.0 && ms <= 2147483647.0)) errors::Overflow();
    if (ms <= 0) return;  // no wait at all
    state_.waits.asked = Awaited::Run::kPause;
    state_.waits.asked_ms = static_cast<std::int64_t>(ms);
}

void Engine::AnyKey(std::string_view a) {
    state_.waits.key_wait = true;
    state_.waits.key_variable = std::string(TrimBlanks(a));
    state_.waits.asked = Awaited::Run::kKey;
    state_.waits.asked_ms = 0;
}

void Engine::KeyPressed(int code) {
    if (!state_.waits.key_wait) return;
    // Cleared before Resume, so a wait that the resumed run may begin is not wiped out, and a
    // further key without a new wait is ignored.
    state_.waits.key_wait = false;
    try {
        values_.SetVar(state_.waits.key_variable,
                       QuestValue::Int16(static_cast<std::int16_t>(code)));
    } catch (const QuestError&) {
        // past the variables' limits the key is lost; the wait is over all the same
    }
    Resume(Awaited::Run::kKey);
}

void Engine::Input(std::string_view a) {
    state_.waits.input_wait = true;
    state_.waits.input_variable = std::string(TrimBlanks(a));
    state_.waits.asked = Awaited::Run::kInput;
    state_.waits.asked_ms = 0;
}

namespace {
// Text that reads as a number is stored as a double, other text as it stands; CompleteInput and
// AnswerText share this rule.
QuestValue TypedValue(std::string_view t) {
    if (IsNumberText(t)) return QuestValue::Double(NumberOfText(t));
    return QuestValue::Text(std::string(t));
}
}  // namespace

void Engine::CompleteInput(std::string_view text) {
    // One prompt mark goes, and only from the very front, before blanks are trimmed: "> 12" gives
    // "12", while ">>12" keeps its second mark.
    if (!text.empty() && text.front() == '>') text.remove_prefix(1);
    text = TrimBlanks(text);
    if (!state_.waits.input_wait) return;  // nothing asked for a line
    state_.waits.input_wait = false;
    try {
        values_.SetVar(TrimBlanks(state_.waits.input_variable), TypedValue(text));
    } catch (const QuestError&) {
        // past the variables' limits the line is lost; the wait is over all the same
    }
    Resume(Awaited::Run::kInput);
}

void Engine::AskQuestion(PendingQuestion question) {
    state_.waits.question = std::move(question);
    // Take refuses a question while this flag is set, so a flag left from a download would make
    // the new question unanswerable.
    state_.waits.downloading = false;
    state_.waits.asked = Awaited::Run::kQuestion;
    state_.waits.asked_ms = 0;
}

void Engine::InputBox(std::string_view a) {
    std::string prompt = values_.TextOf(values_.GetVar("input_text"));
    // A text of "0" selects the default, so a quest cannot show a bare 0 as the prompt; the title
    // follows the same rule.
    if (prompt == "0") prompt = W("Введите что-нибудь умное");
    std::string title = values_.TextOf(values_.GetVar("input_title"));
    if (title == "0") title = W("Таврин:");
    PendingQuestion q;
    q.question.kind = Question::Kind::kInputBox;
    q.question.text = std::move(prompt);
    q.question.title = std::move(title);
    q.variable = std::string(TrimBlanks(a));
    AskQuestion(std::move(q));
}

// The argument is three expressions and a variable name: from "t,h,4,r" the calls of field() take
// t, h and 4 in that order, and r is left in `a`. A comma inside an expression ends the field.
void Engine::MsgBox(std::string_view a) {
    a = TrimRightBlanks(a);
    auto field = [&a]() {
        const std::size_t comma = a.find(',');
        if (comma == std::string_view::npos) errors::InvalidCall();
        const std::string_view f = a.substr(0, comma);
        a.remove_prefix(comma + 1);
        return f;
    };
    PendingQuestion q;
    q.question.kind = Question::Kind::kMessage;
    q.question.text = values_.TextOf(values_.ValueOf(field()));
    q.question.title = values_.TextOf(values_.ValueOf(field()));
    const std::string style_text = values_.TextOf(values_.ValueOf(field()));
    // A style that is not a number falls back to 0, a lone OK button without an icon.
    q.question.style = IsNumberText(style_text) ? RoundToInt16(NumberOfText(style_text)) : 0;
    q.variable = std::string(TrimBlanks(a));
    AskQuestion(std::move(q));
}

namespace {

// The question waiting when it is of `kind`, taken from the waits.
std::optional<PendingQuestion> Take(Waits& waits, Question::Kind kind) {
    std::optional<PendingQuestion>& question = waits.question;
    if (!question || waits.downloading || question->question.kind != kind) return std::nullopt;
    std::optional<PendingQuestion> q = std::move(question);
    // A moved-from optional still holds a value, so without the reset the question would still
    // count as waiting.
    question.reset();
    return q;
}

}  // namespace

bool Engine::AnswerMessage(int button) {
    Waits& waits = state_.waits;
    if (waits.question && !waits.downloading &&
        waits.question->question.kind == Question::Kind::kNetwork) {
        if (button == msgbox::kPressedYes) {
            // Accepting keeps the question in place; while the flag is set, further answers pass
            // it over.
            waits.downloading = true;
            ++waits.count;
        } else {
            // declined: spliced as nothing
            loading_.network_files[waits.question->question.address];
            // The indexing above leaves an empty entry for the address, which it reads from the
            // question, so the reset must come after it. The quest is then opened again with that
            // entry in place.
            waits.question.reset();
            DoOpenQuest(loading_.opening, true);
        }
        return true;
    }
    const std::optional<PendingQuestion> q = Take(state_.waits, Question::Kind::kMessage);
    if (!q) return false;
    try {
        values_.SetVar(q->variable, QuestValue::Int16(static_cast<std::int16_t>(button)));
    } catch (const QuestError&) {
        // past the variables' limits the answer is lost; the statement is over all the same
    }
    Resume(Awaited::Run::kQuestion);
    return true;
}

bool Engine::AnswerText(std::string_view text) {
    const std::optional<PendingQuestion> q = Take(state_.waits, Question::Kind::kInputBox);
    if (!q) return false;
    try {
        values_.SetVar(q->variable, TypedValue(TrimBlanks(text)));
    } catch (const QuestError&) {
    }
    Resume(Awaited::Run::kQuestion);
    return true;
}

bool Engine::AnswerSaveFile(const std::filesystem::path& file) {
    const std::optional<PendingQuestion> q = Take(state_.waits, Question::Kind::kSaveFile);
    if (!q) return false;
    try {
        // An empty path means the user cancelled: nothing is written, yet the run resumes.
        if (!file.empty()) WriteSavedGame(q->label, file);
    } catch (const std::exception&) {
        // a save that fails fails its statement; the run goes on
    }
    Resume(Awaited::Run::kQuestion);
    return true;
}

}  // namespace tavrin
