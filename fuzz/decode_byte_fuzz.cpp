// Any bytes given to the decoder end in a result or an error record: never a read outside the
// block, never a change to the caller's data on error, and every decoding method agrees.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/formats/huffman.h"

using tavrin::formats::clsHuffman;
using tavrin::formats::HuffmanError;
namespace detail = tavrin::formats::huffman_detail;

namespace {

std::string Outcome(std::string_view block, detail::DecodeMethod method) {
    try {
        return "ok " + detail::Decode(block, method);
    } catch (const HuffmanError& e) {
        return "error " + std::to_string(static_cast<int>(e.kind));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> block(data, data + size);
    const std::vector<std::uint8_t> original = block;
    try {
        clsHuffman{}.DecodeByte(block, static_cast<std::int32_t>(size));
    } catch (const HuffmanError&) {
        if (block != original) std::abort();
    }

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string plain = Outcome(bytes, detail::DecodeMethod::kBitByBit);
    if (Outcome(bytes, detail::DecodeMethod::kTable) != plain) std::abort();
    if (Outcome(bytes, detail::DecodeMethod::kLanes) != plain) std::abort();

    // Whatever the bytes, coding them must give them back.
    if (detail::Decode(detail::Encode(bytes)) != bytes) std::abort();
    return 0;
}
