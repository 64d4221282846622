#pragma once
// Sounds and music on SDL_mixer: WAV, OGG, MP3, and MIDI through a General MIDI
// sound font. Without an audio device everything is silent and nothing fails.

#include <QObject>
#include <filesystem>

namespace tavrin::ui {

class Audio : public QObject {
    Q_OBJECT
  public:
    explicit Audio(QObject* parent = nullptr);
    ~Audio() override;

    void PlaySound(const std::filesystem::path& file);  // MediaPlayer1
    void StopSound();
    // MediaPlayer2; false when the file cannot be played.
    bool PlayMusic(const std::filesystem::path& file);
    void StopMusic();
    bool MusicPlaying() const;
    bool HasDevice() const { return open_; }

  signals:
    // The music reached its end by itself (not stopped); delivered on this object's thread.
    void musicFinished();

  private:
    static void OnMusicFinished();
    void FreeSound();
    void FreeMusic();

    bool open_ = false;
    void* chunk_ = nullptr;  // Mix_Chunk
    void* music_ = nullptr;  // Mix_Music
};

}  // namespace tavrin::ui
