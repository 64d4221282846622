// The autosave's share of the event loop at a stop: the game's snapshot taken (goal: under
// 5 ms for a game with 10,000 variables and a 1 MB output pane); and the writer thread's
// share, the snapshot serialized (the file's write and fsync come on top).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "player/engine/session.h"
#include "player/saves/autosaver.h"
#include "player/values/files.h"
#include "player/values/values.h"

namespace {

namespace fs = std::filesystem;

struct Quiet : tavrin::Media, tavrin::Notices {};

// 10,000 variables, each with a text, and 10,000 lines of about 100 characters.
constexpr const char* kQuest =
    ":start\r\n"
    "i = 0\r\n"
    ":more\r\n"
    "i = i + 1\r\n"
    "v#i$ = \"value of variable #i$\"\r\n"
    "pln Line #i$ of the output pane, long enough that ten thousand of them fill a megabyte and more, surely.....\r\n"
    "if i < 10000 then goto more\r\n"
    "btn start,Again\r\n"
    "end\r\n";

void AutosaveAtAStop(benchmark::State& state) {
    const tavrin::TempFolder folder("tavrin-bench");
    const fs::path quest = folder.path() / "big.qst";
    std::ofstream(quest, std::ios::binary) << kQuest;
    Quiet quiet;
    tavrin::Session session(tavrin::Port{quiet, quiet});
    tavrin::Autosaver saver(session, folder.path() / "autosave");
    session.OpenQuest(quest);
    while (session.screen().awaited().run == tavrin::Awaited::Run::kSlice) session.Continue();
    const bool on_event_loop = state.range(0) == 0;
    std::size_t bytes = 0;
    const std::optional<tavrin::PendingAutosave> taken = saver.Take();
    for (auto _ : state) {
        if (on_event_loop) {
            const std::optional<tavrin::PendingAutosave> pending = saver.Take();
            benchmark::DoNotOptimize(pending->game.run);
        } else {
            bytes = tavrin::EncodePending(*taken).size();
            benchmark::DoNotOptimize(bytes);
        }
    }
    state.SetLabel(on_event_loop ? "event loop: snapshot" : "writer thread: serialize");
    state.counters["variables"] = static_cast<double>(session.values().vars().VarNames().size());
    state.counters["pane_bytes"] = static_cast<double>(session.screen().VisibleText().size());
    if (!on_event_loop) state.counters["autosave_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(AutosaveAtAStop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
