// What the engine's fuzz targets share: a view that ends waits and endless runs as a user
// would, and a private folder for the files a target writes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine.h"

namespace tavrin::fuzz {

// Media that play nothing.
class FuzzPort : public Media, public Notices {};

// One folder per process, made on first use.
inline const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("tavrin-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline std::filesystem::path WriteFile(const std::string& name, std::string_view bytes) {
    const std::filesystem::path path = Folder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// An engine on a screen, offline, with a fixed seed.
struct FuzzGame {
    FuzzPort port;
    Screen screen;
    PlayerOptions options;
    Engine engine{screen, Port{port, port}, options};
    FuzzGame() {
        engine.set_html_folder(Folder());
        engine.set_network_includes(false);
        engine.values().random().Seed(1);
    }
    // Answers a few waits at once and gives a long run one more turn, as an impatient
    // player would; then whatever still runs is dropped.
    void Settle() {
        int turns = 1, answers = 8;
        for (;;) {
            switch (engine.awaited().run) {
                case Awaited::Run::kNone:
                    return;
                case Awaited::Run::kSlice:
                    if (turns-- <= 0) return engine.StopRun();
                    engine.Continue();
                    continue;
                case Awaited::Run::kPause:
                    if (answers-- <= 0) return engine.StopRun();
                    engine.Continue();
                    continue;
                case Awaited::Run::kKey:
                    if (answers-- <= 0) return engine.StopRun();
                    engine.KeyPressed(13);
                    continue;
                case Awaited::Run::kInput:
                    if (answers-- <= 0) return engine.StopRun();
                    engine.CompleteInput(">1");
                    continue;
                case Awaited::Run::kQuestion:
                    if (answers-- <= 0) return engine.StopRun();
                    // Dialogs answered with nothing: OK, an empty text, no file.
                    if (!engine.AnswerMessage(msgbox::kPressedOk) && !engine.AnswerText({}))
                        engine.AnswerSaveFile({});
                    continue;
                case Awaited::Run::kDownload:
                    engine.Downloaded({});
                    continue;
            }
        }
    }
    void Open(const std::filesystem::path& quest) {
        engine.OpenQuest(quest);
        Settle();
    }
    // A few choices, as a player would make them.
    void Choose() {
        for (int row = 1; row <= 3 && static_cast<std::size_t>(row) <= screen.buttons().size();
             ++row) {
            engine.ChooseButton(row);
            Settle();
        }
    }
};

}  // namespace tavrin::fuzz
