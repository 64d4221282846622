// The window's start: the player and the least Qt Widgets program showing a text edit, each
// a whole process from its start until its first window is shown and painted (offscreen
// unless QT_QPA_PLATFORM says otherwise). The time is the process's CPU time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs program once with its settings in a folder of its own; the CPU seconds it took.
double StartOnce(const char* program, const fs::path& home) {
    std::vector<std::string> env_text = {"TAVRIN_QUIT_AFTER_SHOW=1", "HOME=" + home.string(),
                                         "XDG_CONFIG_HOME=" + (home / "config").string(),
                                         "XDG_DATA_HOME=" + (home / "data").string(),
                                         "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                         "SDL_AUDIODRIVER=dummy"};
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    env_text.push_back(std::string("QT_QPA_PLATFORM=") + (platform ? platform : "offscreen"));
    if (const char* display = std::getenv("DISPLAY")) env_text.push_back(std::string("DISPLAY=") + display);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, program, &quiet, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (failed) return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

void Start(benchmark::State& state, const char* program) {
    const fs::path home = fs::temp_directory_path() / ("bench-window-" + std::to_string(::getpid()));
    fs::create_directories(home / "run");
    fs::permissions(home / "run", fs::perms::owner_all);
    StartOnce(program, home);  // a first start offers the bundled quests
    for (auto _ : state) {
        const double seconds = StartOnce(program, home);
        if (seconds < 0) {
            state.SkipWithError("the program did not start and end cleanly");
            break;
        }
        state.SetIterationTime(seconds);
    }
    fs::remove_all(home);
}

BENCHMARK_CAPTURE(Start, Player, TAVRIN_PLAYER)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(Start, TextEdit, TAVRIN_WINDOW_REFERENCE)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
