// Saving a game and restoring one.
#include "engine.h"

#include "engine_internal.h"
#include "player/values/files.h"
#include "player/values/numbers.h"

namespace tavrin {

namespace fs = std::filesystem;

bool Engine::DoRestoreGame(const fs::path& path) {
    std::optional<std::string> bytes = ReadWholeFile(path, kMaxQuestBytes);
    if (!bytes) {
        port_.notices.ShowError(W("Не удалось прочитать сохранённую игру: ") +
                                QuestTextFromPath(path));
        return false;
    }
    Supersede();
    ResetGame(true);
    // Lines end with CR LF; a final line break adds no empty line.
    std::string text = std::move(*bytes);
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0)
        text.resize(text.size() - 2);
    state_.media.style_dirty = true;
    Run(text, true);
    return true;
}

fs::path SavedGameFile(const fs::path& chosen) {
    const std::string name = chosen.string();
    const std::size_t qsv = FindNoCase(name, ".qsv");
    return (qsv == std::string::npos ? name : name.substr(0, qsv)) + ".qsv";
}

void Engine::SaveGame(std::string_view label) {
    PendingQuestion q;
    q.question.kind = Question::Kind::kSaveFile;
    q.question.folder = loading_.script.folder;
    q.label = std::string(label);
    AskQuestion(std::move(q));
}

// Nothing runs between the save statement and its answer, so the game saved is the one the
// statement saw.
void Engine::WriteSavedGame(std::string_view label, const fs::path& chosen) {
    const std::string name = SavedGameFile(chosen).string();

    std::string out;
    auto line = [&out](std::string_view text) {
        if (!out.empty()) out += "\r\n";
        out += text;
    };
    for (const std::string& var : values_.vars().VarNames()) {
        const QuestValue& v = values_.GetVar(var);
        const std::string text = values_.TextOf(v);
        line(var + "=" + (IsNumberText(text) ? text : "\"" + text + "\""));
    }
    if (label.empty()) {
        // Every line of the pane; a last line without a line break counts too.
        const std::string_view screen = screen_.VisibleText();
        std::size_t start = 0;
        while (start < screen.size()) {
            std::size_t end = screen.find("\r\n", start);
            if (end == std::string::npos) end = screen.size();
            line("PrintLn " + std::string(screen.substr(start, end - start)));
            start = end + 2;
        }
        const bool numbered = values_.TextOf(values_.GetVar("hide_num")) == "0";
        const int rows = static_cast<int>(screen_.buttons().size());
        const ButtonRows& buttons = state_.output.buttons;
        for (int k = 1; k <= rows && static_cast<std::size_t>(k) <= buttons.size(); ++k) {
            const ButtonEntry& b = buttons[k - 1];
            std::string_view caption = b.text;
            if (numbered) {
                const std::size_t dot = caption.find('.');
                caption =
                    dot == std::string_view::npos ? std::string_view() : caption.substr(dot + 1);
            }
            line("xBtn " + b.target + ",{" + b.action + "}," + std::string(TrimBlanks(caption)));
        }
    }
    for (const InvItem& item : values_.InvItems()) {
        if (item.name.empty() || item.count == 0) continue;
        line("Inv+ " + std::to_string(item.count) + "," + item.name);
    }
    if (label.empty()) {
        line("end");
    } else {
        line("Cls");
        line("GoTo " + std::string(label));
    }

    // A save too big to be restored fails, and leaves an older save whole.
    if (out.size() > kMaxQuestBytes) errors::OutOfMemory();
    // A full disk or a read-only folder fails the statement and leaves an older save whole.
    if (WriteFileDurably(name, out)) errors::InvalidCall();
}

}  // namespace tavrin
