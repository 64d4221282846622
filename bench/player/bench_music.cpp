// Changing the music: what one change costs the quest's run. 10,000 changes in a row must not
// keep a quest busy, so a change is to cost well under 2 ms whatever the file's kind.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/ui/audio.h"

namespace {

namespace fs = std::filesystem;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench_music";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    static QCoreApplication app(argc, argv);
    return app;
}

// One track: a program change and a note held for a beat.
fs::path WriteMidi(const std::string& name, unsigned char note) {
    const fs::path p = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".mid");
    const unsigned char track[] = {0x00, 0xC0, 0x00, 0x00, 0x90, note, 0x40,
                                   0x60, 0x80, note, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    std::string bytes = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk" +
                        std::string("\0\0\0", 3) + static_cast<char>(sizeof track);
    bytes.append(reinterpret_cast<const char*>(track), sizeof track);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

// Two MIDI files in turn, as a quest setting "music" in a loop does.
void MidiChange(benchmark::State& state) {
    App();
    const fs::path files[] = {WriteMidi("a", 60), WriteMidi("b", 67)};
    tavrin::ui::Audio audio;
    if (!audio.HasDevice()) {
        state.SkipWithError("no audio device");
        return;
    }
    int n = 0;
    for (auto _ : state) audio.PlayMusic(files[n++ % 2]);
    // The last change is the one that plays once the loading has caught up.
    QElapsedTimer settling;
    settling.start();
    while (!audio.MusicPlaying() && settling.elapsed() < 5000) QCoreApplication::processEvents();
    state.counters["playing"] = audio.MusicPlaying();
    for (const fs::path& f : files) fs::remove(f);
}
BENCHMARK(MidiChange)->Unit(benchmark::kMicrosecond)->Iterations(10000);

}  // namespace

BENCHMARK_MAIN();
