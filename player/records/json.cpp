/*
 * Renders the engine's state as JSON, one object a line, by joining strings. Engine text passes
 * through Cp1251ToUtf8 and then JsonString, which adds the quotes and escapes, while the
 * punctuation around it is written literally. JsonStop takes the name of the wait from WaitingName
 * and adds the optional members only when they apply, so a reader must expect "capped", "question"
 * and "vars" to be absent.
 */
#include "player/records/json.h"

#include <cctype>
#include <utility>
#include <vector>

#include "player/engine/screen.h"
#include "player/engine/session.h"
#include "player/values/numbers.h"
#include "player/values/text.h"
#include "player/values/values.h"

namespace tavrin::records {

std::string JsonString(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    // Room for the text and its two quotes; escapes may still make it grow.
    out.reserve(s.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that the bytes of multi-byte UTF-8 characters are 0x80 and above and get
        // copied as they are; as negative values they would pass the control character test below.
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                // The line feed of the pair is skipped, so CR LF gives one "\n"; a lone CR keeps
                // its own escape.
                if (i + 1 < s.size() && s[i + 1] == '\n') {
                    out += "\\n";
                    ++i;
                } else {
                    out += "\\r";
                }
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

namespace {

// The number grammar of JSON: -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
bool IsJsonNumber(std::string_view t) {
    std::size_t i = 0;
    auto digits = [&] {
        // Returns how many digits were passed over; 0 tells the caller that required digits are
        // missing.
        const std::size_t from = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        return i - from;
    };
    if (i < t.size() && t[i] == '-') ++i;
    // No digit may follow a leading zero: "007" stops after the first 0 and fails the test at the
    // end.
    if (i < t.size() && t[i] == '0') {
        ++i;
    } else if (digits() == 0) {
        return false;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        // A point needs digits after it, so "5." is refused, as is "1e" by the same test below.
        if (digits() == 0) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // The whole text must be used up, or "1.5x" would pass for a number.
    return i == t.size();
}

}  // namespace

std::string JsonNumber(std::string_view t) {
    // A valid form is passed on unchanged, so "1e5" stays "1e5", while ".5" becomes a quoted
    // string.
    if (IsJsonNumber(t)) return std::string(t);
    return JsonString(t);
}

std::string_view WaitingName(const Awaited& a) {
    switch (a.run) {
        case Awaited::Run::kPause:
            return "pause";
        case Awaited::Run::kSlice:
            return "running";
        case Awaited::Run::kKey:
            return "key";
        case Awaited::Run::kInput:
            return "input";
        case Awaited::Run::kQuestion:
        // A download counts as a question, and JsonStop attaches the question object for the same
        // two states.
        case Awaited::Run::kDownload:
            return "question";
        // Only this case leaves the switch; the flags below then decide, and an input line wins
        // over a key.
        case Awaited::Run::kNone:
            break;
    }
    // A superseded input keeps its line, a superseded anykey takes the next key.
    if (a.input_line) return "input";
    if (a.keys_to_game) return "key";
    return "choice";
}

std::string JsonStop(const Session& session, unsigned new_caps, bool vars) {
    const Screen& screen = session.screen();
    std::string line =
        "{\"screen\": " + JsonString(Cp1251ToUtf8(screen.VisibleText())) + ", \"buttons\": [";
    const auto list = [&line](const std::vector<std::string>& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i) line += ", ";
            line += JsonString(Cp1251ToUtf8(rows[i]));
        }
    };
    list(screen.buttons());
    line += "], \"inventory\": [";
    // The rows go out as they stand, including the first, which the transcript prints as a
    // heading.
    list(screen.inventory());
    line += "], \"waiting\": \"";
    line += WaitingName(screen.awaited());
    line += "\"";
    if (new_caps) {
        line += ", \"capped\": [";
        // Stays empty until a name is written, so buttons and items without page give ["buttons",
        // "items"] with no leading comma.
        const char* sep = "";
        for (const auto& [cap, name] :
             {std::pair{Screen::kCapPage, "page"}, std::pair{Screen::kCapButtons, "buttons"},
              std::pair{Screen::kCapItems, "items"}}) {
            if (!(new_caps & cap)) continue;
            line += sep + std::string("\"") + name + "\"";
            sep = ", ";
        }
        line += "]";
    }
    const Awaited::Run run = screen.awaited().run;
    if (run == Awaited::Run::kQuestion || run == Awaited::Run::kDownload) {
        const Question& q = screen.awaited().question;
        line += ", \"question\": {\"kind\": \"";
        line += KindName(q.kind);
        line += "\", \"text\": " + JsonString(Cp1251ToUtf8(q.text)) +
                ", \"title\": " + JsonString(Cp1251ToUtf8(q.title)) +
                ", \"style\": " + std::to_string(q.style) + "}";
    }
    if (vars) {
        line += ", \"vars\": {";
        const ValueContext& values = session.values();
        bool first = true;
        for (const std::string& name : values.vars().VarNames()) {
            if (!first) line += ", ";
            first = false;
            const QuestValue& v = values.GetVar(name);
            line += JsonString(Cp1251ToUtf8(name)) + ": ";
            // Texts are quoted even when they look like numbers, so a reader can tell "5" from 5.
            // Numbers use '.', the only decimal mark JSON accepts.
            line += v.IsText() ? JsonString(Cp1251ToUtf8(v.text()))
                               : JsonNumber(NumberText(v, '.'));
        }
        line += "}";
    }
    // JsonString escapes line breaks inside texts, so this is the only one and a reader can split
    // the output by lines.
    line += "}\n";
    return line;
}

std::string JsonMessage(std::string_view text, int style, std::string_view title) {
    return "{\"message\": {\"text\": " + JsonString(Cp1251ToUtf8(text)) +
           ", \"title\": " + JsonString(Cp1251ToUtf8(title)) +
           ", \"style\": " + std::to_string(style) + "}}\n";
}

std::string JsonAsk(std::string_view prompt, std::string_view title) {
    return "{\"ask\": {\"prompt\": " + JsonString(Cp1251ToUtf8(prompt)) +
           ", \"title\": " + JsonString(Cp1251ToUtf8(title)) + "}}\n";
}

}  // namespace tavrin::records
