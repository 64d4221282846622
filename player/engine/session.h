#pragma once
// A player session: one game as a user plays it, shared by the window and the terminal
// player. It owns the engine, the options, a private temporary folder and the user's verbs.
//
// The frontend implements PlayerView and calls the verbs from its event handlers, also
// from inside PlayerView::ProcessEvents while a run waits (pause, anykey, input):
// - PressKey and TypeInput reach the statement waiting for them, at once;
// - every other verb starts a run, so it is queued: the running run is superseded, every
//   wait and the run loop return at once, and the verb runs once the outermost engine
//   call has unwound. The stack does not grow with the number of choices.
// Text crossing this interface is Windows-1251, as everywhere in the engine.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "player/engine/engine.h"
#include "player/engine/view.h"
#include "player/values/files.h"

namespace tavrin {

class Session {
  public:
    explicit Session(PlayerView& view, PlayerOptions options = {});
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens a quest and runs it; false when it cannot be read or decoded (the view was
    // told why). Called during a run it is queued and reports true.
    bool OpenQuest(const std::filesystem::path& quest);
    // The open quest from its start; false when no quest was opened.
    bool NewGame();
    // Restores a saved game; false when it cannot be read (as OpenQuest).
    bool LoadGame(const std::filesystem::path& saved);
    // Chooses button row n (from 1); false when there is no such row.
    bool ChooseButton(int row);

    enum class UseResult { kDone, kNoItem, kNotOffered };
    // An inventory action by item key ("INV": the heading row) and action name, letter
    // case ignored; an empty action is the default one ("Осмотреть").
    UseResult Use(std::string_view item, std::string_view action);
    // "ITEM [ACTION]" as a user types it, split into an item key of the inventory and
    // the rest; item keys may hold blanks, so the longest key that fits wins. nullopt
    // when the text starts with no item key.
    struct ItemAction {
        std::string item;
        std::string action;
    };
    std::optional<ItemAction> SplitItemAction(std::string_view text) const;
    // A press on picture n (1: the main picture) at a position in twips; button 1 left,
    // 2 right, 4 middle.
    void ClickPicture(int n, double x_twips, double y_twips, int button);
    // A key (virtual-key code) for anykey; false when no statement waits for a key.
    bool PressKey(int code);
    // A line typed into the input line; false when no statement waits for one.
    bool TypeInput(std::string_view line);
    // Ends the game: a running run unwinds, queued verbs are dropped, later verbs are
    // ignored. The frontend closes once control returns to it.
    void Quit();
    bool has_quit() const { return quit_; }

    // Answers given ahead for the next dialogs (a walkthrough's lines); the view takes
    // them in AskText, ShowMessage and AskSaveFile before asking the user.
    void GiveTextAnswer(std::string text) { text_answers_.push_back(std::move(text)); }
    void GiveMessageAnswer(int pressed) { message_answers_.push_back(pressed); }
    void GiveSaveFile(std::filesystem::path file) { save_files_.push_back(std::move(file)); }
    std::optional<std::string> TakeTextAnswer();
    std::optional<int> TakeMessageAnswer();
    std::optional<std::filesystem::path> TakeSaveFile();

    // What the statement now running waits for (None: nothing, or no run).
    Engine::Wait waiting() const { return engine_.PendingWait(); }
    // A run is on the stack: the caller is inside the view's event pump.
    bool running() const { return engine_.Running(); }

    // Read by the game whenever a statement consults an option.
    PlayerOptions& options() { return options_; }
    const std::filesystem::path& temp_folder() const { return temp_.path(); }
    Engine& engine() { return engine_; }
    const Engine& engine() const { return engine_; }

  private:
    PlayerView& view_;
    PlayerOptions options_;
    TempFolder temp_;
    Engine engine_;
    bool quit_ = false;
    std::deque<std::string> text_answers_;
    std::deque<int> message_answers_;
    std::deque<std::filesystem::path> save_files_;
};

}  // namespace tavrin
