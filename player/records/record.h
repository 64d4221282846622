#pragma once
// Recording a play-through as a walkthrough: the user's actions, one a line.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "player/records/actions.h"

namespace tavrin {
struct Preferences;
}

namespace tavrin::records {

// The walkthrough line that reads back as the action; nothing for an invalid action.
std::optional<std::string> WalkLine(const Action& action);

// The lines a walkthrough starts with so that it replays a game exactly: the random seed,
// then every option that reaches the game as the preferences hold it.
std::string WalkHeader(std::uint32_t seed, const Preferences& preferences);

// Appends actions to a walkthrough as they are taken. A dialog's answer is written before the
// action that led to the dialog, as a walkthrough gives answers ahead: each action is held
// until the next one begins or the recording ends.
class WalkRecorder {
  public:
    explicit WalkRecorder(std::ostream& out) : out_(out) {}
    ~WalkRecorder() { Flush(); }
    WalkRecorder(const WalkRecorder&) = delete;
    WalkRecorder& operator=(const WalkRecorder&) = delete;

    // A new action: the one before it is complete. Answers typed ahead ("answer", "msgbox",
    // "savefile") are left to Answer, which records them when a dialog takes them.
    void Begin(const Action& action);
    // The answer given to a dialog ("answer TEXT", "msgbox N", "savefile NAME").
    void Answer(const Action& answer);
    // Writes the action still held.
    void Flush();
    // Lines written as they come, after the action held: the header, an action whose dialogs
    // were answered after it, "undo".
    void Write(const std::string& lines);

  private:
    void Put(const std::string& lines);

    std::ostream& out_;
    std::optional<std::string> held_;
};

}  // namespace tavrin::records
