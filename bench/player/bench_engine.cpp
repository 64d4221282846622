// The run loop: a quest counting to a million, and a location full of text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine.h"

namespace {

namespace fs = std::filesystem;

// An engine on a screen whose save dialog answers save_as; long runs go on at once.
struct Game : tavrin::Media, tavrin::Notices {
    void Open(const fs::path& quest) {
        engine.OpenQuest(quest);
        Finish();
    }
    void Finish() {
        for (;;) {
            const auto run = engine.awaited().run;
            if (run == tavrin::Awaited::Run::kSlice) {
                engine.Continue();
                continue;
            }
            const bool saving = run == tavrin::Awaited::Run::kQuestion && !save_as.empty();
            if (!saving || !engine.AnswerSaveFile(save_as)) break;
        }
    }
    fs::path save_as;
    tavrin::Screen screen;
    tavrin::PlayerOptions options;
    tavrin::Engine engine{screen, tavrin::Port{*this, *this}, options};
};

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
        Game game;
        game.Open(quest);
        benchmark::DoNotOptimize(game.screen.VisibleText());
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

// Jumps between locations: each goto finds its label's line once, and every entry sets
// Location and counts the visit.
void JumpsBetweenLocations(benchmark::State& state) {
    RunQuest(state, "jumps",
             ":hall\r\nn = n + 1\r\ngoto kitchen\r\n:kitchen\r\ngoto cellar\r\n:cellar\r\n"
             "proc stairs\r\nif n < 200000 then goto hall\r\npln #count_cellar$\r\nend\r\n"
             ":stairs\r\nend\r\n",
             2e5);
}
BENCHMARK(JumpsBetweenLocations)->Unit(benchmark::kMillisecond)->Iterations(3);

void PrintAndBranch(benchmark::State& state) {
    RunQuest(state, "text",
             ":loop\r\nn = n + 1\r\ncls\r\npln Room #n$: you see #n$ coins & p and a door\r\n"
             "btn loop, Go on\r\nif n < 100000 then goto loop\r\nend\r\n",
             1e5);
}
BENCHMARK(PrintAndBranch)->Unit(benchmark::kMillisecond)->Iterations(3);

// Lines with "#" are substituted each time: names built from values, conditions on them.
void SubstitutionLoop(benchmark::State& state) {
    RunQuest(state, "subst",
             ":loop\r\nn = n + 1\r\nk = n - (n / 10) * 10\r\ncell#k$ = cell#k$ + n\r\n"
             "if cell#k$ > 0 then total = total + 1\r\nif n < 100000 then goto loop\r\n"
             "pln #total$\r\nend\r\n",
             1e5);
}
BENCHMARK(SubstitutionLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// One long line of many substitutions: each is replaced in one pass over the line, so the time
// per substitution stays flat as the line grows.
void LongLineOfSubstitutions(benchmark::State& state) {
    const auto parts = static_cast<std::size_t>(state.range(0));
    std::string line;
    for (std::size_t i = 0; i < parts; ++i) line += "#a$ #%b$, ";
    Game game;
    game.engine.values().SetVar("a", tavrin::QuestValue::Text("word"));
    game.engine.values().SetVar("b", tavrin::QuestValue::Double(12));
    for (auto _ : state) benchmark::DoNotOptimize(game.engine.Substitute(line));
    state.counters["substitutions/s"] = benchmark::Counter(
        2.0 * static_cast<double>(parts * state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(LongLineOfSubstitutions)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

long ResidentBytes() {
    long size = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Loading a 5 MB quest that ends at once: reading, comments, continuations, labels; and the
// memory the loaded quest holds, per byte of the quest.
// Locations from room `first` on until the text holds `size` bytes.
std::string Locations(std::string text, std::size_t size, int first = 0) {
    for (int n = first; text.size() < size; ++n) {
        const std::string id = std::to_string(n);
        text += ":room" + id + "\r\n; room " + id + "\r\npln You stand in room " + id +
                ". A key lies here.\r\n  p The door /* creaks */ is shut.\r\n"
                "if key = 0 then btn take" + id + ",Take the key\r\nbtn room" + id +
                ",Open the door\r\n_ & pln more\r\nend\r\n";
    }
    return text;
}

void LoadLargeQuest(benchmark::State& state) {
    const std::string text = Locations(":start\r\nend\r\n", 5'000'000);
    const fs::path quest = WriteQuest("load", text);
    for (auto _ : state) {
        const long before = ResidentBytes();
        Game game;
        game.Open(quest);
        benchmark::DoNotOptimize(game.engine.script().lines.size());
        state.counters["held_per_byte"] = static_cast<double>(ResidentBytes() - before) / text.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    fs::remove(quest);
}
BENCHMARK(LoadLargeQuest)->Unit(benchmark::kMillisecond);

// The same 5 MB in 100 included files: splicing them in, then the line pass.
void LoadQuestOfIncludes(benchmark::State& state) {
    std::string main = ":start\r\nend\r\n";
    std::vector<fs::path> parts;
    for (int k = 0; k < 100; ++k) {
        parts.push_back(WriteQuest("part" + std::to_string(k), Locations("", 50'000, k * 1000)));
        main += "include " + parts.back().filename().string() + "\r\n";
    }
    const fs::path quest = WriteQuest("includes", main);
    for (auto _ : state) {
        Game game;
        game.Open(quest);
        benchmark::DoNotOptimize(game.engine.script().lines.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 100 * 50'000));
    fs::remove(quest);
    for (const fs::path& p : parts) fs::remove(p);
}
BENCHMARK(LoadQuestOfIncludes)->Unit(benchmark::kMillisecond);

// Restoring a saved game of 200,000 variables, 10,000 items and a long text: the save runs
// statement by statement, and every one of them must come back.
void RestoreLargeSave(benchmark::State& state) {
    const fs::path saved = fs::temp_directory_path() / ("large-" + std::to_string(::getpid()));
    const fs::path quest = WriteQuest(
        "large",
        ":start\r\ninstr t=A long text, with commas: and marks!\r\n"
        ":d\r\nt=t+t\r\nk=k+1\r\nif k<12 then goto d\r\n"
        ":l\r\ni=i+1\r\nv#i$=i\r\nif i<200000 then goto l\r\n"
        ":m\r\nj=j+1\r\ninv+ 1,thing#j$\r\nif j<10000 then goto m\r\n"
        "pln End #i$ #j$\r\nbtn m, Next\r\nsave\r\nend\r\n");
    {
        Game writer;
        writer.save_as = saved;
        writer.Open(quest);
    }
    fs::path file = saved;
    file += ".qsv";
    if (!fs::exists(file)) {
        state.SkipWithError("the quest wrote no save");
        return;
    }
    // Another game of a quest with the same labels takes it up.
    const fs::path labels = WriteQuest("labels", ":start\r\npln other\r\nend\r\n:m\r\nend\r\n");
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        game->Open(labels);
        state.ResumeTiming();
        game->engine.RestoreGame(file);
        game->Finish();
        benchmark::DoNotOptimize(game->screen.VisibleText());
        state.PauseTiming();
        if (game->engine.values().vars().VarNames().size() < 200'000)
            state.SkipWithError("the save did not come back whole");
        game.reset();
        state.ResumeTiming();
    }
    state.counters["save_bytes"] = static_cast<double>(fs::file_size(file));
    fs::remove(file);
    fs::remove(quest);
    fs::remove(labels);
}
BENCHMARK(RestoreLargeSave)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
