#pragma once
// Sounds and music: the process's audio device, opened when a quest first plays something
// (the audio library is a module of its own, loaded then). Without an audio device
// everything is silent and nothing fails.

#include <QObject>
#include <filesystem>
#include <memory>

namespace tavrin::ui {

class AudioDevice;

class Audio : public QObject {
    Q_OBJECT
  public:
    explicit Audio(QObject* parent = nullptr);
    ~Audio() override;

    void PlaySound(const std::filesystem::path& file);  // MediaPlayer1
    void StopSound();
    // MediaPlayer2; false when there is no file to play. The music is opened off the caller's
    // thread, so a file that then cannot be decoded is silence.
    bool PlayMusic(const std::filesystem::path& file);
    void StopMusic();
    bool MusicPlaying() const;
    // Opens the device if it is not open yet.
    bool HasDevice() { return Device() != nullptr; }

  signals:
    // The music reached its end by itself (not stopped); delivered on this object's thread.
    void musicFinished();

  private:
    static void OnMusicFinished();
    AudioDevice* Device();

    bool owner_ = false;  // the one instance that may hold the process's device
    bool opened_ = false;
    std::unique_ptr<AudioDevice> device_;
};

}  // namespace tavrin::ui
