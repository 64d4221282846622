// Any bytes as a quest for the checker; after the first zero byte, the rest is the file
// "extra.qst" that the quest may include. The checker must neither crash nor hang.
#include "fuzz/fuzz_engine.h"
#include "player/tools/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrin::fuzz;
    const std::string_view bytes = AsText(data, size);
    const std::size_t split = bytes.find('\0');
    const auto quest = WriteFile("check.qst", bytes.substr(0, split));
    WriteFile("extra.qst", split == std::string_view::npos ? std::string_view()
                                                           : bytes.substr(split + 1));
    const tavrin::tools::CheckReport report = tavrin::tools::CheckQuest(quest);
    (void)tavrin::tools::FindingsText(report);
    return 0;
}
