// The run loop: a quest counting to a million, and a location full of text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "player/engine/engine.h"
#include "player/engine/text_view.h"

namespace {

namespace fs = std::filesystem;

fs::path WriteQuest(const std::string& name, const std::string& text) {
    const fs::path p =
        fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".qst");
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

void RunQuest(benchmark::State& state, const std::string& name, const std::string& text,
              double loops) {
    const fs::path quest = WriteQuest(name, text);
    for (auto _ : state) {
        tavrin::TextView view;
        tavrin::Engine engine(view);
        engine.OpenQuest(quest);
        benchmark::DoNotOptimize(view.visible_text());
    }
    state.counters["iterations/s"] = benchmark::Counter(
        loops * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove(quest);
}

void CountToAMillion(benchmark::State& state) {
    RunQuest(state, "count",
             ":loop\r\ni = i + 1\r\nif i < 1000000 then goto loop\r\npln #i$\r\nend\r\n", 1e6);
}
BENCHMARK(CountToAMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintAndBranch(benchmark::State& state) {
    RunQuest(state, "text",
             ":loop\r\nn = n + 1\r\ncls\r\npln Room #n$: you see #n$ coins & p and a door\r\n"
             "btn loop, Go on\r\nif n < 100000 then goto loop\r\nend\r\n",
             1e5);
}
BENCHMARK(PrintAndBranch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
