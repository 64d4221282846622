// Printing, button lists, instr and tokens.
#include "engine.h"

#include "engine_internal.h"
#include "player/values/numbers.h"

namespace tavrin {

// In HTML mode a line that would take the page past the limit is dropped whole and only noted, so
// the run goes on; Print raises an error in the same case.
void Engine::PrintLine(std::string_view text) {
    if (screen_.html_mode()) {
        // Comparing with the room left cannot wrap around, because both appends to the buffer here
        // keep it within kMaxHtmlBytes.
        if (text.size() <= kMaxHtmlBytes - state_.output.html_buffer.size())
            state_.output.html_buffer += text;
        else
            screen_.NoteCap(Screen::kCapPage);
    } else {
        screen_.Append(text, Colour("Style_TextColor"));
    }
}

// The argument arrives with the blank the dispatcher appended. Screen output cuts that last
// character, so an empty argument is an error there; an HTML page takes the text unchanged.
void Engine::Print(std::string_view a) {
    if (screen_.html_mode()) {
        if (a.size() > kMaxHtmlBytes - state_.output.html_buffer.size()) {
            screen_.NoteCap(Screen::kCapPage);
            errors::OutOfMemory();
        }
        state_.output.html_buffer += a;
        return;
    }
    if (a.empty()) errors::InvalidCall();
    screen_.Append(a.substr(0, a.size() - 1), Colour("Style_TextColor"));
}

void Engine::PrintWithBreak(std::string_view a) {
    std::string text = a.empty() ? std::string() : std::string(a.substr(0, a.size() - 1));
    // The final blank is there for Print to cut: "abc " becomes "abc\r\n ", and the screen gets
    // "abc\r\n".
    text += "\r\n ";
    Print(text);
}

// Both lists go together because DoChooseButton looks up one row number in both.
void Engine::ClearButtonList() {
    state_.output.buttons.clear();
    screen_.ClearButtons();
}

void Engine::AddButtonStatement(std::string_view arg, bool with_action) {
    const std::string_view a = TrimLeftBlanks(arg);
    // The number comes from the rows on screen, so a phantom that was not shown uses none up: the
    // next button gets the same k and replaces its entry.
    const int k = static_cast<int>(screen_.buttons().size()) + 1;
    if (static_cast<std::size_t>(k) > ButtonRows::kMaxButtons) {
        screen_.NoteCap(Screen::kCapButtons);
        errors::OutOfMemory();
    }
    state_.output.buttons.Extend(static_cast<std::size_t>(k));
    std::string prefix;
    if (IsZero(values_.GetVar("hide_num"))) prefix = std::to_string(k) + ". ";

    constexpr std::size_t npos = std::string_view::npos;
    const std::size_t c1 = a.find(',');
    std::size_t f = c1;  // npos: no comma
    std::string action;
    if (with_action) {
        const std::size_t c2 = c1 == npos ? npos : a.find(',', c1 + 1);
        const std::size_t brace = a.find('}');
        const std::size_t h = a.find(',', brace == npos ? 0 : brace + 1);
        // Positions compare as 1-based numbers where "none" is 0.
        auto num = [](std::size_t p) { return p == npos ? 0 : p + 1; };
        // The caption starts after the later of the second comma and the first comma behind a
        // brace, so commas inside braces do not split the action. In "shop, {a=1, b=2}, Buy" c1 is
        // 4, c2 is 10 and h is 16, so f is 16 and the action is "a=1, b=2".
        const std::size_t fn = std::max(num(c2), num(h));
        if (fn == 0 || fn <= num(c1)) errors::InvalidCall();  // no second comma
        f = fn - 1;
        std::string_view act = TrimLeftBlanks(a.substr(c1 + 1, f - c1 - 1));
        if (!act.empty() && act.front() == '{') {
            act = TrimRightBlanks(act);
            if (act.size() < 2) errors::InvalidCall();
            act = act.substr(1, act.size() - 2);
        }
        action = std::string(act);
    }
    ButtonEntry entry;
    entry.action = action;
    std::string_view caption = f == npos ? a : a.substr(f + 1);
    caption = TrimRightBlanks(caption);
    // Only one leading blank goes; further ones stay as indentation.
    if (!caption.empty() && caption.front() == ' ') caption.remove_prefix(1);
    std::string row = prefix + std::string(caption);
    const std::string target =
        c1 == npos ? std::string() : std::string(TrimBlanks(a.substr(0, c1)));
    if (c1 != npos && loading_.labels.Find(":" + target)) {
        entry.target = target;
        entry.text = row;
        // Set comes before the screen's row, so when it throws at the byte limit no row without an
        // entry appears.
        state_.output.buttons.Set(k - 1, std::move(entry));
        screen_.AddButton(row);
        return;
    }
    // A missing comma or an unknown label makes a phantom: its target stays empty, which is what
    // makes DoChooseButton ignore a press on it.
    const bool shown = IsZero(values_.GetVar("hide_phantoms"));
    if (shown) {
        row += " //phantom";
        entry.text = row;
    }
    state_.output.buttons.Set(k - 1, std::move(entry));
    if (shown) screen_.AddButton(row);
}

void Engine::DoChooseButton(int row) {
    if (row < 1 || static_cast<std::size_t>(row) > screen_.buttons().size() ||
        static_cast<std::size_t>(row) > state_.output.buttons.size())
        return;
    // A copy, since ClearButtonList destroys the entries before the target and action are used.
    const ButtonEntry entry = state_.output.buttons[row - 1];
    if (entry.target.empty()) return;
    values_.SetVar("previous_loc", values_.GetVar("current_loc"));
    values_.SetVar("current_loc", QuestValue::Text(entry.target));
    std::string caption;
    if (values_.TextOf(values_.GetVar("hide_num")) == "0") {
        // Drops the row number: "2. Go north" gives "Go north".
        const std::size_t dot = entry.text.find('.');
        caption = std::string(TrimBlanks(dot == std::string::npos
                                             ? std::string_view()
                                             : std::string_view(entry.text).substr(dot + 1)));
    } else {
        caption = std::string(TrimBlanks(entry.text));
    }
    values_.SetVar("Last_Btn_Caption", QuestValue::Text(caption));
    screen_.ClearOutput();
    ClearButtonList();
    const std::string common = values_.TextOf(values_.GetVar("Common"));
    const std::string label = EqualsNoCase(common, "0") ? "Common" : "Common_" + common;
    // The goto stands last because a jump drops the rest of its block. With Common at 2,
    // "Common_2" runs first, then the button's action, then the jump.
    Run("proc " + label + "\r\n" + SplitStatements(entry.action) + "\r\ngoto " + entry.target);
}

// Splits at the first "=", so "s=a=b" stores "a=b" in s. The value is stored as text even when it
// looks like a number, and loses at most one leading blank.
void Engine::Instr(std::string_view a) {
    if (!a.empty()) a.remove_suffix(1);
    const std::size_t eq = a.find('=');
    if (eq == std::string_view::npos) errors::InvalidCall();
    std::string_view value = a.substr(eq + 1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    values_.SetVar(TrimBlanks(a.substr(0, eq)), QuestValue::Text(std::string(value)));
}

// Every token is a variable of its own; past this many the statement fails.
constexpr std::size_t kMaxTokens = 100000;

// Writes token1, token2 and so on, then relies on tokens_num for the count: variables left from an
// earlier, longer split are not cleared.
void Engine::Tokens(std::string_view a) {
    const std::string s = values_.TextOf(values_.ValueOf(a));
    const std::string delims = values_.TextOf(values_.GetVar("tokens_delim"));
    if (EqualsNoCase(delims, "char")) {
        if (s.size() > kMaxTokens) errors::OutOfMemory();
        values_.SetVar("tokens_num", QuestValue::Integer(static_cast<double>(s.size())));
        for (std::size_t i = 0; i < s.size(); ++i) {
            values_.SetVar("token" + std::to_string(i + 1), QuestValue::Text(std::string(1, s[i])));
        }
        return;
    }
    // Each character of the delimiters separates on its own, in either letter case.
    const std::string folded = FoldCase(delims);
    int n = 0;
    std::string piece;
    auto store = [&] {
        // Neighbouring delimiters make no empty tokens: "a, b" split by ", " gives "a" and "b".
        if (piece.empty()) return;
        if (n >= static_cast<int>(kMaxTokens)) errors::OutOfMemory();
        values_.SetVar("token" + std::to_string(++n), QuestValue::Text(piece));
        piece.clear();
    };
    for (char c : s) {
        if (folded.find(LowerChar(c)) != std::string::npos) {
            store();
        } else {
            piece += c;
        }
    }
    // The last piece has no delimiter behind it to store it.
    store();
    values_.SetVar("tokens_num", QuestValue::Integer(n));
}

}  // namespace tavrin
