#pragma once
// A quest value: a number (16- or 32-bit integer, single or double float) or a text.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace tavrin {

// A statement or an expression failed; the run abandons the statement and goes on.
class QuestError : public std::runtime_error {
  public:
    QuestError(std::uint32_t code, const std::string& what)
        : std::runtime_error(what), code_(code) {}
    std::uint32_t code() const { return code_; }

  private:
    std::uint32_t code_;
};

namespace errors {
constexpr std::uint32_t kOverflow = 6;
constexpr std::uint32_t kDivisionByZero = 11;
constexpr std::uint32_t kTypeMismatch = 13;
constexpr std::uint32_t kInvalidCall = 5;
constexpr std::uint32_t kOutOfMemory = 7;
constexpr std::uint32_t kSyntax = 0x800403E9;
constexpr std::uint32_t kPopEmpty = 0x800403F3;
constexpr std::uint32_t kPeekEmpty = 0x800403F4;
[[noreturn]] void Overflow();
[[noreturn]] void TypeMismatch();
[[noreturn]] void DivisionByZero();
[[noreturn]] void InvalidCall();
[[noreturn]] void OutOfMemory();
}  // namespace errors

// The longest text a statement may build. A quest that doubles a text in a loop fails a
// statement here instead of growing until the system ends the player; no real quest comes
// near it.
inline constexpr std::size_t kMaxTextBytes = std::size_t{16} << 20;
// The texts one expression may read together: no expression that reads more can build a text
// within the limit, and holding them all at once (as "a+(a+(a+...)))" does) would take the
// memory. Past it the expression fails.
inline constexpr std::size_t kMaxExpressionTextBytes = 4 * kMaxTextBytes;
// Fails the statement when a text being built would be longer.
inline void CheckTextSize(std::size_t bytes) {
    if (bytes > kMaxTextBytes) errors::OutOfMemory();
}

class QuestValue {
  public:
    enum class Kind : std::uint8_t { Int16, Int32, Single, Double, Text };

    QuestValue() = default;  // the 16-bit integer 0
    static QuestValue Int16(int v) { return QuestValue(Kind::Int16, v); }
    static QuestValue Int32(std::int32_t v) { return QuestValue(Kind::Int32, v); }
    static QuestValue Single(float v) { return QuestValue(Kind::Single, v); }
    static QuestValue Double(double v) { return QuestValue(Kind::Double, v); }
    static QuestValue Text(std::string s) {
        QuestValue q;
        q.kind_ = Kind::Text;
        q.text_ = std::move(s);
        return q;
    }
    // A whole number as the narrowest integer kind that holds it, else a double.
    static QuestValue Integer(double v);

    Kind kind() const { return kind_; }
    bool IsText() const { return kind_ == Kind::Text; }
    bool IsNumber() const { return kind_ != Kind::Text; }
    bool IsInteger() const { return kind_ == Kind::Int16 || kind_ == Kind::Int32; }
    double number() const { return num_; }
    const std::string& text() const { return text_; }
    std::string& text() { return text_; }

    // A number becomes another number in place; nothing is built or freed.
    void ReplaceNumber(Kind k, double v) {
        if (kind_ == Kind::Text) text_.clear();
        kind_ = k;
        num_ = v;
    }

    bool operator==(const QuestValue& o) const {
        return kind_ == o.kind_ && (kind_ == Kind::Text ? text_ == o.text_ : num_ == o.num_);
    }

  private:
    QuestValue(Kind k, double v) : kind_(k), num_(v) {}
    Kind kind_ = Kind::Int16;
    double num_ = 0;
    std::string text_;
};

// Arithmetic on two numbers with the widening of the quest language:
// integers widen 16 -> 32 -> double on overflow, any float gives a float,
// "/" and "^" give a double. Failures throw QuestError.
QuestValue Arith(char op, const QuestValue& a, const QuestValue& b);
QuestValue Negate(const QuestValue& a);

// Halves go to the even neighbour.
double RoundHalfEven(double x);
// Round to a 16- or 32-bit integer; out of range throws the overflow error.
int RoundToInt16(double x);
std::int32_t RoundToInt32(double x);

}  // namespace tavrin
