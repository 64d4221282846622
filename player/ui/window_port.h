#pragma once
// What the game asks of the window besides the screen: its questions go to the dialogs, its
// sounds and music to the audio unit, and its notices to the window.

#include <filesystem>
#include <functional>
#include <memory>

#include "player/engine/port.h"

class QWidget;

namespace tavrin::ui {

class Audio;
class Dialogs;
class NetworkWait;

class WindowPort : public Questions, public Media, public Notices {
  public:
    struct Notified {
        // A quest is being opened, with its own settings file or an empty path.
        std::function<void(const std::filesystem::path& quest, const std::filesystem::path& settings)>
            quest_opening;
        std::function<void()> game_reset;
        std::function<void(const Preferences& before)> preferences_changed;
    };

    // `dialogs` may be replaced while the port lives; saved games go to `saves_folder`.
    WindowPort(QWidget& owner, const std::unique_ptr<Dialogs>& dialogs, Audio& audio,
               std::filesystem::path saves_folder, Notified notified);
    ~WindowPort() override;

    Port port() { return Port{*this, *this, *this}; }

    std::string AskText(std::string_view prompt, std::string_view title) override;
    int ShowMessage(std::string_view text, int style, std::string_view title) override;
    std::filesystem::path AskSaveFile(const std::filesystem::path& folder) override;
    bool KeepWaitingForNetwork() override;

    void PlaySound(const std::filesystem::path& file) override;
    void StopSound() override;
    bool PlayMusic(const std::filesystem::path& file) override;
    void StopMusic() override;

    void QuestOpening(const std::filesystem::path& quest,
                      const std::filesystem::path& settings) override;
    void GameReset() override;
    void PreferencesChanged(const Preferences& before) override;
    void ShowError(std::string_view message) override;

  private:
    QWidget& owner_;
    const std::unique_ptr<Dialogs>& dialogs_;
    Audio& audio_;
    std::filesystem::path saves_folder_;
    Notified notified_;
    NetworkWait* network_wait_;
    bool big_sound_told_ = false;  // a sound too big to play is told of once
};

}  // namespace tavrin::ui
