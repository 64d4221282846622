#pragma once
// A player session: one game as a user plays it, the one door through which the window and
// the terminal player drive it. It owns the game, its screen, the options and a private
// temporary folder.
//
// Each verb runs the game until the run ends or waits, publishes the screen and returns;
// the screen's awaited() then says what the run waits for: a pause, a key, a line, a
// question (a message box, an input dialog, the save dialog, a network include's question),
// the download of a network include, a turn for the frontend's events during a long run, or
// nothing. The frontend answers with Continue (a timer), PressKey, TypeInput, the Answer
// verbs or Downloaded, whenever it likes: nothing waits inside a run. A verb that starts a
// run while another waits supersedes it: a superseded input keeps its line until Enter and a
// superseded anykey takes the next key, but nothing more of the superseded run runs; opening
// a quest, loading a game or a new game ends every wait and drops a question unanswered.
// While a question or a download waits, the other verbs that start a run are refused, as a
// dialog would keep the user from them. Verbs called back while a verb runs (from a notice)
// are refused.
// Before each verb a user starts from their turn (a button, an inventory action, a picture
// click, a line for input, a key for anykey, an answer to a question, a new game) the
// session keeps the game as a step; Undo puts the last step back. Opening a quest or loading
// a game drops the steps.
// Texts crossing this interface are Windows-1251.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/engine/port.h"
#include "player/engine/screen.h"
#include "player/engine/snapshot.h"
#include "player/engine/undo.h"
#include "player/prefs/preferences.h"
#include "player/values/files.h"

namespace tavrin {

class Engine;
class ValueContext;

class Session {
  public:
    explicit Session(Port port, PlayerOptions options = {}, std::string caption = {});
    // The options follow from the preferences and the desktop's colour scheme.
    Session(Port port, const Preferences& preferences, std::optional<ColourScheme> desktop_scheme,
            std::string caption = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The screen as the frontends read it; they change it through the verbs below.
    const Screen& screen() const { return screen_; }
    // Observers hear of the screen's changes once each verb has published them.
    void AddScreenObserver(ScreenObserver* observer);
    void RemoveScreenObserver(ScreenObserver* observer);
    // A frontend that always shows the inventory panel, whatever the quest says.
    void ShowInventoryPanel() { screen_.SetInventoryPanelVisible(true); }

    // Opens a quest and runs it; false when it cannot be read or decoded (the frontend was
    // told why, and the game goes on as it was).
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
    // The item key of an inventory row (0: the heading row), and the actions it offers.
    std::string ItemKey(int row) const;
    std::vector<std::string> Actions(int row) const;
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
    // A line typed into the input line; false when no input waits for one.
    bool TypeInput(std::string_view line);
    // The answers to the question awaited; false when no question of that kind waits. Each
    // runs the rest of the statement that asked, then the rest of its run.
    // The button pressed in a message box (msgbox::kPressed...).
    bool AnswerMessage(int button);
    // The text of an input dialog; empty when cancelled.
    bool AnswerText(std::string_view text);
    // The file chosen in the save dialog, empty when cancelled; the game is saved in
    // SavedGameFile of it.
    bool AnswerSaveFile(const std::filesystem::path& file);
    // May the network include be fetched; Yes awaits its download.
    bool AnswerNetwork(bool fetch);
    // The text of the network include awaited for download, empty when the download failed or
    // was cancelled (the frontend told the user why); the quest's load goes on with it.
    bool Downloaded(std::string text);

    // The pause's time is over, or the frontend has had its turn during a long run: the
    // run goes on. Nothing happens unless the screen awaits a pause or a turn.
    void Continue();
    // The music reached its end: while the music option is on it plays again.
    void MusicEnded();

    // Puts the last step back: the game, its screen, its music and what it waits for are as
    // they were before the user's last action; a question or a download that waits now is
    // dropped unanswered. False when there is none, or while a verb runs.
    bool Undo();
    bool CanUndo() const;
    const UndoHistory& undo_history() const { return undo_; }
    void SetUndoBudget(std::size_t bytes) { undo_.set_budget(bytes); }
    void ClearUndo() { undo_.Clear(); }

    // The whole game as it stands between verbs (autosave): see snapshot.h. Restore puts one
    // back as Undo does, with a run that waits, a question asked or music playing; the undo
    // steps stay. A snapshot made in another process has no quest lines: it belongs to the
    // quest open, which the frontend opens first. False while a verb runs or after Quit.
    GameSnapshot Snapshot() const;
    bool Restore(const GameSnapshot& snapshot);

    // Ends the game: a waiting run is dropped and later verbs are ignored.
    void Quit();
    bool has_quit() const { return quit_; }

    // The options, changed with what the menus do besides: sounds or music turned off stop
    // at once, pictures turned on are shown at once, pictures turned off go, and a new
    // colour scheme applies to the panels, the colour variables and the text in the old
    // scheme's colour. Called from a notice while a run goes on (a quest's own settings file
    // read as it opens), the options take effect in that run.
    const PlayerOptions& options() const { return options_; }
    void SetOptions(const PlayerOptions& options);

    // The player's preferences, the one model of both players: the game's options follow
    // from them (and the options set follow into them). A quest's own settings file is read
    // into them as the quest opens, after the reset and before its run; the frontend hears
    // of it through PreferencesChanged. It never changes the notepad program.
    const Preferences& preferences() const { return preferences_; }
    void SetPreferences(const Preferences& preferences);
    // The scheme the preferences' first colour scheme stands for.
    void SetDesktopScheme(std::optional<ColourScheme> scheme);

    // The game as the frontends read it.
    bool quest_loaded() const;  // a quest was opened and no reset followed
    const std::filesystem::path& quest_path() const;
    const std::filesystem::path& quest_folder() const;
    const ValueContext& values() const;
    void SeedRandom(std::uint32_t seed);
    void SetDecimalSeparator(char separator);
    const std::filesystem::path& temp_folder() const { return temp_.path(); }

  private:
    // Runs a verb unless one is going on, then tells the screen what the game awaits.
    template <class F>
    auto Verb(F&& f, decltype(f()) refused);
    // As Verb, refused too while a question or a download waits.
    template <class F>
    auto PlayVerb(F&& f, decltype(f()) refused);
    // As PlayVerb (`play`) or Verb, keeping the game as it was as a step when `took` says
    // the verb acted on it. A verb that cannot act (`can_act` false: no wait for it, no
    // such row) runs without the game being copied first.
    template <class F, class Took>
    auto StepVerb(bool play, bool can_act, F&& f, decltype(f()) refused, Took took);
    // A quest or a saved game opened (`opened`) leaves no step to undo; gives `opened`.
    bool StartedAfresh(bool opened);
    // Tells the screen what the game awaits now and its observers what changed.
    void Publish();

    // The preferences take the options' values.
    void FollowOptions();
    // Reads a quest's own settings file into the preferences.
    void ReadQuestSettings(const std::filesystem::path& file);

    Preferences preferences_;
    std::optional<ColourScheme> desktop_scheme_;
    PlayerOptions options_;
    Screen screen_;
    TempFolder temp_;
    std::unique_ptr<Engine> engine_;
    Port port_;
    UndoHistory undo_;
    bool quit_ = false;
    bool busy_ = false;
};

}  // namespace tavrin
