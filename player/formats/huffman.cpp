#include "player/formats/huffman.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace tavrin::formats {

HuffmanError HuffmanError::Identification() {
    return {HuffmanErrorKind::kIdentification, kHuffmanErrorNumber, "HuffmanDecode()",
            "The data either was not compressed with HE3 or is corrupt "
            "(identification string not found)"};
}

HuffmanError HuffmanError::Checksum() {
    return {HuffmanErrorKind::kChecksum, kHuffmanErrorNumber, "clsHuffman.Decode()",
            "The data might be corrupted (checksum did not match expected value)"};
}

HuffmanError HuffmanError::Range() {
    return {HuffmanErrorKind::kRange, kHuffmanRangeErrorNumber, "clsHuffman.Decode()",
            "The data is corrupt (the block is truncated or its code table is invalid)"};
}

namespace huffman_detail {
namespace {

constexpr std::string_view kStoredSignature{"HE0\r", 4};
constexpr std::string_view kCodedSignature{"HE3\r", 4};
constexpr int kMaxNodes = 512;
constexpr std::size_t kHeaderSize = 11;

struct EncoderNode {
    std::int16_t parent = -1;
    std::int16_t one = -1;
    std::int16_t zero = -1;
    std::int16_t value = -1;
    std::int64_t weight = 0;
};

// Writes bits from the least significant end of each byte.
class BitWriter {
  public:
    explicit BitWriter(char* out) : out_(out) {}

    // count <= 56, so the accumulator (under 8 bits between calls) never overflows.
    void Put(std::uint64_t bits, int count) {
        acc_ |= bits << filled_;
        filled_ += count;
        while (filled_ >= 8) {
            *out_++ = static_cast<char>(acc_ & 0xFF);
            acc_ >>= 8;
            filled_ -= 8;
        }
    }

    char* Finish() {
        if (filled_ > 0) *out_++ = static_cast<char>(acc_ & 0xFF);
        acc_ = 0;
        filled_ = 0;
        return out_;
    }

  private:
    char* out_;
    std::uint64_t acc_ = 0;
    int filled_ = 0;
};

// A code as 32-bit pieces, first bit in the lowest position of the first piece.
struct Code {
    int length = 0;
    std::array<std::uint32_t, 8> words{};

    void Append(int bit) {
        if (bit) words[length / 32] |= std::uint32_t{1} << (length % 32);
        ++length;
    }

