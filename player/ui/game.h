#pragma once
// The verbs the window offers the user, over the player session. Texts are Windows-1251.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "player/engine/view.h"

namespace tavrin {
class Engine;
class Session;
}  // namespace tavrin

namespace tavrin::ui {

class Game {
  public:
    explicit Game(PlayerView& view);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Verbs that start a run; called while a run waits they are queued by the session.
    bool OpenQuest(const std::filesystem::path& quest);
    bool RestoreGame(const std::filesystem::path& saved);
    void NewGame();
    void ChooseButton(int row);
    // The actions the inventory row (0: the "Инвентарь" row) offers, and running one.
    std::vector<std::string> Actions(int row);
    void RunAction(int row, const std::string& action);
    void PictureClick(int n, double x_twips, double y_twips, int button);
    // Answers to the statement that waits for them.
    void KeyPressed(int code);
    void CompleteInput(const std::string& text);
    void ApplyStyles();
    void MusicUpdate();
    void SetColourVariables(std::int32_t fore, std::int32_t back);
    // The menu's check marks, as the game consults them.
    void SetOptions(bool sounds, bool music, bool pictures, bool count_by_name, bool pinned);
    // Ends the game: a waiting run unwinds and later verbs are ignored.
    void Quit();

    bool Waiting() const;  // a statement waits for a key or a line
    // No run is going on, or the one that is waits (for the user or for time).
    bool Idle() const;
    bool Loaded() const;  // a quest was opened and no reset followed
    std::filesystem::path QuestPath() const;
    std::filesystem::path QuestFolder() const;

    Engine& engine();

  private:
    template <typename F>
    auto Guard(F&& f) -> decltype(f());

    std::unique_ptr<Session> session_;
    int busy_ = 0;  // verbs in progress
};

}  // namespace tavrin::ui
