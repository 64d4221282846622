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

// The next kPeek bits, first bit lowest, name up to four whole symbols.
constexpr int kPeek = 12;
constexpr std::uint64_t kPeekMask = (std::uint64_t{1} << kPeek) - 1;
// Eight bytes, so that a table step is one scaled load.
struct Peek {
    std::uint8_t bits;   // taken by the symbols
    std::uint8_t count;  // 0: the first symbol needs more bits, or its path breaks off
    std::array<unsigned char, 4> symbols;
    std::uint8_t first;  // taken by the first symbol
    std::uint8_t unused;
};
static_assert(sizeof(Peek) == 8);

struct PeekTable {
    std::vector<Peek> entries = std::vector<Peek>(std::size_t{1} << kPeek);
    // Every entry names a symbol: the tree is complete and no code is longer than kPeek.
    bool complete = true;
    int shortest = kPeek;  // the shortest code's length, when complete
};

void Build(const DecodeTree& tree, PeekTable& table) {
    for (std::size_t index = 0; index < table.entries.size(); ++index) {
        Peek& e = table.entries[index];
        e = Peek{};
        int node = 0;
        for (int b = 0; b < kPeek && e.count < 4; ++b) {
            const int child = tree.Child(node, static_cast<int>((index >> b) & 1));
            if (child < 0) break;  // the slow step reports it where it lies
            if (tree.value[child] >= 0) {
                if (e.count == 0) e.first = static_cast<std::uint8_t>(b + 1);
                e.symbols[e.count++] = static_cast<unsigned char>(tree.value[child]);
                e.bits = static_cast<std::uint8_t>(b + 1);
                node = 0;
            } else {
                node = child;
            }
        }
        if (e.count == 0) table.complete = false;
        table.shortest = std::min<int>(table.shortest, e.first);
    }
}

// The 64 bits from bit `at` on, first bit lowest; at least 57 of them are the data's.
// Eight bytes must be readable from at / 8.
std::uint64_t BitsAt(const unsigned char* in, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, in + (at >> 3), 8);
    return word >> (at & 7);
}

// Four table steps from bit `at`: 48 bits at most, one symbol at least each when the table
// is complete. Each step stores four bytes, so 16 bytes must be free at `out`.
[[gnu::always_inline]] inline void OneStep(const Peek* peek, std::uint64_t& word, std::size_t& at,
                                           char*& out) {
    const Peek& e = peek[word & kPeekMask];
    std::memcpy(out, e.symbols.data(), 4);
    out += e.count;
    word >>= e.bits;
    at += e.bits;
}

[[gnu::always_inline]] inline void FourSteps(const Peek* peek, const unsigned char* in,
                                             std::size_t& at, char*& out) {
    std::uint64_t word = BitsAt(in, at);
    OneStep(peek, word, at, out);
    OneStep(peek, word, at, out);
    OneStep(peek, word, at, out);
    OneStep(peek, word, at, out);
}

// Decodes the data section into `out`, which holds `room` bytes. Both methods agree on
// every stop and every error.
class DataDecoder {
  public:
    DataDecoder(const ParsedBlock& p, char* out, std::size_t room)
        : tree_(p.tree), data_(p.data), data_size_(p.data_size), wanted_(p.wanted), out_(out),
          room_(room) {}

