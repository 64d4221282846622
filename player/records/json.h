#pragma once
// The JSON transcript, as `tavrin-cli --json` prints it and the window records it: one object
// a line for every stop, message box and input dialog.

#include <string>
#include <string_view>

namespace tavrin {
class Session;
struct Awaited;
}  // namespace tavrin

namespace tavrin::records {

// A JSON string literal (with its quotes) of UTF-8 text. CR LF becomes "\n";
// other control characters are escaped.
std::string JsonString(std::string_view utf8);

// A number's text form as a JSON number; text JSON cannot read as a number
// (an infinity, a stray form) becomes a JSON string instead.
std::string JsonNumber(std::string_view number_text);

// What the game waits for at a stop: "pause", "running", "key", "input", "question" or
// "choice".
std::string_view WaitingName(const Awaited& awaited);

// One stop, ended by a line break: the visible text, buttons, inventory, what the game waits
// for, the bounds of the screen (Screen::Cap bits) `new_caps` met first at this stop, the
// question open, and with `vars` the quest's variables.
std::string JsonStop(const Session& session, unsigned new_caps, bool vars);
// A message box as it is shown, and an input dialog (texts Windows-1251).
std::string JsonMessage(std::string_view text, int style, std::string_view title);
std::string JsonAsk(std::string_view prompt, std::string_view title);

}  // namespace tavrin::records
