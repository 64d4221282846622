/*
 * Turns the actions of a game into walkthrough lines and writes them to a stream. Begin holds an
 * action's line back until the next Begin or Flush, while Answer writes at once, so the answers a
 * dialog takes during an action stand before the line of that action. The last held line goes out
 * only through Flush.
 */
#include "player/cli/record.h"

#include <ostream>

namespace tavrin::cli {

std::optional<std::string> WalkLine(const Action& a) {
    using K = Action::Kind;
    // Empty text gives the bare word, with no trailing space.
    const auto with = [&a](const char* word) {
        return a.text.empty() ? std::string(word) : std::string(word) + " " + a.text;
    };
    switch (a.kind) {
        case K::kChoose: return std::to_string(a.number);
        case K::kNew: return "new";
        case K::kOpen: return with("open");
        case K::kInput: return with("input");
        case K::kKey: return "key " + std::to_string(a.number);
        case K::kAnswer: return with("answer");
        case K::kMsgBox: return "msgbox " + std::to_string(a.number);
        case K::kSaveFile: return with("savefile");
        case K::kLoad: return with("load");
        case K::kUse: return with("use");
        case K::kClick:
            return "click " + std::to_string(a.number) + " " + std::to_string(a.x) + " " +
                   std::to_string(a.y) + " " + std::to_string(a.button);
        case K::kHelp:
        case K::kInvalid: break;
    }
    return std::nullopt;
}

void WalkRecorder::Begin(const Action& action) {
    using K = Action::Kind;
    // Answers are recorded when a dialog takes them.
    if (action.kind == K::kAnswer || action.kind == K::kMsgBox || action.kind == K::kSaveFile)
        return;
    Flush();
    // Help and invalid actions give no line, so nothing is held for them.
    held_ = WalkLine(action);
}

void WalkRecorder::Answer(const Action& answer) {
    const std::optional<std::string> line = WalkLine(answer);
    if (line) Write(*line);
}

void WalkRecorder::Flush() {
    if (held_) Write(*held_);
    held_.reset();
}

void WalkRecorder::Write(const std::string& line) {
    out_ << line << '\n';
    // Flushed per line, so lines already recorded do not wait in the stream's buffer.
    out_.flush();
}

}  // namespace tavrin::cli