    void WriteTo(BitWriter& w) const {
        int left = length;
        for (int i = 0; left > 0; ++i, left -= 32) w.Put(words[i], std::min(left, 32));
    }
};

void PutLE(char* at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string StoredBlock(std::string_view input) {
    std::string block;
    block.reserve(kStoredSignature.size() + input.size());
    block.append(kStoredSignature);
    block.append(input);
    return block;
}

}  // namespace

std::string Encode(std::string_view input) {
    if (input.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::length_error("input too large for a compressed block");
    }
    const auto n = static_cast<std::int64_t>(input.size());
    if (n == 0) return std::string(kStoredSignature);

    // Four tables so that runs of one byte value do not stall on a single counter.
    std::array<std::array<std::int64_t, 256>, 4> partial{};
    const auto* p = reinterpret_cast<const unsigned char*>(input.data());
    std::size_t i = 0;
    for (; i + 4 <= input.size(); i += 4) {
        ++partial[0][p[i]];
        ++partial[1][p[i + 1]];
        ++partial[2][p[i + 2]];
        ++partial[3][p[i + 3]];
    }
    for (; i < input.size(); ++i) ++partial[0][p[i]];
    std::array<std::int64_t, 256> counts{};
    for (int v = 0; v < 256; ++v) {
        counts[v] = partial[0][v] + partial[1][v] + partial[2][v] + partial[3][v];
    }

    std::array<EncoderNode, kMaxNodes> nodes{};
    int used = 0;
    for (int v = 0; v < 256; ++v) {
        if (counts[v] == 0) continue;
        nodes[used].value = static_cast<std::int16_t>(v);
        nodes[used].weight = counts[v];
        ++used;
    }
    const int symbols = used;

    // The scan order and the comparisons fix the tie-breaks, and with them the bytes written.
    for (int merge = 0; merge < symbols - 1; ++merge) {
        int a = -1;
        int b = -1;
        for (int k = 0; k < used; ++k) {
            if (nodes[k].parent != -1) continue;
            if (a < 0) {
                a = k;
            } else if (b < 0) {
                b = k;
            } else {
                int& heavier = nodes[a].weight >= nodes[b].weight ? a : b;
                if (nodes[k].weight < nodes[heavier].weight) heavier = k;
            }
        }
        EncoderNode& inner = nodes[used];
        inner.weight = nodes[a].weight + nodes[b].weight;
        inner.zero = static_cast<std::int16_t>(a);
        inner.one = static_cast<std::int16_t>(b);
        nodes[a].parent = static_cast<std::int16_t>(used);
        nodes[b].parent = static_cast<std::int16_t>(used);
        ++used;
    }
    const int root = used - 1;

    std::array<Code, 256> codes{};
    struct Pending {
        int node;
        Code code;
    };
    std::vector<Pending> stack;
    stack.push_back({root, Code{}});
    while (!stack.empty()) {
        Pending item = stack.back();
        stack.pop_back();
        const EncoderNode& node = nodes[item.node];
        if (node.value >= 0) {
            codes[node.value] = item.code;
            continue;
        }
        Pending zero{node.zero, item.code};
        zero.code.Append(0);
        Pending one{node.one, item.code};
        one.code.Append(1);
        stack.push_back(one);
        stack.push_back(zero);
    }

    std::int64_t data_bits = 0;
    std::int64_t code_bits = 0;
    for (int v = 0; v < 256; ++v) {
        data_bits += counts[v] * codes[v].length;
        code_bits += codes[v].length;
    }
    const std::int64_t data_bytes = (data_bits + 7) / 8;
    if (data_bytes == 0 || data_bytes > n) return StoredBlock(input);

    unsigned char checksum = 0;
    for (unsigned char c : input) checksum ^= c;

    const std::size_t size =
        kHeaderSize + 2 * symbols + static_cast<std::size_t>((code_bits + 7) / 8 + data_bytes);
    std::string block(size, '\0');
    char* out = block.data();
    std::memcpy(out, kCodedSignature.data(), 4);
    out[4] = static_cast<char>(checksum);
    PutLE(out + 5, static_cast<std::uint32_t>(n), 4);
    PutLE(out + 9, static_cast<std::uint32_t>(symbols), 2);
    char* table = out + kHeaderSize;
    for (int v = 0; v < 256; ++v) {
        if (codes[v].length == 0) continue;
        *table++ = static_cast<char>(v);
        *table++ = static_cast<char>(codes[v].length);
    }
    BitWriter code_writer(table);
    for (int v = 0; v < 256; ++v) codes[v].WriteTo(code_writer);
    BitWriter data_writer(code_writer.Finish());
    for (unsigned char c : input) codes[c].WriteTo(data_writer);
    data_writer.Finish();
    return block;
}

namespace {

struct DecodeTree {
    int size = 1;
    std::array<std::int16_t, kMaxNodes> zero;
    std::array<std::int16_t, kMaxNodes> one;
    std::array<std::int16_t, kMaxNodes> value;

    DecodeTree() {
        zero.fill(-1);
        one.fill(-1);
        value.fill(-1);
    }

    int Child(int node, int bit) const { return bit ? one[node] : zero[node]; }
};

// Decoding state shared by both methods, so they agree on every stop and every error.
struct DataDecoder {
    const DecodeTree& tree;
    const unsigned char* data;
    std::size_t data_size;
    std::size_t wanted;
    std::string& out;
    std::size_t produced = 0;
    int node = 0;

