/*
 * Writes the readable transcript: Action logs what the player did, and Stop adds the text that
 * appeared since, then the dialog, the buttons and the inventory. NewText::Take remembers the
 * screen it last gave out and returns either just the addition or the whole text afresh, which
 * ShowText sets off with a rule. acted_ lets a stop without new text through after an action, and
 * at_line_start_ tells EndLine whether a line break is still owed.
 */
#include "player/records/transcript.h"

#include <ostream>
#include <span>
#include <utility>

#include "player/engine/screen.h"
#include "player/values/msgbox.h"
#include "player/values/text.h"

namespace tavrin::records {

namespace {

constexpr std::string_view kRule = "────────────────────────────────\n";

// Windows-1251 text of the engine as UTF-8 with plain line ends.
std::string Utf8(std::string_view cp1251) {
    std::string s = Cp1251ToUtf8(cp1251);
    ReplaceAll(s, "\r\n", "\n");
    return s;
}

}  // namespace

std::string HtmlToText(std::string_view html) {
    std::string text;
    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        if (c == '<') {
            // A tag that is never closed yields an empty name here, and the rest of the page is
            // dropped at the break below.
            const std::size_t close = html.find('>', i);
            const std::string_view tag =
                html.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
            std::string_view name = tag;
            if (!name.empty() && name.front() == '/') name.remove_prefix(1);
            // Cuts off attributes and a closing slash: "br/" becomes "br" and "div class=x"
            // becomes "div". Since a leading slash went before, both "<p>" and "</p>" start a new
            // line.
            name = name.substr(0, name.find_first_of(" \t\r\n/"));
            if (EqualsNoCase(name, "br") || EqualsNoCase(name, "p") || EqualsNoCase(name, "div") ||
                EqualsNoCase(name, "tr") || EqualsNoCase(name, "li")) {
                text += '\n';
            }
            if (close == std::string_view::npos) break;
            i = close + 1;
            continue;
        }
        if (c == '&') {
            static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
                {"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}};
            bool replaced = false;
            for (const auto& [entity, with] : kEntities) {
                if (StartsWithNoCase(html.substr(i), entity)) {
                    text += with;
                    // Moves past the whole entity, so its result is not decoded again: "&amp;lt;"
                    // gives "&lt;", not "<".
                    i += entity.size();
                    replaced = true;
                    break;
                }
            }
            // An entity not in the table falls through and is copied character by character.
            if (replaced) continue;
        }
        // A CR LF pair gives one blank, as the LF finds the blank the CR has just added.
        if (c == '\r' || c == '\n') {
            // Source line breaks are blanks in a page.
            if (text.empty() || text.back() != ' ') text += ' ';
        } else {
            text += c;
        }
        ++i;
    }
    // The scan works on the engine's single-byte text; conversion comes last and covers the whole
    // result.
    return Utf8(text);
}

std::string ActionText(const Screen& screen, const Action& a) {
    using K = Action::Kind;
    switch (a.kind) {
        case K::kChoose: {
            const auto& rows = screen.buttons();
            // Rows are numbered from 1. The lower bound is tested first because a negative number
            // cast to size_t would become huge; a number with no row is shown as it is.
            if (a.number >= 1 && static_cast<std::size_t>(a.number) <= rows.size())
                return Utf8(rows[static_cast<std::size_t>(a.number - 1)]);
            return std::to_string(a.number);
        }
        case K::kInput:
        case K::kAnswer:
            // Typed text is UTF-8 already, unlike the button rows, so it must not be converted
            // again.
            return a.text;
        case K::kKey:
            return a.number == 13 ? "[Enter]" : "[клавиша " + std::to_string(a.number) + "]";
        case K::kMsgBox:
            // Looks for the button of the open box whose result equals the number, so this has to
            // run before the answer closes the box.
            for (const msgbox::Button& b : msgbox::ButtonsOf(screen.awaited().question.style)) {
                if (b.pressed == a.number) return "[" + std::string(b.caption) + "]";
            }
            return "[" + std::to_string(a.number) + "]";
        case K::kUse: return "[" + a.text + "]";
        case K::kClick: return "[щелчок по картинке " + std::to_string(a.number) + "]";
        case K::kSaveFile: return "[игра сохранена: " + a.text + "]";
        case K::kLoad: return "[загружена игра: " + a.text + "]";
        case K::kNew: return "[новая игра]";
        case K::kOpen: return "[открыт квест: " + a.text + "]";
        case K::kSeed:
        case K::kOption:
        case K::kHelp:
        case K::kInvalid: break;
    }
    return {};
}

void Transcript::Stop(const Screen& screen) {
    // ShowText comes first because it also writes the new text; testing acted_ before it would
    // skip that text after an action.
    if (!ShowText(screen) && !acted_) return;
    acted_ = false;
    EndLine();
    const Awaited& awaited = screen.awaited();
    if (awaited.run == Awaited::Run::kQuestion &&
        awaited.question.kind != Question::Kind::kSaveFile) {
        out_ << "\n[" << Utf8(awaited.question.title) << "] " << Utf8(awaited.question.text)
             << '\n';
    }
    out_ << '\n';
    for (const std::string& row : screen.buttons()) out_ << "  " << Utf8(row) << '\n';
    const std::vector<std::string>& inventory = screen.inventory();
    // The first entry serves as the heading, so a list of one has nothing to show. "Bag", "lamp",
    // "rope" prints as "Bag: lamp, rope".
    if (inventory.size() > 1) {
        out_ << Utf8(inventory.front()) << ":";
        for (std::size_t i = 1; i < inventory.size(); ++i)
            out_ << (i > 1 ? ", " : " ") << Utf8(inventory[i]);
        out_ << '\n';
    }
    out_.flush();
}

void Transcript::Continued(const Screen& screen) {
    // The result is dropped on purpose: the call marks the present screen as given, so only later
    // text is written.
    new_text_.Take(screen);
    written_ = true;
    acted_ = false;
    out_ << "\n[игра продолжена]\n";
    out_.flush();
}

void Transcript::Action(const std::string& text) {
    EndLine();
    out_ << "> " << text << '\n';
    out_.flush();
    acted_ = true;
}

bool Transcript::ShowText(const Screen& screen) {
    std::optional<NewText::Part> part = new_text_.Take(screen);
    if (!part) return false;
    if (part->afresh) {
        EndLine();
        // No rule before the very first screen, as there is nothing to set it off from.
        if (written_) out_ << kRule;
    }
    Write(part->text);
    written_ = true;
    return true;
}

std::optional<NewText::Part> NewText::Take(const Screen& screen) {
    if (screen.html_mode()) {
        if (screen.html_pages() == html_pages_seen_) return std::nullopt;
        html_pages_seen_ = screen.html_pages();
        // With nothing remembered, the next non-empty text screen after a page counts as afresh.
        shown_.clear();
        return Part{true, HtmlToText(screen.html_page())};
    }
    const std::string_view v = screen.VisibleText();
    // Text the pane dropped from its front since it was given is no change of screen.
    const std::size_t gone = screen.dropped() >= shown_dropped_
                                 ? screen.dropped() - shown_dropped_
                                 : shown_.size() + 1;
    if (gone == 0 && v == shown_) return std::nullopt;
    // What should survive of the remembered text. With "abcdef" shown, 2 characters dropped and
    // "cdefgh" visible, kept is 4, "cdef" matches, and only "gh" is new.
    const std::size_t kept = gone <= shown_.size() ? shown_.size() - gone : 0;
    Part part;
    if (kept > 0 && v.compare(0, kept, std::string_view(shown_).substr(gone)) == 0) {
        part.text = Utf8(v.substr(kept));
    } else {
        part.afresh = true;
        part.text = Utf8(v);
    }
    shown_ = std::string(v);
    // Must be updated together with shown_, since the next comparison counts the drop from this
    // value.
    shown_dropped_ = screen.dropped();
    return part;
}

void Transcript::Write(std::string_view s) {
    // An empty text leaves at_line_start_ as it was, and back() needs at least one character.
    if (s.empty()) return;
    out_ << s;
    at_line_start_ = s.back() == '\n';
}

void Transcript::EndLine() {
    if (!at_line_start_) out_ << '\n';
    at_line_start_ = true;
}

}  // namespace tavrin::records
