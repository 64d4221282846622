#pragma once
// The verbs the window offers the user, over the engine. Texts are Windows-1251.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "player/engine/view.h"

namespace tavrin {
class Engine;
}

namespace tavrin::ui {

// Thrown by the window's waits when the program ends, to leave a waiting run; not a
// std::exception, so the engine's per-statement handlers let it pass to the verb.
struct RunAbandoned {};

class Game {
  public:
    explicit Game(PlayerView& view);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool OpenQuest(const std::filesystem::path& quest);
    bool RestoreGame(const std::filesystem::path& saved);
    void NewGame();
    void ChooseButton(int row);
    void KeyPressed(int code);
    void CompleteInput(const std::string& text);
    // The actions the inventory row (0: the "Инвентарь" row) offers, and running one.
    std::vector<std::string> Actions(int row);
    void RunAction(int row, const std::string& action);
    void PictureClick(int n, double x_twips, double y_twips, int button);
    void ApplyStyles();
    void MusicUpdate();
    void SetColourVariables(std::int32_t fore, std::int32_t back);

    bool Waiting() const;  // a statement waits for a key or a line
    // No run is going on, or the one that is waits for the user.
    bool Idle() const { return busy_ == 0 || Waiting(); }
    bool Loaded() const;   // a quest was opened and no reset followed
    std::filesystem::path QuestPath() const;
    std::filesystem::path QuestFolder() const;

    Engine& engine() { return *engine_; }

  private:
    template <typename F>
    auto Guard(F&& f) -> decltype(f());

    std::unique_ptr<Engine> engine_;
    int busy_ = 0;  // verbs in progress, nested ones included
};

}  // namespace tavrin::ui
