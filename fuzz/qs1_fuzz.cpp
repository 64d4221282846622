// Any bytes as an enciphered or a compressed quest file: decoding ends in a text or an
// error, and coding a text then decoding it gives the text back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "player/formats/cipher.h"
#include "player/formats/quest_file.h"

using namespace tavrin::formats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QuestDecodeResult enciphered = DecodeQuestFile(bytes, "quest.QS1");
    if (!enciphered.ok() || enciphered.text.size() != size) std::abort();
    if (ShifrText(enciphered.text) != bytes) std::abort();  // its own inverse
    (void)DecodeQuestFile(bytes, "quest.qs3");

    // A written file read back gives the quest and the line break the writer added.
    const std::string back = DecodeQuestFile(EncipheredQuestFile(bytes), "q.qs1").text;
    if (back.size() != size + 2 || back.compare(0, size, bytes) != 0) std::abort();
    const QuestDecodeResult packed = DecodeQuestFile(CompressedQuestFile(bytes), "q.qs3");
    if (!packed.ok() || packed.text.compare(0, size, bytes) != 0) std::abort();
    return 0;
}
