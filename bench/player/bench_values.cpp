// ValueOf sits on the hot path of every statement.
#include <benchmark/benchmark.h>

#include "player/values/conditions.h"
#include "player/values/numbers.h"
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

// A line's assignment compiled once: numbers assigned as plain numbers, and a text join.
void CompiledAssign(benchmark::State& state, const char* statement) {
    NullHost host;
    tavrin::ValueContext values(&host);
    values.ResetVars();
    values.SetVar("s", tavrin::QuestValue::Text("abc"));
    const std::unique_ptr<tavrin::CompiledAssign> assign = values.CompileAssign(statement);
    for (auto _ : state) values.Assign(*assign);
    benchmark::DoNotOptimize(values.GetVar("i"));
}
BENCHMARK_CAPTURE(CompiledAssign, count, "i = i + 1 ");
BENCHMARK_CAPTURE(CompiledAssign, steps, "i = (i + 2) * 3 - i * 2 - 5 ");
BENCHMARK_CAPTURE(CompiledAssign, add_to, "i += 1 ");
BENCHMARK_CAPTURE(CompiledAssign, text, "t = s + i ");

// An if's condition compiled once: comparisons of numbers decided as plain numbers, and the
// rest through the values they compare.
void CompiledCondition(benchmark::State& state, const char* condition) {
    NullHost host;
    tavrin::ValueContext values(&host);
    values.ResetVars();
    values.SetVar("i", tavrin::QuestValue::Double(41));
    values.SetVar("s", tavrin::QuestValue::Text("abc"));
    const std::unique_ptr<tavrin::CompiledCondition> c = values.CompileCondition(condition);
    for (auto _ : state) benchmark::DoNotOptimize(values.RunCondition(*c));
}
BENCHMARK_CAPTURE(CompiledCondition, number, "i < 1000000");
BENCHMARK_CAPTURE(CompiledCondition, arithmetic, "i + 1 >= i * 2");
BENCHMARK_CAPTURE(CompiledCondition, and_text, "i < 1000 and s = \"abc\"");
BENCHMARK_CAPTURE(CompiledCondition, pattern, "s == \"a*\"");

// The text form of numbers, as substitution writes them: whole numbers and fractions.
void NumberText(benchmark::State& state, double x) {
    const tavrin::QuestValue v = tavrin::QuestValue::Double(x);
    for (auto _ : state) benchmark::DoNotOptimize(tavrin::NumberText(v, '.'));
}
BENCHMARK_CAPTURE(NumberText, whole, 1234567.0);
BENCHMARK_CAPTURE(NumberText, fraction, 2.5);

}  // namespace
