// What the engine's fuzz targets share: a view that ends waits and endless runs as a user
// would, and a private folder for the files a target writes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "player/engine/engine.h"
#include "player/engine/text_view.h"

namespace tavrin::fuzz {

class FuzzView : public TextView {
  public:
    Engine* engine = nullptr;
    int events = 0;
    void ProcessEvents() override {
        // Stops waits at once and endless quests after a while.
        if (engine && (engine->EngineWaiting() || ++events > 2)) engine->ResetGame(true);
    }
    void Sleep(int) override {}
    std::filesystem::path AskSaveFile(const std::filesystem::path&) override { return {}; }
};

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

// An engine on a fuzz view, offline, with a fixed seed.
struct FuzzGame {
    FuzzView view;
    Engine engine{view};
    FuzzGame() {
        view.engine = &engine;
        engine.set_html_folder(Folder());
        engine.set_include_source({});  // no network
        engine.values().random().Seed(1);
    }
    // A few choices, as a player would make them.
    void Choose() {
        for (int row = 1; row <= 3 && row <= view.ButtonCount(); ++row) {
            view.events = 0;
            engine.ChooseButton(row);
        }
    }
};

}  // namespace tavrin::fuzz