    // One byte, one bit at a time; false once `wanted` bytes have been produced.
    bool StepByte(unsigned char byte) {
        for (int bit = 0; bit < 8; ++bit) {
            int child = tree.Child(node, (byte >> bit) & 1);
            if (child < 0) throw HuffmanError::Range();
            if (tree.value[child] >= 0) {
                out[produced++] = static_cast<char>(tree.value[child]);
                node = 0;
                if (produced == wanted) return false;
            } else {
                node = child;
            }
        }
        return true;
    }

    void RunBitByBit() {
        for (std::size_t i = 0; i < data_size && produced < wanted; ++i) {
            if (!StepByte(data[i])) break;
        }
    }

    // A byte's worth of steps from one inner node: the bytes it emits and where it ends.
    struct Entry {
        std::array<unsigned char, 8> symbols;
        std::uint16_t next;
        std::uint8_t count;
        std::uint8_t fails;  // a bit of this byte leads to a missing child
    };

    void RunTable() {
        // Only inner nodes (no byte value) are ever the position between two bits.
        std::array<std::int16_t, kMaxNodes> state_of{};
        std::array<std::int16_t, kMaxNodes> node_of{};
        int states = 0;
        for (int k = 0; k < tree.size; ++k) {
            state_of[k] = -1;
            if (tree.value[k] < 0) {
                state_of[k] = static_cast<std::int16_t>(states);
                node_of[states++] = static_cast<std::int16_t>(k);
            }
        }
        std::vector<Entry> table(static_cast<std::size_t>(states) * 256);
        std::vector<bool> built(states, false);
        auto build_row = [&](int state) {
            for (int byte = 0; byte < 256; ++byte) {
                Entry& e = table[static_cast<std::size_t>(state) * 256 + byte];
                e = Entry{};
                int at = node_of[state];
                for (int bit = 0; bit < 8; ++bit) {
                    int child = tree.Child(at, (byte >> bit) & 1);
                    if (child < 0) {
                        e.fails = 1;
                        break;
                    }
                    if (tree.value[child] >= 0) {
                        e.symbols[e.count++] = static_cast<unsigned char>(tree.value[child]);
                        at = 0;
                    } else {
                        at = child;
                    }
                }
                e.next = static_cast<std::uint16_t>(state_of[at] < 0 ? 0 : state_of[at]);
            }
            built[state] = true;
        };

        int state = state_of[0];
        for (std::size_t i = 0; i < data_size && produced < wanted; ++i) {
            if (!built[state]) build_row(state);
            const Entry& e = table[static_cast<std::size_t>(state) * 256 + data[i]];
            if (e.fails || e.count > wanted - produced) {
                // The slow step stops or fails exactly where the plain definition does.
                node = node_of[state];
                if (!StepByte(data[i])) break;
                state = state_of[node];
                continue;
            }
            // `out` has 8 spare bytes, so the whole entry can be copied at once.
            std::memcpy(out.data() + produced, e.symbols.data(), 8);
            produced += e.count;
            state = e.next;
        }
    }
};

std::uint32_t ReadLE(const unsigned char* at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint32_t{at[i]} << (8 * i);
    return v;
}

unsigned char XorOf(std::string_view bytes) {
    std::uint64_t acc = 0;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        acc ^= word;
    }
    unsigned char x = 0;
    for (int k = 0; k < 8; ++k) x ^= static_cast<unsigned char>(acc >> (8 * k));
    for (; i < bytes.size(); ++i) x ^= static_cast<unsigned char>(bytes[i]);
    return x;
}

}  // namespace

std::string Decode(std::string_view block, DecodeMethod method) {
    const auto* b = reinterpret_cast<const unsigned char*>(block.data());
    const std::size_t length = block.size();
    if (block.substr(0, 4) == kStoredSignature) return std::string(block.substr(4));
    if (block.substr(0, 4) != kCodedSignature) throw HuffmanError::Identification();
    if (length < kHeaderSize) throw HuffmanError::Range();

    const unsigned char checksum = b[4];
    const auto n = static_cast<std::int32_t>(ReadLE(b + 5, 4));
    const auto symbol_count = static_cast<std::int16_t>(ReadLE(b + 9, 2));
    if (n == 0) return std::string(block);
    if (n < 0) throw HuffmanError::Range();

    std::array<int, 256> code_length{};
    std::size_t pos = kHeaderSize;
    for (int k = 0; k < symbol_count; ++k) {
        if (length - pos < 2) throw HuffmanError::Range();
        code_length[b[pos]] = b[pos + 1];
        pos += 2;
    }
    std::size_t code_bits = 0;
    for (int len : code_length) code_bits += static_cast<std::size_t>(len);
    const std::size_t code_bytes = (code_bits + 7) / 8;
    if (length - pos < code_bytes) throw HuffmanError::Range();

    DecodeTree tree;
    std::size_t bit_at = 0;
    const unsigned char* code_section = b + pos;
    for (int v = 0; v < 256; ++v) {
        int node = 0;
        for (int k = 0; k < code_length[v]; ++k, ++bit_at) {
            const int bit = (code_section[bit_at / 8] >> (bit_at % 8)) & 1;
            int child = tree.Child(node, bit);
            if (child < 0) {
                if (tree.size == kMaxNodes) throw HuffmanError::Range();
                child = tree.size++;
                (bit ? tree.one : tree.zero)[node] = static_cast<std::int16_t>(child);
            }
            node = child;
        }
        if (code_length[v] > 0) tree.value[node] = static_cast<std::int16_t>(v);
    }

    const std::size_t data_start = pos + code_bytes;
    const std::size_t data_size = length - data_start;
    // Every byte produced takes at least one bit, which bounds the output of a lying header.
    const std::size_t wanted = static_cast<std::size_t>(n);
    const std::size_t most = std::min(wanted, data_size * 8);
    std::string out(most + 8, '\0');
    DataDecoder decoder{tree, b + data_start, data_size, wanted, out};
    const bool use_table =
        method == DecodeMethod::kTable || (method == DecodeMethod::kAuto && data_size >= 4096);
    if (use_table) {
        decoder.RunTable();
    } else {
        decoder.RunBitByBit();
    }
    out.resize(decoder.produced);

    if (XorOf(out) != checksum) throw HuffmanError::Checksum();
    // Data that ends before n bytes are out is a truncated block, not a shorter quest.
    if (decoder.produced < wanted) throw HuffmanError::Range();
    return out;
}

}  // namespace huffman_detail

namespace {

std::string_view FirstBytes(const std::vector<std::uint8_t>& data, std::int32_t length) {
    if (length < 0 || static_cast<std::size_t>(length) > data.size()) throw HuffmanError::Range();
    return {reinterpret_cast<const char*>(data.data()), static_cast<std::size_t>(length)};
}

void Replace(std::vector<std::uint8_t>& data, const std::string& bytes) {
    data.assign(bytes.begin(), bytes.end());
}

}  // namespace

void clsHuffman::EncodeByte(std::vector<std::uint8_t>& data, std::int32_t length) const {
    Replace(data, huffman_detail::Encode(FirstBytes(data, length)));
}

void clsHuffman::DecodeByte(std::vector<std::uint8_t>& data, std::int32_t length) const {
    Replace(data, huffman_detail::Decode(FirstBytes(data, length)));
}

std::string clsHuffman::EncodeString(std::string_view text) const {
    return huffman_detail::Encode(text);
}

std::string clsHuffman::DecodeString(std::string_view text) const {
    return huffman_detail::Decode(text);
}

}  // namespace tavrin::formats
