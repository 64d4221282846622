#pragma once
// The port: what a game needs of its frontend besides the screen, by capability.
// Texts are Windows-1251.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin {

struct Preferences;

// Message box styles: the buttons (the low three bits) plus an icon.
namespace msgbox {
inline constexpr int kOk = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kButtonsMask = 7;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
// The button pressed.
inline constexpr int kPressedOk = 1;
inline constexpr int kPressedCancel = 2;
inline constexpr int kPressedAbort = 3;
inline constexpr int kPressedRetry = 4;
inline constexpr int kPressedIgnore = 5;
inline constexpr int kPressedYes = 6;
inline constexpr int kPressedNo = 7;
}  // namespace msgbox

// Questions block the statement that asks until the frontend has the answer; they are the
// only calls that may wait inside a run. The screen is published before each.
class Questions {
  public:
    virtual ~Questions() = default;
    // A text typed into a dialog; empty when cancelled.
    virtual std::string AskText(std::string_view prompt, std::string_view title) = 0;
    // The button pressed: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
    virtual int ShowMessage(std::string_view text, int style, std::string_view title) = 0;
    // The file name for a saved game; empty when cancelled. The game is saved in
    // SavedGameFile of it.
    virtual std::filesystem::path AskSaveFile(const std::filesystem::path& folder) = 0;
    // Asked again and again while a network include downloads; false once the user has
    // cancelled it. The frontend keeps itself alive meanwhile as a modal dialog would.
    virtual bool KeepWaitingForNetwork() { return true; }
};

// The file a name chosen for a saved game stands for: the name up to its first ".qsv"
// (letter case ignored) followed by ".qsv".
std::filesystem::path SavedGameFile(const std::filesystem::path& chosen);

// Sounds and music; names as the quest wrote them, resolved against the quest's folder.
class Media {
  public:
    virtual ~Media() = default;
    virtual void PlaySound(const std::filesystem::path& file) { (void)file; }
    virtual void StopSound() {}
    // False when the music cannot be played; then it counts as not playing.
    virtual bool PlayMusic(const std::filesystem::path& file) {
        (void)file;
        return true;
    }
    virtual void StopMusic() {}
};

// What the frontend hears of besides the screen's changes.
class Notices {
  public:
    virtual ~Notices() = default;
    // A quest is being opened: the game is reset, its own settings file `settings` (empty
    // when the quest has none) not yet read and its run not yet started. The window puts
    // the quest into its recent list here.
    virtual void QuestOpening(const std::filesystem::path& quest,
                              const std::filesystem::path& settings) {
        (void)quest, (void)settings;
    }
    // The quest's own settings file changed the session's preferences, which were `before`;
    // the game's options have followed them already, the window's look follows here.
    virtual void PreferencesChanged(const Preferences& before) { (void)before; }
    // The game was reset (a quest opened, a game restored): window state that belongs to
    // the old game goes, such as an inventory item's actions menu.
    virtual void GameReset() {}
    // A quest or a saved game could not be read; the game stays playable.
    virtual void ShowError(std::string_view message) { (void)message; }
};

// The three together; a frontend usually implements all of them in one object.
struct Port {
    Questions& questions;
    Media& media;
    Notices& notices;
};

}  // namespace tavrin
