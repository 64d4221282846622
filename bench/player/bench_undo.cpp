// Undo's memory over 10,000 steps: the steps a session keeps stay within their budget, as the
// history counts them and as the heap sees them, while each step takes little time.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "player/engine/session.h"

namespace {

namespace fs = std::filesystem;

struct Quiet : tavrin::Media, tavrin::Notices {};

// A long run gives the frontend its turns; here it goes on at once.
void Settle(tavrin::Session& session) {
    while (session.screen().awaited().run == tavrin::Awaited::Run::kSlice) session.Continue();
}

fs::path WriteQuest(const std::string& name, const std::string& text) {
    const fs::path p =
        fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()) + ".qst");
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

std::size_t HeapBytes() { return mallinfo2().uordblks; }

// Each step makes a new variable (10,000 by the end), draws a random number, colours and
// prints a line into a pane that keeps growing, and adds to the inventory; `pad` variables of
// 100 characters each are there from the start.
std::string Quest(int pad) {
    std::string q = ":start\r\n";
    for (int i = 0; i < pad; ++i)
        q += "pad" + std::to_string(i) + " = \"" + std::string(100, 'a' + i % 26) + "\"\r\n";
    q += "btn go, step\r\nend\r\n"
         ":go\r\nn = n + 1\r\nx = rnd1000\r\nv#n$ = x\r\nStyle_TextColor = x\r\n"
         "p Step #n$ drew #x$ and the pane keeps every line of it.\r\n"
         "inv+ coin\r\nbtn go, step\r\nend\r\n";
    return q;
}

void Steps(benchmark::State& state) {
    const int steps = static_cast<int>(state.range(0));
    const fs::path quest = WriteQuest("undo", Quest(static_cast<int>(state.range(1))));
    std::size_t most = 0, kept = 0, heap = 0, budget = 0;
    double step_us = 0;
    for (auto _ : state) {
        Quiet port;
        tavrin::Session session(tavrin::Port{port, port});
        session.SeedRandom(1);
        session.OpenQuest(quest);
        Settle(session);
        budget = session.undo_history().budget();
        most = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i) {
            if (!session.ChooseButton(1)) state.SkipWithError("a step was refused");
            Settle(session);
            most = std::max(most, session.undo_history().bytes());
        }
        step_us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                      .count() / steps;
        kept = session.undo_history().size();
        // What the steps hold, as the heap sees it: the heap with them less without them.
        const std::size_t with_steps = HeapBytes();
        session.ClearUndo();
        const std::size_t without = HeapBytes();
        heap = with_steps > without ? with_steps - without : 0;
        // The heap's own rounding may pass the count by a little.
        if (most > budget || heap > budget + budget / 20)
            state.SkipWithError("the steps passed their budget");
    }
    state.counters["steps"] = steps;
    state.counters["steps_kept"] = static_cast<double>(kept);
    state.counters["most_MB"] = static_cast<double>(most) / (1 << 20);
    state.counters["heap_MB"] = static_cast<double>(heap) / (1 << 20);
    state.counters["budget_MB"] = static_cast<double>(budget) / (1 << 20);
    state.counters["step_us"] = step_us;
    fs::remove(quest);
}
BENCHMARK(Steps)->Args({10'000, 0})->Args({10'000, 1'000})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
