// Compressed quest decoding against gzip on the same 10 MB text.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "player/formats/huffman.h"

// Measures the three decode methods and the encoder on one text of about 10 MB, and a gzip process
// unpacking the same text. LargeQuest builds the text and LargeBlock encodes it; both keep their
// result in a function static, so the benchmarks share one copy, made at the first call. Rates
// count bytes of plain text, not packed bytes, which keeps them comparable across methods and with
// gzip. The two packed_bytes counters set the compressed sizes side by side.
extern char** environ;

namespace {

using tavrin::formats::huffman_detail::Decode;
using tavrin::formats::huffman_detail::DecodeMethod;
using tavrin::formats::huffman_detail::Encode;

// A location of a quest in Windows-1251, repeated with a running number up to 10 MB.
const std::string& LargeQuest() {
    static const std::string quest = [] {
        const std::string location =
            ":room\r\n"
            "pln \xc2\xfb \xf1\xf2\xee\xe8\xf2\xe5 \xe2 \xf2\xe5\xec\xed\xee\xe9 "
            "\xea\xee\xec\xed\xe0\xf2\xe5. \xcd\xe0 \xf1\xf2\xee\xeb\xe5 "
            "\xeb\xe5\xe6\xe8\xf2 \xea\xeb\xfe\xf7.\r\n"
            "if key=0 then btn take,\xc2\xe7\xff\xf2\xfc \xea\xeb\xfe\xf7\r\n"
            "btn door,\xce\xf2\xea\xf0\xfb\xf2\xfc \xe4\xe2\xe5\xf0\xfc\r\n"
            "btn back,\xcd\xe0\xe7\xe0\xe4\r\nend\r\n";
        std::string text;
        // The size is tested before each append, so the text ends with a whole location and passes
        // 10,000,000 bytes by less than one copy.
        for (int n = 0; text.size() < 10'000'000; ++n) {
            std::string copy = location;
            // Offset 5 is just past ":room", so the copies begin ":room0", ":room1" and so on,
            // each with its own label.
            copy.insert(5, std::to_string(n));
            text += copy;
        }
        return text;
    }();
    return quest;
}

const std::string& LargeBlock() {
    // The line break belongs to the block, so packed_bytes includes its two bytes.
    static const std::string block = Encode(LargeQuest()) + "\r\n";
    return block;
}

void BM_DecodeTable(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Decode(LargeBlock(), DecodeMethod::kTable));
    state.SetBytesProcessed(state.iterations() * LargeQuest().size());
}
BENCHMARK(BM_DecodeTable)->Unit(benchmark::kMillisecond);

void BM_DecodeLanes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Decode(LargeBlock(), DecodeMethod::kLanes));
    state.SetBytesProcessed(state.iterations() * LargeQuest().size());
}
BENCHMARK(BM_DecodeLanes)->Unit(benchmark::kMillisecond);

void BM_DecodeBitByBit(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Decode(LargeBlock(), DecodeMethod::kBitByBit));
    state.SetBytesProcessed(state.iterations() * LargeQuest().size());
}
BENCHMARK(BM_DecodeBitByBit)->Unit(benchmark::kMillisecond);

void BM_Encode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Encode(LargeQuest()));
    state.SetBytesProcessed(state.iterations() * LargeQuest().size());
}
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);

// Runs a program with stdin and stdout redirected, as an argument list.
bool Spawn(const char* const argv[], const std::string& in, const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    // O_TRUNC keeps the tail of a longer earlier output from surviving.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc =
        posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: after a failed spawn there is no child to wait for. A child ended by a
    // signal counts as failure, as does a nonzero exit code.
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// The whole "gzip -d" run, process start included, as a user would meet it.
void BM_GzipDecompress(benchmark::State& state) {
    std::string dir_pattern =
        (std::filesystem::temp_directory_path() / "tavrin-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the folder's real name can be read from dir_pattern
    // only afterwards.
    if (mkdtemp(dir_pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path dir = dir_pattern;
    const std::string plain = (dir / "quest.qst").string();
    const std::string packed = (dir / "quest.qst.gz").string();
    // The temporary stream closes at the end of this statement, so the text is flushed before gzip
    // opens the file.
    std::ofstream(plain, std::ios::binary) << LargeQuest();
    const char* const pack[] = {"gzip", "-c", nullptr};
    const char* const unpack[] = {"gzip", "-d", "-c", nullptr};
    if (!Spawn(pack, plain, packed)) {
        state.SkipWithError("gzip is not available");
    } else {
        state.counters["packed_bytes"] = static_cast<double>(std::filesystem::file_size(packed));
        for (auto _ : state) {
            if (!Spawn(unpack, packed, "/dev/null")) state.SkipWithError("gzip -d failed");
        }
        state.SetBytesProcessed(state.iterations() * LargeQuest().size());
    }
    std::filesystem::remove_all(dir);
}
// The unpacking runs in a child process, whose work this process's own CPU time would not show;
// hence wall-clock time.
BENCHMARK(BM_GzipDecompress)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompressedSize(benchmark::State& state) {
    // The loop only reads a stored size; the result of interest is the counter below.
    for (auto _ : state) benchmark::DoNotOptimize(LargeBlock().size());
    state.counters["packed_bytes"] = static_cast<double>(LargeBlock().size());
}
BENCHMARK(BM_CompressedSize);

}  // namespace
