#include "player/ui/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <mutex>

namespace tavrin::ui {

namespace {

constexpr int kSoundChannel = 0;
const char* const kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const kTimidityConfig = "/etc/timidity/timgm6mb.cfg";

std::mutex g_mutex;
Audio* g_audio = nullptr;           // the one instance holding the device
std::atomic<bool> g_halting{false};  // a stop we asked for is no end of the music

bool Exists(const char* path) {
    SDL_RWops* f = SDL_RWFromFile(path, "rb");
    if (!f) return false;
    SDL_RWclose(f);
    return true;
}

}  // namespace

Audio::Audio(QObject* parent) : QObject(parent) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_audio) return;  // one device per process; a second player stays silent
    // The program's signals stay its own: SDL would turn a termination request into an
    // event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    if (Exists(kSoundFont)) Mix_SetSoundFonts(kSoundFont);
    if (Exists(kTimidityConfig)) Mix_SetTimidityCfg(kTimidityConfig);
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_MID);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(4);
    open_ = true;
    g_audio = this;
    Mix_HookMusicFinished(&Audio::OnMusicFinished);
}

Audio::~Audio() {
    if (!open_) return;
    Mix_HookMusicFinished(nullptr);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_audio = nullptr;
    }
    StopSound();
    StopMusic();
    FreeSound();
    FreeMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::OnMusicFinished() {
    // Runs on the audio thread, or inside Mix_HaltMusic on ours.
    if (g_halting) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_audio) return;
    QPointer<Audio> target(g_audio);
    QMetaObject::invokeMethod(
        g_audio,
        [target] {
            if (target) emit target->musicFinished();
        },
        Qt::QueuedConnection);
}

void Audio::FreeSound() {
    if (chunk_) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
    chunk_ = nullptr;
}

void Audio::FreeMusic() {
    if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
    music_ = nullptr;
}

void Audio::PlaySound(const std::filesystem::path& file) {
    if (!open_) return;
    StopSound();
    FreeSound();
    Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
    if (!chunk) return;  // missing or unreadable files play nothing
    chunk_ = chunk;
    Mix_PlayChannel(kSoundChannel, chunk, 0);
}

void Audio::StopSound() {
    if (open_) Mix_HaltChannel(kSoundChannel);
}

bool Audio::PlayMusic(const std::filesystem::path& file) {
    if (!open_) return false;
    StopMusic();
    FreeMusic();
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    if (!music) return false;
    music_ = music;
    return Mix_PlayMusic(music, 0) == 0;
}

void Audio::StopMusic() {
    if (!open_) return;
    g_halting = true;
    Mix_HaltMusic();
    g_halting = false;
}

bool Audio::MusicPlaying() const { return open_ && Mix_PlayingMusic() != 0; }

}  // namespace tavrin::ui
