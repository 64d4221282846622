#pragma once
// The port: what a game needs of its frontend besides the screen and the session, by
// capability.
// Texts are Windows-1251.

#include <filesystem>
#include <string>
#include <string_view>

#include "player/values/msgbox.h"

namespace tavrin {

struct Preferences;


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

// The two together; a frontend usually implements both in one object. The game's questions
// are no calls: a run that asks returns waiting for the answer (Awaited::Run::kQuestion).
struct Port {
    Media& media;
    Notices& notices;
};

}  // namespace tavrin