    // Returns the count of bytes produced. `table` is built when the method wants one.
    std::size_t Run(bool use_table, const PeekTable* table) {
        std::size_t bit = 0;
        if (use_table) RunTable(bit, *table);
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

    void RunTable(std::size_t& bit, const PeekTable& table) {
        // Locals, so that the stores into `out` do not make the compiler reload them.
        const Peek* peek = table.entries.data();
        const unsigned char* in = data_;
        char* o = out_;
        std::size_t at = bit;
        // Eight whole bytes readable at the position give 57 bits, enough for four steps;
        // room for sixteen more symbols keeps the count at or below `wanted`.
        while (produced_ + 16 <= wanted_ && (at >> 3) + 8 <= data_size_) {
            if (filled_ + 16 > room_) break;
            std::uint64_t word = BitsAt(in, at);
            const std::size_t start = filled_;
            std::size_t filled = filled_;
            int step = 0;
            for (; step < 4; ++step) {
                const Peek& e = peek[word & kPeekMask];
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

// Lanes: the data section cut into kLanes stretches decoded side by side, so the steps of
// one do not wait on another's. Every lane but the first starts at a guessed bit and runs
// some symbols to fall into step with the true symbol boundaries, as codes of this kind
// soon do; where it then starts for good must be exactly where the lane before it ends, or
// the guess was wrong and the whole section is decoded again in one pass.
constexpr int kLanes = 4;
constexpr int kSettleSymbols = 256;
constexpr std::size_t kLaneStepBits = 4 * kPeek;

struct LanePlan {
    std::array<std::size_t, kLanes + 1> from{};  // the lanes' first bits; the last is the end
    std::array<std::size_t, kLanes> offset{};    // where each lane writes in the output
    std::array<std::size_t, kLanes> room{};
    std::size_t total = 0;                       // the output the lanes need
};

// Places the lanes; false when the section is too short to share out.
bool PlanLanes(const ParsedBlock& p, const PeekTable& table, LanePlan& plan) {
    const std::size_t bits = p.data_size * 8;
    const std::size_t share = bits / kLanes;
    if (!table.complete || share < 256) return false;
    // Settling takes half a share at most, so each lane keeps a stretch of its own and the
    // last one ends 128 bits or more past the last start.
    const std::size_t settle = std::min<std::size_t>(kSettleSymbols, share / (2 * kPeek));
    const Peek* peek = table.entries.data();
    plan.from[0] = 0;
    for (int lane = 1; lane < kLanes; ++lane) {
        std::size_t at = share * static_cast<std::size_t>(lane);
        for (std::size_t k = 0; k < settle; ++k) at += peek[BitsAt(p.data, at) & kPeekMask].first;
        plan.from[lane] = at;
    }
    plan.from[kLanes] = bits;
    // Room by the lane's share of the whole output, with a margin for text that packs
    // unevenly, and never more than its bits can hold; a lane that runs out of room sends
    // the section to the single pass.
    const double whole = static_cast<double>(std::min(p.wanted, bits));
    std::size_t offset = 0;
    for (int lane = 0; lane < kLanes; ++lane) {
        const std::size_t span = plan.from[lane + 1] - plan.from[lane];
        const double share_out = whole * static_cast<double>(span) / static_cast<double>(bits);
        const auto margin = static_cast<std::size_t>(share_out * 1.25) + 4096;
        const std::size_t most = span / static_cast<std::size_t>(table.shortest) + 1;
        plan.offset[lane] = offset;
        plan.room[lane] = std::min(margin, most) + 64;
        offset += plan.room[lane];
    }
    plan.total = offset;
    return true;
}

// Runs the planned lanes into `out`, setting `pieces` to the first `wanted` bytes in order;
// false when the single pass must decode the section instead: a lane out of step or out of
// room, or data that ends before `wanted` bytes, whose error the single pass tells exactly.
bool RunLanes(const ParsedBlock& p, const PeekTable& table, const LanePlan& plan, char* out,
              Pieces& pieces) {
    const Peek* peek = table.entries.data();
    const unsigned char* in = p.data;
    const std::size_t bits = p.data_size * 8;
    std::array<std::size_t, kLanes> at{};
    std::array<std::size_t, kLanes> stop{};  // four steps from here or before stay in the lane
    std::array<char*, kLanes> put{};
    std::array<char*, kLanes> end{};
    for (int lane = 0; lane < kLanes; ++lane) {
        at[lane] = plan.from[lane];
        // The last lane's steps keep eight bytes readable instead.
        stop[lane] = lane + 1 < kLanes ? plan.from[lane + 1] - kLaneStepBits : bits - 64;
        put[lane] = out + plan.offset[lane];
        end[lane] = put[lane] + plan.room[lane] - 16;
    }
    static_assert(kLanes == 4);
    {
        // Named locals, so that the lanes' positions stay in registers.
        std::size_t a0 = at[0], a1 = at[1], a2 = at[2], a3 = at[3];
        char *o0 = put[0], *o1 = put[1], *o2 = put[2], *o3 = put[3];
        while (a0 <= stop[0] && a1 <= stop[1] && a2 <= stop[2] && a3 <= stop[3] &&
               o0 <= end[0] && o1 <= end[1] && o2 <= end[2] && o3 <= end[3]) {
            FourSteps(peek, in, a0, o0);
            FourSteps(peek, in, a1, o1);
            FourSteps(peek, in, a2, o2);
            FourSteps(peek, in, a3, o3);
        }
        at = {a0, a1, a2, a3};
        put = {o0, o1, o2, o3};
    }
    std::size_t produced = 0;
    for (int lane = 0; lane < kLanes; ++lane) {
        std::size_t a = at[lane];
        char* o = put[lane];
        while (a <= stop[lane] && o <= end[lane]) FourSteps(peek, in, a, o);
        char* const limit = end[lane] + 16;
        if (lane + 1 < kLanes) {
            // One symbol a step up to the next lane's start, which must be met exactly.
            while (a < plan.from[lane + 1]) {
                if (o == limit) return false;
                const Peek& e = peek[BitsAt(in, a) & kPeekMask];
                *o++ = static_cast<char>(e.symbols[0]);
                a += e.first;
            }
            if (a != plan.from[lane + 1]) return false;
        } else {
            // Bit by bit to the end of the data; a symbol cut off there is not one.
            int node = 0;
            for (; a < bits; ++a) {
                node = p.tree.Child(node, (in[a >> 3] >> (a & 7)) & 1);
                if (p.tree.value[node] < 0) continue;
                if (o == limit) return false;
                *o++ = static_cast<char>(p.tree.value[node]);
                node = 0;
            }
        }
        const char* first = out + plan.offset[lane];
        const std::size_t length =
            std::min(static_cast<std::size_t>(o - first), p.wanted - std::min(p.wanted, produced));
        if (length > 0) pieces.emplace_back(first, length);
        produced += length;
    }
    return produced == p.wanted;
}

// Decodes a block into memory that `make(size)` provides; returns the bytes in order, in
// one piece or one for each lane.
template <class Make>
Pieces DecodeInto(std::string_view block, DecodeMethod method, Make make) {
    ParsedBlock p;
    Parse(block, p);
    Pieces pieces;
    if (!p.coded) {
        char* out = make(p.as_is.size());
        std::memcpy(out, p.as_is.data(), p.as_is.size());
        pieces.emplace_back(out, p.as_is.size());
        return pieces;
    }
    const bool use_lanes = method == DecodeMethod::kLanes ||
                           (method == DecodeMethod::kAuto && p.data_size >= (64u << 10));
    const bool use_table = use_lanes || method == DecodeMethod::kTable ||
                           (method == DecodeMethod::kAuto && p.data_size >= 4096);
    std::unique_ptr<PeekTable> table;
    LanePlan plan;
    bool lanes = false;
    if (use_table) {
        table = std::make_unique<PeekTable>();
        Build(p.tree, *table);
        lanes = use_lanes && PlanLanes(p, *table, plan);
    }
    // Every byte produced takes at least one bit, which bounds the output of a lying header.
    const std::size_t most = std::min(p.wanted, p.data_size * 8);
    const std::size_t room = std::max(most + 16, lanes ? plan.total : 0);
    char* out = make(room);
    if (!lanes || !RunLanes(p, *table, plan, out, pieces)) {
        pieces.assign(1, {out, DataDecoder(p, out, room).Run(use_table, table.get())});
    }
    unsigned char checksum = 0;
    std::size_t produced = 0;
    for (std::string_view piece : pieces) {
        checksum ^= XorOf(piece);
        produced += piece.size();
    }
    if (checksum != p.checksum) throw HuffmanError::Checksum();
    // Data that ends before n bytes are out is a truncated block, not a shorter quest.
    if (produced < p.wanted) throw HuffmanError::Range();
    return pieces;
}

}  // namespace

std::string Decode(std::string_view block, DecodeMethod method) {
    std::string out;
    const Pieces pieces = DecodeInto(block, method, [&](std::size_t n) {
        out.resize(n);
        return out.data();
    });
    // Each piece lies at or after its place, so moving them in order closes the gaps.
    std::size_t size = 0;
    for (std::string_view piece : pieces) {
        if (piece.data() != out.data() + size) {
            std::memmove(out.data() + size, piece.data(), piece.size());
        }
        size += piece.size();
    }
    out.resize(size);
    return out;
}

DecodedBuffer DecodeToBuffer(std::string_view block, DecodeMethod method) {
    DecodedBuffer out;
    out.pieces = DecodeInto(block, method, [&](std::size_t n) {
        // Large output on huge pages: a handful of faults instead of one per small page,
        // which otherwise costs more than the decoding.
        if (n >= HugePageBuffer::kHugePage && (out.pages = HugePageBuffer(n))) {
            return out.pages.data();
        }
        out.storage = std::unique_ptr<char[]>(new char[n]);
        Prefault(out.storage.get(), n);
        return out.storage.get();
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
