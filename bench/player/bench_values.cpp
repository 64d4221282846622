// ValueOf sits on the hot path of every statement.
#include <benchmark/benchmark.h>

#include "player/values/values.h"

namespace {

struct NullHost : tavrin::ValueHost {
    void PrintLine(std::string_view) override {}
};

void ValueOfExpression(benchmark::State& state, const char* expr) {
    NullHost host;
    tavrin::ValueContext values(&host);
    values.ResetVars();
    values.SetVar("i", tavrin::QuestValue::Double(41));
    values.SetVar("s", tavrin::QuestValue::Text("abc"));
    values.SetVar("t", tavrin::QuestValue::Text(" and "));
    for (auto _ : state) benchmark::DoNotOptimize(values.ValueOf(expr));
}

BENCHMARK_CAPTURE(ValueOfExpression, arithmetic, "i + 1");
BENCHMARK_CAPTURE(ValueOfExpression, comparison_text_scan, "i < 1000");
BENCHMARK_CAPTURE(ValueOfExpression, text_join, "s + t + s");
BENCHMARK_CAPTURE(ValueOfExpression, number_literal, "12.5");
BENCHMARK_CAPTURE(ValueOfExpression, mixed, "(i + 2,5) * 3 - i / 4 + s + rnd6 * 0");

// An assignment statement as the run loop hands it over, with its appended blank.
void AssignStatement(benchmark::State& state) {
    NullHost host;
    tavrin::ValueContext values(&host);
    values.ResetVars();
    for (auto _ : state) values.AssignStatement("i = i + 1 ");
    benchmark::DoNotOptimize(values.GetVar("i"));
}
BENCHMARK(AssignStatement);

}  // namespace
