#pragma once
// Sounds and music on SDL_mixer, in the module tavrin-audio: the process's audio device,
// opened when a quest first plays something.

#include <filesystem>

namespace tavrin::ui {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Missing or unreadable files play nothing.
    virtual void PlaySound(const std::filesystem::path& file) = 0;
    virtual void StopSound() = 0;
    // False when there is no file to play; opening it does not hold the caller.
    virtual bool PlayMusic(const std::filesystem::path& file) = 0;
    virtual void StopMusic() = 0;
    virtual bool MusicPlaying() const = 0;
};

// The module's entry: the device, or nullptr when none opens. music_ended is called, on the
// audio thread or inside a stop, when music reaches its end by itself.
using OpenAudioDevice = AudioDevice* (*)(void (*music_ended)());
inline constexpr char kAudioModule[] = "tavrin-audio";
inline constexpr char kOpenAudioDevice[] = "tavrin_open_audio_device";

}  // namespace tavrin::ui
