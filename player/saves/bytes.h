#pragma once
// Little-endian fields for the autosave: a writer that appends them, and a reader of outside
// bytes that checks every length against what is left and against a bound of its own, so a
// malformed file is refused without reading past its end or asking for huge memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

class ByteWriter {
  public:
    void U8(std::uint8_t v) { out_ += static_cast<char>(v); }
    void U32(std::uint32_t v);
    void U64(std::uint64_t v);
    void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
    void F64(double v);
    void Bool(bool v) { U8(v ? 1 : 0); }
    // A length (u64) and the bytes.
    void Text(std::string_view text);
    void Raw(std::string_view bytes) { out_ += bytes; }
    void Reserve(std::size_t n) { out_.reserve(n); }
    std::string& bytes() { return out_; }

  private:
    std::string out_;
};

// Every read after the first failure reads zeros and empty texts; ok() tells.
class ByteReader {
  public:
    explicit ByteReader(std::string_view bytes) : in_(bytes) {}
    std::uint8_t U8();
    std::uint32_t U32();
    std::uint64_t U64();
    std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
    double F64();
    // Only 0 and 1 are truth values.
    bool Bool();
    // A text of at most max_bytes.
    std::string Text(std::size_t max_bytes);
    std::string_view Raw(std::size_t n);
    // A count of at most max, each of its items taking at least `least` bytes of what is left.
    std::size_t Count(std::size_t max, std::size_t least = 1);
    void Fail() { ok_ = false; }
    bool ok() const { return ok_; }
    std::size_t left() const { return ok_ ? in_.size() - at_ : 0; }

  private:
    bool Take(std::size_t n);
    std::string_view in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// FNV-1a, 64 bits: stable across builds and machines, unlike std::hash.
std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t hash = 0xcbf29ce484222325ull);

}  // namespace tavrin
