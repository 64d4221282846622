// The compressed quest coder: a static Huffman code whose table travels in an "HE3" block.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/values/files.h"

namespace tavrin::formats {

// Error number for application-defined errors of the two decoder records.
inline constexpr std::int32_t kHuffmanErrorNumber = static_cast<std::int32_t>(0x80040000u);
// Error number of the range record (a block whose fields lead outside it or outside the tree).
inline constexpr std::int32_t kHuffmanRangeErrorNumber = 9;

enum class HuffmanErrorKind { kIdentification, kChecksum, kRange };

// The error record the decoder raises; the quest loader catches it and shows `description`.
class HuffmanError : public std::exception {
  public:
    static HuffmanError Identification();
    static HuffmanError Checksum();
    static HuffmanError Range();

    HuffmanErrorKind kind;
    std::int32_t number;
    std::string source;
    std::string description;

    const char* what() const noexcept override { return description.c_str(); }

  private:
    HuffmanError(HuffmanErrorKind k, std::int32_t num, std::string src, std::string desc)
        : kind(k), number(num), source(std::move(src)), description(std::move(desc)) {}
};

// Stateless coder; every call builds its tables afresh.
// Decoding raises HuffmanError and leaves the caller's data as it was.
class clsHuffman {
  public:
    // Replaces `data` by the block for its first `length` bytes.
    void EncodeByte(std::vector<std::uint8_t>& data, std::int32_t length) const;
    // Replaces `data` by the bytes decoded from its first `length` bytes.
    void DecodeByte(std::vector<std::uint8_t>& data, std::int32_t length) const;
    std::string EncodeString(std::string_view text) const;
    std::string DecodeString(std::string_view text) const;
};

namespace huffman_detail {

enum class DecodeMethod {
    kBitByBit,  // one tree step per bit: the plain definition
    kTable,     // one table step per twelve bits
    kLanes,     // table steps in four stretches of the data at once
    kAuto,      // the table for large data sections, the lanes for larger ones
};

std::string Encode(std::string_view input);
std::string Decode(std::string_view block, DecodeMethod method = DecodeMethod::kAuto);

// The bytes a block holds, in order.
using Pieces = std::vector<std::string_view>;

// The decoded bytes in one buffer, allocated once from the header's size (capped by what
// the data section can hold) and never cleared first, where they lie in order in a few
// pieces, as the decoding left them. A block that fails its checks throws.
struct DecodedBuffer {
    std::unique_ptr<char[]> storage;  // a small output
    HugePageBuffer pages;             // a large one
    Pieces pieces;
};
DecodedBuffer DecodeToBuffer(std::string_view block, DecodeMethod method = DecodeMethod::kAuto);

}  // namespace huffman_detail

}  // namespace tavrin::formats
