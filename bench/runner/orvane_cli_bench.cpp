// Running a script through orvane-cli should cost what the stock lua5.1 takes for it, plus
// orvane-cli's start-up (banner, prelude, console). Each run is a whole process, timed by
// the processor time it used (user and system), which a busy machine disturbs less than
// wall time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

const std::string kCpu = BENCH_DIR "/cpu.lua";
const std::string kEmpty = BENCH_DIR "/empty.lua";
const std::string kDemo = SAMPLES_DIR "/orvane-demo.lua";

// Runs a program to its end with no input and its output discarded; its processor seconds.
double runOnce(const char* program, const std::string& script) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::string p = program, s = script;
    std::vector<char*> argv{p.data(), s.data(), nullptr};
    pid_t pid;
    int status = 0;
    struct rusage ru {};
    if (posix_spawn(&pid, program, &fa, nullptr, argv.data(), environ) != 0) std::abort();
    wait4(pid, &status, 0, &ru);
    posix_spawn_file_actions_destroy(&fa);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

void BM_Run(benchmark::State& state, const char* program, const std::string* script) {
    for (auto _ : state) state.SetIterationTime(runOnce(program, *script));
}

BENCHMARK_CAPTURE(BM_Run, lua51_startup, LUA51_INTERPRETER, &kEmpty)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, orvane_cli_startup, ORVANE_CLI, &kEmpty)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The sample game's start-up: banner, prelude, the game's chunk read and run, a prompt.
BENCHMARK_CAPTURE(BM_Run, orvane_cli_demo_startup, ORVANE_CLI, &kDemo)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, lua51_cpu, LUA51_INTERPRETER, &kCpu)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Run, orvane_cli_cpu, ORVANE_CLI, &kCpu)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Both programs in turn each iteration, so drifts of the machine hit both alike. The
// counter "excess_ms" is orvane-cli's extra time on the script beyond its start-up:
// (cli cpu - cli empty) - (lua cpu - lua empty); at or below zero the goal holds.
void BM_OrvaneCliOverStock(benchmark::State& state) {
    double excess = 0, lua = 0;
    for (auto _ : state) {
        double lc = runOnce(LUA51_INTERPRETER, kCpu), le = runOnce(LUA51_INTERPRETER, kEmpty);
        double oc = runOnce(ORVANE_CLI, kCpu), oe = runOnce(ORVANE_CLI, kEmpty);
        excess += (oc - oe) - (lc - le);
        lua += lc - le;
        state.SetIterationTime(oc);
    }
    state.counters["excess_ms"] = benchmark::Counter(1000 * excess / double(state.iterations()));
    state.counters["excess_pct"] = benchmark::Counter(100 * excess / lua);
}
BENCHMARK(BM_OrvaneCliOverStock)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
