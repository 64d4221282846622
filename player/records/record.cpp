/*
 * Formats actions as walkthrough lines and puts them into the stream in replay order. Begin holds
 * an action's line back while Answer writes straight through, which places the answers ahead of
 * the action that raised the dialog. Write serves callers that need no holding. Output goes
 * through Put, which flushes the stream each time.
 */
#include "player/records/record.h"

#include <ostream>

#include "player/prefs/preferences.h"

namespace tavrin::records {

std::optional<std::string> WalkLine(const Action& a) {
    using K = Action::Kind;
    // Without a text the keyword stands alone, with no trailing blank.
    const auto with = [&a](const char* word) {
        return a.text.empty() ? std::string(word) : std::string(word) + " " + a.text;
    };
    switch (a.kind) {
        case K::kChoose: return std::to_string(a.number);
        case K::kNew: return "new";
        case K::kUndo: return "undo";
        case K::kOpen: return with("open");
        case K::kInput: return with("input");
        case K::kKey: return "key " + std::to_string(a.number);
        case K::kAnswer: return with("answer");
        case K::kMsgBox: return "msgbox " + std::to_string(a.number);
        case K::kSaveFile: return with("savefile");
        case K::kLoad: return with("load");
        case K::kUse: return with("use");
        case K::kClick:
            // All four values are written even when they are the defaults, as in "click 3 0 0 1".
            return "click " + std::to_string(a.number) + " " + std::to_string(a.x) + " " +
                   std::to_string(a.y) + " " + std::to_string(a.button);
        case K::kSeed: return "seed " + std::to_string(a.seed);
        case K::kOption: return "option " + a.text + (a.on ? "=on" : "=off");
        case K::kHelp:
        case K::kInvalid: break;
    }
    return std::nullopt;
}

std::string WalkHeader(std::uint32_t seed, const Preferences& preferences) {
    std::string lines = "seed " + std::to_string(seed) + "\n";
    for (const Switch& sw : Switches()) {
        if (!SwitchReachesTheGame(sw)) continue;
        lines += "option " + std::string(sw.name) + (preferences.*sw.field ? "=on\n" : "=off\n");
    }
    return lines;
}

void WalkRecorder::Begin(const Action& action) {
    using K = Action::Kind;
    // Answers are recorded when a dialog takes them.
    if (action.kind == K::kAnswer || action.kind == K::kMsgBox || action.kind == K::kSaveFile)
        return;
    Flush();
    // Empty for an action without a line, such as help; Flush then writes nothing.
    held_ = WalkLine(action);
}

void WalkRecorder::Answer(const Action& answer) {
    const std::optional<std::string> line = WalkLine(answer);
    // Put rather than Write, which would first flush the held action and so place it before its
    // answer.
    if (line) Put(*line + '\n');
}

void WalkRecorder::Flush() {
    if (held_) Put(*held_ + '\n');
    // Cleared so that the next Flush, at the latest the destructor's, does not write the line
    // again.
    held_.reset();
}

void WalkRecorder::Write(const std::string& lines) {
    Flush();
    Put(lines);
}

void WalkRecorder::Put(const std::string& lines) {
    out_ << lines;
    out_.flush();
}

}  // namespace tavrin::records
