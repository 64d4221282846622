// The output pane over a long game: 10,000 printed lines, a flush of the screen and the pane
// brought up to it after each of 1,000 stops. The cost per stop must not grow with the game's
// history.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <time.h>

#include <string>

#include "player/engine/screen.h"
#include "player/ui/output_pane.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_flush";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

// Prints a stop's ten lines and shows them.
void PrintStop(tavrin::Screen& screen, tavrin::ui::OutputPane& pane, int stop) {
    for (int line = 0; line < 10; ++line) {
        const std::string text = "Stop " + std::to_string(stop) + ", line " + std::to_string(line) +
                                 ": the lamp burns, the sea is calm.\r\n";
        screen.Append(text, (stop * 10 + line) % 2 ? 0x000000 : 0x800000);
    }
    screen.Flush();
    pane.Render(screen);
}

double CpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// One game of 1,000 stops; the counters give the mean processor time of a stop
// (printing and flushing) over the first and the last hundred stops.
void BM_LongGame(benchmark::State& state) {
    App();
    for (auto _ : state) {
        tavrin::Screen screen;
        tavrin::ui::OutputPane pane;
        pane.resize(640, 400);
        pane.show();
        double first = 0, last = 0;
        for (int stop = 0; stop < 1000; ++stop) {
            const double t0 = CpuMicroseconds();
            PrintStop(screen, pane, stop);
            QCoreApplication::processEvents();
            const double us = CpuMicroseconds() - t0;
            if (stop < 100) first += us;
            if (stop >= 900) last += us;
        }
        state.counters["first_100_us_per_stop"] = first / 100;
        state.counters["last_100_us_per_stop"] = last / 100;
    }
}
BENCHMARK(BM_LongGame)->Unit(benchmark::kMillisecond)->Iterations(3);

// One stop after a history of N stops already on the screen.
void BM_StopAfterHistory(benchmark::State& state) {
    App();
    tavrin::Screen screen;
    tavrin::ui::OutputPane pane;
    pane.resize(640, 400);
    pane.show();
    int stop = 0;
    for (; stop < state.range(0); ++stop) PrintStop(screen, pane, stop);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        PrintStop(screen, pane, stop++);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StopAfterHistory)->Arg(0)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
