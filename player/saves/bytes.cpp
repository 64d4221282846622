/*
 * Builds and reads the byte fields of the autosave. Writers append to one string; readers move at_
 * through a view they do not own, so the bytes must outlive the reader. The reading methods go
 * through Take, which moves nothing and makes a failure permanent, so callers can read a run of
 * fields and test ok() once.
 */
#include "player/saves/bytes.h"

#include <cstring>

namespace tavrin {

void ByteWriter::U32(std::uint32_t v) {
    // Low byte first: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xff);
}

void ByteWriter::U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out_ += static_cast<char>((v >> (8 * i)) & 0xff);
}

void ByteWriter::F64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U64(bits);
}

void ByteWriter::Text(std::string_view text) {
    U64(text.size());
    out_ += text;
}

bool ByteReader::Take(std::size_t n) {
    // at_ never passes the size, so the subtraction cannot wrap, while at_ + n could for a huge n.
    if (!ok_ || n > in_.size() - at_) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::U8() {
    if (!Take(1)) return 0;
    return static_cast<std::uint8_t>(in_[at_++]);
}

std::uint32_t ByteReader::U32() {
    if (!Take(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<std::uint8_t>(in_[at_++])} << (8 * i);
    return v;
}

std::uint64_t ByteReader::U64() {
    if (!Take(8)) return 0;
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= std::uint64_t{static_cast<std::uint8_t>(in_[at_++])} << (8 * i);
    return v;
}

double ByteReader::F64() {
    const std::uint64_t bits = U64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool ByteReader::Bool() {
    const std::uint8_t v = U8();
    if (v > 1) ok_ = false;
    return v == 1;
}

std::string ByteReader::Text(std::size_t max_bytes) {
    const std::uint64_t n = U64();
    if (n > max_bytes) ok_ = false;
    // Past the bound, Raw is asked for nothing and no string of that length is made.
    return std::string(Raw(ok_ ? static_cast<std::size_t>(n) : 0));
}

std::string_view ByteReader::Raw(std::size_t n) {
    if (!Take(n)) return {};
    const std::string_view out = in_.substr(at_, n);
    at_ += n;
    return out;
}

std::size_t ByteReader::Count(std::size_t max, std::size_t least) {
    const std::uint64_t n = U64();
    // Dividing avoids an overflowing product: with 100 bytes left and at least 12 an item, 8 items
    // pass and 9 fail.
    if (!ok_ || n > max || (least && n > left() / least)) {
        ok_ = false;
        return 0;
    }
    return static_cast<std::size_t>(n);
}

std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t hash) {
    for (const char c : bytes) {
        // Without the cast, a negative char would be sign-extended and change the upper bits too.
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

}  // namespace tavrin
