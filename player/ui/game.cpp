/*
 * Passes the window's verbs on to the session it owns. Those that may run game code go through
 * Guard, which counts them in busy_, and Idle combines that count with what the session waits for.
 * Settings, queries and Quit go straight through without being counted.
 */
#include "player/ui/game.h"

#include "player/engine/engine.h"
#include "player/engine/session.h"

namespace tavrin::ui {

Game::Game(PlayerView& view) : session_(std::make_unique<Session>(view)) {}
// Defined here because the header only declares Session, and unique_ptr needs the complete type to
// delete it.
Game::~Game() = default;

// A count rather than a flag, as a verb can arrive while another still waits: a key pressed during
// NewGame takes busy_ from 1 to 2 and back to 1. The destructor lowers it on an exception too.
template <typename F>
auto Game::Guard(F&& f) -> decltype(f()) {
    struct Busy {
        int& n;
        explicit Busy(int& c) : n(c) { ++n; }
        ~Busy() { --n; }
    } busy(busy_);
    return f();
}

Engine& Game::engine() { return session_->engine(); }

bool Game::OpenQuest(const std::filesystem::path& quest) {
    return Guard([&] { return session_->OpenQuest(quest); });
}
bool Game::RestoreGame(const std::filesystem::path& saved) {
    return Guard([&] { return session_->LoadGame(saved); });
}
void Game::NewGame() {
    Guard([&] { session_->NewGame(); });
}
void Game::ChooseButton(int row) {
    Guard([&] { session_->ChooseButton(row); });
}
void Game::KeyPressed(int code) {
    Guard([&] { session_->PressKey(code); });
}
void Game::CompleteInput(const std::string& text) {
    Guard([&] { session_->TypeInput(text); });
}

// Only asks which actions the row offers, so it is not counted as a verb in progress.
std::vector<std::string> Game::Actions(int row) {
    Engine& e = session_->engine();
    return e.PrepareActions(e.ItemKey(row));
}

void Game::RunAction(int row, const std::string& action) {
    Guard([&] { session_->Use(session_->engine().ItemKey(row), action); });
}

void Game::PictureClick(int n, double x_twips, double y_twips, int button) {
    Guard([&] { session_->ClickPicture(n, x_twips, y_twips, button); });
}

void Game::ApplyStyles() {
    Guard([&] { session_->engine().ApplyStyles(); });
}
void Game::MusicUpdate() {
    Guard([&] { session_->engine().MusicUpdate(); });
}

// Sets the two variables and nothing more; ApplyStyles is a separate call.
void Game::SetColourVariables(std::int32_t fore, std::int32_t back) {
    ValueContext& v = session_->engine().values();
    v.SetVar("Style_TextColor", QuestValue::Int32(fore));
    v.SetVar("Style_BackColor", QuestValue::Int32(back));
}

void Game::SetOptions(bool sounds, bool music, bool pictures, bool count_by_name, bool pinned) {
    PlayerOptions& o = session_->options();
    o.sounds = sounds;
    o.music = music;
    o.pictures = pictures;
    o.count_visits_by_name = count_by_name;
    o.pinned_windows = pinned;
}

void Game::Quit() { session_->Quit(); }

bool Game::Waiting() const { return session_->engine().EngineWaiting(); }
// A verb stays counted while its run waits, so busy_ alone would report a game waiting for a key
// as not idle.
bool Game::Idle() const {
    const Engine::Wait w = session_->waiting();
    return busy_ == 0 || w != Engine::Wait::None;
}
bool Game::Loaded() const { return session_->engine().script().loaded; }
std::filesystem::path Game::QuestPath() const { return session_->engine().script().path; }
std::filesystem::path Game::QuestFolder() const { return session_->engine().script().folder; }

}  // namespace tavrin::ui
