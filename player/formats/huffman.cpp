#include "player/formats/huffman.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "player/values/files.h"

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

// A block read up to its data section. A stored block, or a coded one that declares no
// bytes, is returned as it stands (`as_is`).
struct ParsedBlock {
    std::string_view as_is;
    bool coded = false;
    DecodeTree tree;
    const unsigned char* data = nullptr;
    std::size_t data_size = 0;
    std::size_t wanted = 0;
    unsigned char checksum = 0;
};

void Parse(std::string_view block, ParsedBlock& p) {
    const auto* b = reinterpret_cast<const unsigned char*>(block.data());
    const std::size_t length = block.size();
    if (block.substr(0, 4) == kStoredSignature) {
        p.as_is = block.substr(4);
        return;
    }
    if (block.substr(0, 4) != kCodedSignature) throw HuffmanError::Identification();
    if (length < kHeaderSize) throw HuffmanError::Range();

    p.checksum = b[4];
    const auto n = static_cast<std::int32_t>(ReadLE(b + 5, 4));
    const auto symbol_count = static_cast<std::int16_t>(ReadLE(b + 9, 2));
    if (n == 0) {
        p.as_is = block;
        return;
    }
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

    DecodeTree& tree = p.tree;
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
    p.coded = true;
    p.data = b + pos + code_bytes;
    p.data_size = length - (pos + code_bytes);
    p.wanted = static_cast<std::size_t>(n);
}

// Decodes the data section into `out`, which holds `room` bytes. Both methods agree on
// every stop and every error.
class DataDecoder {
  public:
    DataDecoder(const ParsedBlock& p, char* out, std::size_t room)
        : tree_(p.tree), data_(p.data), data_size_(p.data_size), wanted_(p.wanted), out_(out),
          room_(room) {}

    // Returns the count of bytes produced.
    std::size_t Run(DecodeMethod method) {
        const bool use_table =
            method == DecodeMethod::kTable || (method == DecodeMethod::kAuto && data_size_ >= 4096);
        std::size_t bit = 0;
        if (use_table) RunTable(bit);
        while (produced_ < wanted_ && Symbol(bit)) {
        }
        return produced_;
    }

  private:
    // One symbol from the root, bit by bit from `bit`; false when the data ends first.
    bool Symbol(std::size_t& bit) {
        const std::size_t total = data_size_ * 8;
        int node = 0;
        while (bit < total) {
            const int child = tree_.Child(node, (data_[bit >> 3] >> (bit & 7)) & 1);
            if (child < 0) throw HuffmanError::Range();
            ++bit;
            if (tree_.value[child] >= 0) {
                if (filled_ == room_) throw HuffmanError::Range();
                out_[filled_++] = static_cast<char>(tree_.value[child]);
                ++produced_;
                return true;
            }
            node = child;
        }
        return false;
    }

    // The next kPeek bits, first bit lowest, name up to four whole symbols.
    static constexpr int kPeek = 12;
    // Eight bytes, so that a table step is one scaled load.
    struct Peek {
        std::uint8_t bits;   // taken by the symbols
        std::uint8_t count;  // 0: the first symbol needs more bits, or its path breaks off
        std::array<unsigned char, 4> symbols;
        std::uint16_t unused;
    };
    static_assert(sizeof(Peek) == 8);

    void RunTable(std::size_t& bit) {
        std::vector<Peek> table(std::size_t{1} << kPeek);
        for (std::size_t index = 0; index < table.size(); ++index) {
            Peek& e = table[index];
            e = Peek{};
            int node = 0;
            for (int b = 0; b < kPeek && e.count < 4; ++b) {
                const int child = tree_.Child(node, static_cast<int>((index >> b) & 1));
                if (child < 0) break;  // the slow step reports it where it lies
                if (tree_.value[child] >= 0) {
                    e.symbols[e.count++] = static_cast<unsigned char>(tree_.value[child]);
                    e.bits = static_cast<std::uint8_t>(b + 1);
                    node = 0;
                } else {
                    node = child;
                }
            }
        }
        // Locals, so that the stores into `out` do not make the compiler reload them.
        const Peek* peek = table.data();
        const unsigned char* in = data_;
        char* o = out_;
        std::size_t at = bit;
        constexpr std::uint64_t kMask = (1u << kPeek) - 1;
        // Eight whole bytes readable at the position give 57 bits, enough for four steps;
        // room for sixteen more symbols keeps the count at or below `wanted`.
        while (produced_ + 16 <= wanted_ && (at >> 3) + 8 <= data_size_) {
            if (filled_ + 16 > room_) break;
            std::uint64_t word;
            std::memcpy(&word, in + (at >> 3), 8);
            word >>= at & 7;
            const std::size_t start = filled_;
            std::size_t filled = filled_;
            int step = 0;
            for (; step < 4; ++step) {
                const Peek& e = peek[word & kMask];
                if (e.count == 0) break;
                std::memcpy(o + filled, e.symbols.data(), 4);
                filled += e.count;
                word >>= e.bits & 63;
                at += e.bits;
            }
            produced_ += filled - start;
            filled_ = filled;
            if (step < 4) Symbol(at);
        }
        bit = at;
    }

    const DecodeTree& tree_;
    const unsigned char* data_;
    std::size_t data_size_;
    std::size_t wanted_;
    char* out_;
    std::size_t room_;
    std::size_t filled_ = 0;
    std::size_t produced_ = 0;
};

// Decodes a block into memory that `make(size)` provides; returns the size used.
template <class Make>
std::size_t DecodeInto(std::string_view block, DecodeMethod method, Make make) {
    ParsedBlock p;
    Parse(block, p);
    if (!p.coded) {
        std::memcpy(make(p.as_is.size()), p.as_is.data(), p.as_is.size());
        return p.as_is.size();
    }
    // Every byte produced takes at least one bit, which bounds the output of a lying header.
    const std::size_t most = std::min(p.wanted, p.data_size * 8);
    char* out = make(most + 16);
    DataDecoder decoder(p, out, most + 16);
    const std::size_t produced = decoder.Run(method);
    if (XorOf({out, produced}) != p.checksum) throw HuffmanError::Checksum();
    // Data that ends before n bytes are out is a truncated block, not a shorter quest.
    if (produced < p.wanted) throw HuffmanError::Range();
    return produced;
}

}  // namespace

std::string Decode(std::string_view block, DecodeMethod method) {
    std::string out;
    const std::size_t size = DecodeInto(block, method, [&](std::size_t n) {
        out.resize(n);
        return out.data();
    });
    out.resize(size);
    return out;
}

DecodedBuffer DecodeToBuffer(std::string_view block, DecodeMethod method) {
    DecodedBuffer out;
    out.size = DecodeInto(block, method, [&](std::size_t n) {
        // Large output on huge pages: a handful of faults instead of one per small page,
        // which otherwise costs more than the decoding.
        char* at = nullptr;
        if (n >= HugePageBuffer::kHugePage && (out.pages = HugePageBuffer(n))) {
            at = out.pages.data();
        } else {
            out.storage = std::unique_ptr<char[]>(new char[n]);
            at = out.storage.get();
            Prefault(at, n);
        }
        out.data = at;
        return at;
    });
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
