/*
 * Gives the process one audio device and passes the end of music to the object owning it. Playing
 * opens the device on first use, while stops and MusicPlaying use it only if already open. The
 * mutex guards the global pointer through which the device's plain callback finds its object.
 */
#include "player/ui/audio.h"

#include <QMetaObject>
#include <QPointer>
#include <mutex>

#include "player/ui/audio_device.h"
#include "player/ui/modules.h"

namespace tavrin::ui {

namespace {

std::mutex g_mutex;
Audio* g_audio = nullptr;  // the one instance that may hold the device

}  // namespace

Audio::Audio(QObject* parent) : QObject(parent) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_audio) return;  // one device per process; a second player stays silent
    g_audio = this;
    owner_ = true;
}

Audio::~Audio() {
    if (!owner_) return;
    {
        // Cleared first, and unlocked before the device closes, since a callback during closing
        // takes this same mutex.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_audio = nullptr;
    }
    device_.reset();
}

AudioDevice* Audio::Device() {
    if (!owner_ || opened_) return device_.get();
    // Set before the attempt, so a failed open is not repeated at each sound.
    opened_ = true;
    if (const auto open = reinterpret_cast<OpenAudioDevice>(ModuleEntry(kAudioModule, kOpenAudioDevice)))
        device_.reset(open(&Audio::OnMusicFinished));
    return device_.get();
}

void Audio::OnMusicFinished() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_audio) return;
    QPointer<Audio> target(g_audio);
    // Queued because the callback may come on the audio thread.
    QMetaObject::invokeMethod(
        g_audio,
        [target] {
            if (target) emit target->musicFinished();
        },
        Qt::QueuedConnection);
}

void Audio::PlaySound(const std::filesystem::path& file) {
    if (AudioDevice* device = Device()) device->PlaySound(file);
}

void Audio::StopSound() {
    if (device_) device_->StopSound();
}

bool Audio::PlayMusic(const std::filesystem::path& file) {
    AudioDevice* device = Device();
    return device && device->PlayMusic(file);
}

void Audio::StopMusic() {
    if (device_) device_->StopMusic();
}

bool Audio::MusicPlaying() const { return device_ && device_->MusicPlaying(); }

}  // namespace tavrin::ui
