/*
 * Turns one typed line into an Action and performs nothing itself. ParseAction trims the line,
 * tries it as a bare number, then compares its first word with the known commands and checks the
 * argument. A line it cannot accept comes back as an Action made by Invalid, with the reason in
 * its text. Only the option command looks beyond the line, at the table of switches.
 */
#include "player/records/actions.h"

#include <charconv>
#include <vector>

#include "player/prefs/preferences.h"
#include "player/values/msgbox.h"

namespace tavrin::records {

namespace {

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Folds A to Z only, by adding 32 ('A' is 65, 'a' is 97); other bytes must be equal, so no locale
// has a say.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A whole decimal integer, optionally signed.
bool ToInt(std::string_view s, int& out) {
    // from_chars takes a minus sign but no plus, so the plus is dropped here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // Requiring p == end refuses "12a". out may already hold 12 then, so it counts only when the
    // result is true.
    return !s.empty() && ec == std::errc() && p == end;
}

// Each pass trims and cuts one word, so runs of blanks give no empty words: "3  10 20" gives
// three. The views point into the caller's text.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    for (;;) {
        s = Trim(s);
        if (s.empty()) return words;
        const std::size_t end = s.find_first_of(" \t");
        words.push_back(s.substr(0, end));
        if (end == std::string_view::npos) return words;
        s.remove_prefix(end);
    }
}

Action Invalid(std::string text) {
    Action a;
    a.text = std::move(text);
    return a;
}

}  // namespace

// Kept by hand beside ParseAction: a command added, renamed or given another range there needs the
// same change in this text.
const std::string_view kActionsHelp =
    "Actions:\n"
    "  N                       choose button row N\n"
    "  new | open PATH         start the quest again | open another quest\n"
    "  input TEXT              type TEXT into the input line and press Enter\n"
    "  key CODE                press the key with that virtual-key code\n"
    "  answer TEXT             the reply to the input dialog open, or else the next one\n"
    "  msgbox N                the button pressed in the message box open, or else the next\n"
    "                          one (1 OK ... 6 Yes, 7 No)\n"
    "  savefile NAME           the file name for the save dialog open, or else the next one\n"
    "  load PATH               restore a saved game\n"
    "  use ITEM [ACTION]       an inventory action (default \"Осмотреть\"; ITEM INV: the heading)\n"
    "  click N [X Y [BUTTON]]  a press on picture N at X, Y (pixels), button 1, 2 or 4\n"
    "  seed N                  the random numbers from here on (0-4294967295)\n"
    "  option NAME=on|off      turn an option of the game on or off (as --option)\n"
    "  undo                    take the last action back\n"
    "  help | ?                this list\n"
    "Interactively, Enter alone answers a key wait, a number or a line that is no other\n"
    "action answers an input wait, a line typed during a pause is acted on at once, and end\n"
    "of input (Ctrl-D) quits.\n";

Action NumberAction(Action::Kind kind, int number) {
    Action a;
    a.kind = kind;
    a.number = number;
    return a;
}

Action TextAction(Action::Kind kind, std::string text) {
    Action a;
    a.kind = kind;
    a.text = std::move(text);
    return a;
}

Action ParseAction(std::string_view line) {
    line = Trim(line);
    Action a;
    // A line that is one whole integer picks a button row, and no range is checked here; "5 6"
    // fails ToInt and goes on as a word with an argument.
    if (ToInt(line, a.number)) {
        a.kind = Action::Kind::kChoose;
        return a;
    }
    const std::size_t gap = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, gap);
    // The argument of a text action keeps its inner blanks.
    const std::string_view rest =
        gap == std::string_view::npos ? std::string_view() : Trim(line.substr(gap));
    using K = Action::Kind;

    if ((SameWord(word, "help") || word == "?") && rest.empty()) {
        a.kind = K::kHelp;
        return a;
    }
    if (SameWord(word, "new")) {
        if (!rest.empty()) return Invalid("new takes no argument");
        a.kind = K::kNew;
        return a;
    }
    if (SameWord(word, "undo")) {
        if (!rest.empty()) return Invalid("undo takes no argument");
        a.kind = K::kUndo;
        return a;
    }
    if (SameWord(word, "input")) return TextAction(K::kInput, std::string(rest));
    if (SameWord(word, "answer")) return TextAction(K::kAnswer, std::string(rest));
    struct Named {
        std::string_view word;
        K kind;
    };
    for (const Named& n : {Named{"open", K::kOpen}, Named{"savefile", K::kSaveFile},
                           Named{"load", K::kLoad}, Named{"use", K::kUse}}) {
        if (!SameWord(word, n.word)) continue;
        if (rest.empty()) return Invalid(std::string(n.word) + " needs an argument");
        return TextAction(n.kind, std::string(rest));
    }
    if (SameWord(word, "seed")) {
        const std::string_view digits = rest;
        const char* end = digits.data() + digits.size();
        // Read straight into a.seed, so a number too big for it comes back as an error; unlike in
        // ToInt, a leading plus is refused.
        auto [p, ec] = std::from_chars(digits.data(), end, a.seed);
        if (digits.empty() || ec != std::errc() || p != end)
            return Invalid("seed needs a number from 0 to 4294967295");
        a.kind = K::kSeed;
        return a;
    }
    if (SameWord(word, "option")) {
        const std::size_t eq = rest.find('=');
        // Without "=" the whole rest is looked up, but the state stays empty and the line is
        // refused. "option zvuk=off" gives the text "Zvuk", spelled as in the table, and on false,
        // while "option clk=on" is refused because that switch changes nothing in the game's
        // options.
        const Switch* known = SwitchNamed(rest.substr(0, eq));
        const std::string_view state =
            eq == std::string_view::npos ? std::string_view() : rest.substr(eq + 1);
        if (!known || !SwitchReachesTheGame(*known) || (state != "on" && state != "off"))
            return Invalid("option needs NAME=on|off, NAME one of the game's options");
        a.kind = K::kOption;
        a.text = known->name;
        a.on = state == "on";
        return a;
    }
    if (SameWord(word, "key")) {
        if (!ToInt(rest, a.number) || a.number < 0 || a.number > 65535) {
            return Invalid("key needs a key code (0-65535)");
        }
        a.kind = K::kKey;
        return a;
    }
    if (SameWord(word, "msgbox")) {
        if (!ToInt(rest, a.number) || a.number < msgbox::kPressedOk ||
            a.number > msgbox::kPressedNo) {
            return Invalid("msgbox needs a button number 1-7");
        }
        a.kind = K::kMsgBox;
        return a;
    }
    if (SameWord(word, "click")) {
        const std::vector<std::string_view> w = Words(rest);
        // The word count is checked before any word is read, so w[1] to w[3] are touched only when
        // present. "click 3 10 20" sets number 3, x 10 and y 20 and leaves the button at its
        // default; "click 3 10" has two words and is refused.
        const bool ok =
            (w.size() == 1 || w.size() == 3 || w.size() == 4) && ToInt(w[0], a.number) &&
            (w.size() < 3 || (ToInt(w[1], a.x) && ToInt(w[2], a.y))) &&
            (w.size() < 4 ||
             (ToInt(w[3], a.button) && (a.button == 1 || a.button == 2 || a.button == 4)));
        if (!ok || a.number < 1) return Invalid("click needs N [X Y [BUTTON 1|2|4]]");
        a.kind = K::kClick;
        return a;
    }
    // A blank line gets this far because ToInt refuses empty text and no command word is empty.
    if (line.empty()) return Invalid("empty action");
    return Invalid("unknown action: " + std::string(line));
}

}  // namespace tavrin::records
