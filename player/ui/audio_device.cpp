// The module tavrin-audio: WAV, OGG, MP3, and MIDI through a General MIDI sound font.
#include "player/ui/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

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

// Music is opened on a thread of its own: opening a MIDI file builds a synthesizer and reads
// the sound font, which takes milliseconds the quest's run must not wait for. Only the latest
// request is opened; one superseded before its turn is never opened at all.
class SdlAudio : public AudioDevice {
  public:
    SdlAudio() : loader_([this] { LoadMusic(); }) {}
    ~SdlAudio() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        loader_.join();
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
    // True when the file is there to be opened; one that then cannot be played is silence.
    bool PlayMusic(const std::filesystem::path& file) override {
        std::error_code ec;
        const bool there = std::filesystem::is_regular_file(file, ec);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Halt();
            wanted_ = there ? file.string() : std::string();
            ++request_;
        }
        wake_.notify_one();
        return there;
    }
    void StopMusic() override {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_.clear();
        ++request_;
        Halt();
    }
    bool MusicPlaying() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return !wanted_.empty() && (opened_ != request_ || Mix_PlayingMusic() != 0);
    }

  private:
    void LoadMusic() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!quit_) {
            if (opened_ == request_) {
                wake_.wait(lock);
                continue;
            }
            const unsigned long request = request_;
            const std::string file = wanted_;
            lock.unlock();
            Mix_Music* music = file.empty() ? nullptr : Mix_LoadMUS(file.c_str());
            lock.lock();
            if (request == request_) {
                opened_ = request;
                std::swap(music, music_);
                // A file that cannot be played is silence, as if its music had stopped.
                if (!music_ || Mix_PlayMusic(music_, 0) != 0) wanted_.clear();
            }
            // The music replaced, or one superseded while it opened, is freed unlocked.
            lock.unlock();
            if (music) Mix_FreeMusic(music);
            lock.lock();
        }
    }
    // Under mutex_.
    void Halt() {
        g_halting = true;
        Mix_HaltMusic();
        g_halting = false;
    }
    void FreeSound() {
        if (chunk_) Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }
    void FreeMusic() {
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    Mix_Chunk* chunk_ = nullptr;
    mutable std::mutex mutex_;  // guards the music and the requests
    std::condition_variable wake_;
    std::string wanted_;           // the music asked for last; empty when stopped
    unsigned long request_ = 0;    // counts the asks, plays and stops
    unsigned long opened_ = 0;     // the ask the music playing answers
    bool quit_ = false;
    Mix_Music* music_ = nullptr;
    std::thread loader_;  // last: starts once the rest is set up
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
