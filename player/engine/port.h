#pragma once
// The port: what a game needs of its frontend besides the screen and the session, by
// capability.
// Texts are Windows-1251.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tavrin {

// Message box styles: the buttons (the low three bits), an icon and the default button.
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
inline constexpr int kIconMask = 0x70;
inline constexpr int kDefaultButton2 = 256;
inline constexpr int kDefaultButton3 = 512;
inline constexpr int kDefaultButtonMask = 0x300;
// The button pressed.
inline constexpr int kPressedOk = 1;
inline constexpr int kPressedCancel = 2;
inline constexpr int kPressedAbort = 3;
inline constexpr int kPressedRetry = 4;
inline constexpr int kPressedIgnore = 5;
inline constexpr int kPressedYes = 6;
inline constexpr int kPressedNo = 7;

// One button of a message box: what pressing it answers, its caption (UTF-8) and its part.
struct Button {
    enum class Role : std::uint8_t { kAccept, kReject, kYes, kNo };
    int pressed;
    std::string_view caption;
    Role role;
};
// The buttons a style shows, in order; styles past the known ones show OK alone.
std::span<const Button> ButtonsOf(int style);
// The default button's index among them (the style's 256 or 512), 0 when out of range.
std::size_t DefaultButtonOf(int style);
// A box closed without a button answers Cancel where it has one, else its first button.
int ClosedAnswerOf(int style);
}  // namespace msgbox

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
    // A quest is being opened: the game is reset, its settings file not yet read and its
    // run not yet started. The window puts the quest into its recent list here and reads
    // the quest's own settings file, `settings` (empty when the quest has none).
    virtual void QuestOpening(const std::filesystem::path& quest,
                              const std::filesystem::path& settings) {
        (void)quest, (void)settings;
    }
    // The game was reset (a quest opened, a game restored): window state that belongs to
    // the old game goes, such as an inventory item's actions menu.
    virtual void GameReset() {}
    // A quest or a saved game could not be read; the game stays playable.
    virtual void ShowError(std::string_view message) { (void)message; }
};

// The two together; a frontend usually implements both in one object. The game's questions
// are no calls: a run that asks returns waiting for the answer (Awaited::Run::kQuestion).
struct Port {
    Media& media;
    Notices& notices;
};

}  // namespace tavrin
