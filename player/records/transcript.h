#pragma once
// The readable transcript of a game (UTF-8): what the screen showed, and each action as the
// player took it ("> 1. Войти во двор").

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "player/records/actions.h"

namespace tavrin {
class Screen;
}

namespace tavrin::records {

// The text of an HTML page (Windows-1251) with its tags stripped, as UTF-8.
std::string HtmlToText(std::string_view html);

// An action as the player took it on `screen`, the screen before it: a button by its
// caption, a typed line as typed, a dialog's answer by its button's caption.
std::string ActionText(const Screen& screen, const Action& action);

// What the screen shows that its reader was not given yet: the text added to the pane, or the
// whole pane after it was cleared, or a new page.
class NewText {
  public:
    struct Part {
        bool afresh = false;  // the pane or page was replaced: `text` is the whole of it
        std::string text;     // UTF-8
    };
    std::optional<Part> Take(const Screen& screen);

  private:
    std::string shown_;              // the pane as last given
    std::size_t shown_dropped_ = 0;  // what the pane had dropped from its front by then
    std::uint64_t html_pages_seen_ = 0;
};

class Transcript {
  public:
    explicit Transcript(std::ostream& out) : out_(out) {}

    // A stop: the text shown since the last one (the whole pane after it was cleared or a
    // new page, set off by a rule), the question open, the buttons and the inventory; a stop
    // with no new text and no action since the last one is not repeated.
    void Stop(const Screen& screen);
    // An action, one line ("> " and ActionText).
    void Action(const std::string& text);
    // The game goes on with the screen as the transcript last showed it: a note says so.
    void Continued(const Screen& screen);

  private:
    bool ShowText(const Screen& screen);  // false when there was nothing new
    void Write(std::string_view utf8);
    void EndLine();

    std::ostream& out_;
    NewText new_text_;
    bool written_ = false;
    bool acted_ = true;  // an action was written since the last stop, or none was yet
    bool at_line_start_ = true;
};

}  // namespace tavrin::records
