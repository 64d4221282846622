// The module tavrin-audio: WAV, OGG, MP3, and MIDI through a General MIDI sound font.
#include "player/ui/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>

namespace tavrin::ui {
namespace {

constexpr int kSoundChannel = 0;
const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const kTimidityConfig = "/etc/timidity/timgm6mb.cfg";

void (*g_music_ended)() = nullptr;
std::atomic<bool> g_halting{false};  // a stop we asked for is no end of the music

bool Exists(const char* path) {
    SDL_RWops* f = SDL_RWFromFile(path, "rb");
    if (!f) return false;
    SDL_RWclose(f);
    return true;
}

void OnMusicFinished() {
    if (!g_halting && g_music_ended) g_music_ended();
}

class SdlAudio : public AudioDevice {
  public:
    ~SdlAudio() override {
        Mix_HookMusicFinished(nullptr);
        StopSound();
        StopMusic();
        FreeSound();
        FreeMusic();
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_music_ended = nullptr;
    }

    void PlaySound(const std::filesystem::path& file) override {
        StopSound();
        FreeSound();
        chunk_ = Mix_LoadWAV(file.c_str());
        if (chunk_) Mix_PlayChannel(kSoundChannel, chunk_, 0);
    }
    void StopSound() override { Mix_HaltChannel(kSoundChannel); }
    bool PlayMusic(const std::filesystem::path& file) override {
        StopMusic();
        FreeMusic();
        music_ = Mix_LoadMUS(file.c_str());
        return music_ && Mix_PlayMusic(music_, 0) == 0;
    }
    void StopMusic() override {
        g_halting = true;
        Mix_HaltMusic();
        g_halting = false;
    }
    bool MusicPlaying() const override { return Mix_PlayingMusic() != 0; }

  private:
    void FreeSound() {
        if (chunk_) Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }
    void FreeMusic() {
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    Mix_Chunk* chunk_ = nullptr;
    Mix_Music* music_ = nullptr;
};

}  // namespace
}  // namespace tavrin::ui

extern "C" __attribute__((visibility("default"))) tavrin::ui::AudioDevice* tavrin_open_audio_device(
    void (*music_ended)()) {
    using namespace tavrin::ui;
    // The program's signals stay its own: SDL would turn a termination request into an
    // event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    if (Exists(kSoundFont)) Mix_SetSoundFonts(kSoundFont);
    if (Exists(kTimidityConfig)) Mix_SetTimidityCfg(kTimidityConfig);
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MID);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(4);
    g_music_ended = music_ended;
    Mix_HookMusicFinished(&OnMusicFinished);
    return new SdlAudio;
}
