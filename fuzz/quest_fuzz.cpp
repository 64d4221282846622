// Any bytes as a quest: the engine must neither crash nor hang (a waiting or endless
// quest is ended through the view, as a user would end it).
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "player/engine/engine.h"
#include "player/engine/text_view.h"

namespace {

class FuzzView : public tavrin::TextView {
public:
    tavrin::Engine* engine = nullptr;
    int events = 0;
    void ProcessEvents() override {
        // Stops waits at once and endless quests after a while.
        if (engine && (engine->EngineWaiting() || ++events > 2)) engine->ResetGame(true);
    }
    void Sleep(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("tavrin-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::filesystem::path quest = dir / "fuzz.qst";
    std::ofstream(quest, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    FuzzView view;
    tavrin::Engine engine(view);
    view.engine = &engine;
    engine.set_html_folder(dir);
    engine.set_connection_check([] { return false; });
    engine.values().random().Seed(1);
    engine.OpenQuest(quest);
    // A few choices, as a player would make them.
    for (int row = 1; row <= 3 && row <= view.ButtonCount(); ++row) {
        view.events = 0;
        engine.ChooseButton(row);
    }
    return 0;
}
