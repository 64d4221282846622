#include "player/ui/game.h"

#include "player/engine/engine.h"

namespace tavrin::ui {

template <typename F>
auto Game::Guard(F&& f) -> decltype(f()) {
    struct Busy {
        int& n;
        explicit Busy(int& c) : n(c) { ++n; }
        ~Busy() { --n; }
    } busy(busy_);
    try {
        return f();
    } catch (const RunAbandoned&) {
        return decltype(f())();
    }
}

Game::Game(PlayerView& view) : engine_(std::make_unique<Engine>(view)) {}
Game::~Game() = default;

bool Game::OpenQuest(const std::filesystem::path& quest) {
    return Guard([&] { return engine_->OpenQuest(quest); });
}
bool Game::RestoreGame(const std::filesystem::path& saved) {
    return Guard([&] { return engine_->RestoreGame(saved); });
}
void Game::NewGame() {
    const std::filesystem::path quest = engine_->script().path;
    if (!quest.empty()) OpenQuest(quest);
}
void Game::ChooseButton(int row) {
    Guard([&] { engine_->ChooseButton(row); });
}
void Game::KeyPressed(int code) {
    Guard([&] { engine_->KeyPressed(code); });
}
void Game::CompleteInput(const std::string& text) {
    Guard([&] { engine_->CompleteInput(text); });
}

std::vector<std::string> Game::Actions(int row) {
    return engine_->PrepareActions(engine_->ItemKey(row));
}

void Game::RunAction(int row, const std::string& action) {
    Guard([&] { engine_->RunAction(engine_->ItemKey(row), action); });
}

void Game::PictureClick(int n, double x_twips, double y_twips, int button) {
    Guard([&] { engine_->PictureClick(n, x_twips, y_twips, button); });
}

void Game::ApplyStyles() {
    Guard([&] { engine_->ApplyStyles(); });
}
void Game::MusicUpdate() {
    Guard([&] { engine_->MusicUpdate(); });
}

void Game::SetColourVariables(std::int32_t fore, std::int32_t back) {
    engine_->values().SetVar("Style_TextColor", QuestValue::Int32(fore));
    engine_->values().SetVar("Style_BackColor", QuestValue::Int32(back));
}

bool Game::Waiting() const { return engine_->EngineWaiting(); }
bool Game::Loaded() const { return engine_->script().loaded; }
std::filesystem::path Game::QuestPath() const { return engine_->script().path; }
std::filesystem::path Game::QuestFolder() const { return engine_->script().folder; }

}  // namespace tavrin::ui
