// What reading a chunk costs with and without the tokenizer pass in front of the parser,
// on the sample game and on the CPU-bound script, in the same process.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <string>

#include "runner/core/chunk50.h"
#include "runner/core/gamefiles.h"

namespace {

std::string readText(const char* path) {
    std::string bytes;
    if (!orvane::readWholeFile(path, bytes)) std::abort();
    return bytes;
}

// The parser alone reads the text as the tokenizer left it.
void BM_Load(benchmark::State& state, const char* path, bool rewrite) {
    std::string code = readText(path), rewritten;
    if (!rewrite && orvane::rewriteChunk50(code, rewritten)) code = rewritten;
    lua_State* L = luaL_newstate();
    for (auto _ : state) {
        int status = rewrite ? orvane::loadChunk50(L, code, "=chunk")
                             : luaL_loadbuffer(L, code.data(), code.size(), "=chunk");
        if (status != 0) std::abort();
        lua_pop(L, 1);
    }
    lua_close(L);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(code.size()));
}

void BM_Tokenize(benchmark::State& state, const char* path) {
    const std::string code = readText(path);
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(orvane::rewriteChunk50(code, out));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(code.size()));
}

BENCHMARK_CAPTURE(BM_Load, demo_parser_only, SAMPLES_DIR "/orvane-demo.lua", false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, demo_with_tokenizer, SAMPLES_DIR "/orvane-demo.lua", true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tokenize, demo, SAMPLES_DIR "/orvane-demo.lua")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, cpu_parser_only, BENCH_DIR "/cpu.lua", false)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Load, cpu_with_tokenizer, BENCH_DIR "/cpu.lua", true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
