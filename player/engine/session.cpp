#include "player/engine/session.h"

#include "player/values/text.h"

namespace tavrin {

namespace fs = std::filesystem;

Session::Session(PlayerView& view, PlayerOptions options)
    : view_(view), options_(options), engine_(view, FormatsHooks(view)) {
    engine_.set_options(&options_);
    // Without a folder of its own the engine makes one when it first needs it.
    if (!temp_.path().empty()) engine_.set_html_folder(temp_.path());
}

bool Session::OpenQuest(const fs::path& quest) {
    if (quit_) return false;
    return engine_.OpenQuest(quest);
}

bool Session::NewGame() {
    if (quit_ || engine_.script().path.empty()) return false;
    return engine_.OpenQuest(engine_.script().path);
}

bool Session::LoadGame(const fs::path& saved) {
    if (quit_) return false;
    return engine_.RestoreGame(saved);
}

bool Session::ChooseButton(int row) {
    if (quit_ || row < 1 || row > view_.ButtonCount()) return false;
    engine_.ChooseButton(row);
    return true;
}

Session::UseResult Session::Use(std::string_view item, std::string_view action) {
    if (quit_) return UseResult::kNoItem;
    const int rows = static_cast<int>(engine_.values().InvItems().size());
    for (int row = 0; row <= rows; ++row) {
        const std::string key = engine_.ItemKey(row);
        if (key.empty() || !EqualsNoCase(key, TrimBlanks(item))) continue;
        const std::string wanted = action.empty() ? W("Осмотреть") : std::string(action);
        for (const std::string& offered : engine_.PrepareActions(key)) {
            if (EqualsNoCase(offered, wanted)) {
                engine_.RunAction(key, offered);
                return UseResult::kDone;
            }
        }
        return UseResult::kNotOffered;
    }
    return UseResult::kNoItem;
}

std::optional<Session::ItemAction> Session::SplitItemAction(std::string_view text) const {
    text = TrimBlanks(text);
    const int rows = static_cast<int>(engine_.values().InvItems().size());
    std::size_t split = text.size();
    for (;;) {
        const std::string_view key = TrimBlanks(text.substr(0, split));
        for (int row = 0; row <= rows; ++row) {
            const std::string item = engine_.ItemKey(row);
            if (!item.empty() && EqualsNoCase(item, key))
                return ItemAction{item, std::string(TrimBlanks(text.substr(split)))};
        }
        if (split == 0) break;
        split = text.rfind(' ', split - 1);
        if (split == std::string_view::npos) break;
    }
    return std::nullopt;
}

void Session::ClickPicture(int n, double x_twips, double y_twips, int button) {
    if (quit_) return;
    engine_.PictureClick(n, x_twips, y_twips, button);
}

bool Session::PressKey(int code) {
    if (quit_ || !engine_.state().key_wait) return false;
    engine_.KeyPressed(code);
    return true;
}

bool Session::TypeInput(std::string_view line) {
    if (quit_ || !engine_.state().input_wait) return false;
    engine_.CompleteInput(line);
    return true;
}

void Session::Quit() {
    quit_ = true;
    engine_.StopRun();
}

std::optional<std::string> Session::TakeTextAnswer() {
    if (text_answers_.empty()) return std::nullopt;
    std::string a = std::move(text_answers_.front());
    text_answers_.pop_front();
    return a;
}

std::optional<int> Session::TakeMessageAnswer() {
    if (message_answers_.empty()) return std::nullopt;
    const int a = message_answers_.front();
    message_answers_.pop_front();
    return a;
}

std::optional<fs::path> Session::TakeSaveFile() {
    if (save_files_.empty()) return std::nullopt;
    fs::path a = std::move(save_files_.front());
    save_files_.pop_front();
    return a;
}

}  // namespace tavrin
