#pragma once
// What the game asks of the window besides the screen: its questions go to the dialogs, opened
// without blocking and answered through the session, its downloads to the network wait, its
// sounds and music to the audio unit, and its notices to the window.

#include <filesystem>
#include <functional>
#include <memory>

#include "player/engine/port.h"
#include "player/engine/session.h"

class QWidget;

namespace tavrin::records {
class GameRecorder;
}

namespace tavrin::ui {

class Audio;
class Dialogs;
class NetworkWait;

class WindowPort : public Media, public Notices {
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

    Port port() { return Port{*this, *this}; }

    // Opens the dialog of a question awaited, or starts the download awaited, once for each
    // wait; the answer goes to `session`, which must outlive the port. The dialog opens from
    // the window's loop, after the verb that asked has returned.
    void Follow(Session& session, const Awaited& awaited);
    // The answers given go to the game's record too; none: no record.
    void SetRecorder(records::GameRecorder* recorder) { recorder_ = recorder; }
    NetworkWait& network_wait() { return *network_wait_; }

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
    // The save dialog, asking before a file is replaced; the name chosen, empty when cancelled.
    void AskSaveFile(std::function<void(std::filesystem::path)> answered);

    QWidget& owner_;
    const std::unique_ptr<Dialogs>& dialogs_;
    Audio& audio_;
    std::filesystem::path saves_folder_;
    Notified notified_;
    NetworkWait* network_wait_;
    records::GameRecorder* recorder_ = nullptr;
    std::uint64_t followed_ = 0;  // the last wait whose question was opened
    bool big_sound_told_ = false;  // a sound too big to play is told of once
};

}  // namespace tavrin::ui
