/*
 * Does the arithmetic of quest values and raises its errors. Arith computes in doubles through
 * Compute, then chooses the kind of the result from the kinds of the operands and the size of the
 * result. Failures leave as a QuestError thrown by the errors functions, which do not return, so
 * the code after such a call can rely on the check.
 */
#include "player/values/quest_value.h"

#include <cfloat>
#include <cmath>

namespace tavrin {

namespace errors {
void Overflow() {
    throw QuestError(kOverflow, "Overflow");
}
void TypeMismatch() {
    throw QuestError(kTypeMismatch, "Type mismatch");
}
void DivisionByZero() {
    throw QuestError(kDivisionByZero, "Division by zero");
}
void InvalidCall() {
    throw QuestError(kInvalidCall, "Invalid procedure call or argument");
}
void OutOfMemory() {
    throw QuestError(kOutOfMemory, "Out of memory");
}
}  // namespace errors

QuestValue QuestValue::Integer(double v) {
    // v is expected to be whole: the casts would cut a fraction off.
    if (v >= -32768 && v <= 32767) return Int16(static_cast<int>(v));
    if (v >= -2147483648.0 && v <= 2147483647.0) return Int32(static_cast<std::int32_t>(v));
    return Double(v);
}

namespace {

int Rank(QuestValue::Kind k) {
    switch (k) {
        case QuestValue::Kind::Int16:
            return 0;
        case QuestValue::Kind::Int32:
            return 1;
        case QuestValue::Kind::Single:
            return 2;
        default:
            return 3;
    }
}

double Compute(char op, double a, double b) {
    switch (op) {
        case '+':
            return a + b;
        case '-':
            return a - b;
        case '*':
            return a * b;
        case '/':
            // Tested before dividing, since the infinity would otherwise be reported by Arith as
            // an overflow.
            if (b == 0) errors::DivisionByZero();
            return a / b;
        case '^':
            if (a == 0 && b < 0) errors::DivisionByZero();
            // A negative base has a real power only for a whole exponent: (-8)^2 is 64, (-8)^0.5
            // fails.
            if (a < 0 && b != std::floor(b)) errors::InvalidCall();
            return std::pow(a, b);
    }
    errors::InvalidCall();
}

}  // namespace

QuestValue Arith(char op, const QuestValue& a, const QuestValue& b) {
    // Texts are turned away first, so Rank sees number kinds only.
    if (a.IsText() || b.IsText()) errors::TypeMismatch();
    const double r = Compute(op, a.number(), b.number());
    if (!std::isfinite(r)) errors::Overflow();
    if (op == '/' || op == '^') return QuestValue::Double(r);
    const int ra = Rank(a.kind()), rb = Rank(b.kind());
    const int top = ra > rb ? ra : rb;
    if (top <= 1) {
        // Integer arithmetic widens instead of overflowing.
        if (top == 0 && r >= -32768 && r <= 32767) return QuestValue::Int16(static_cast<int>(r));
        // Two 16-bit values of 30000 add up to 60000, which lands here as a 32-bit integer. A
        // 32-bit operand keeps even a small result 32-bit.
        if (r >= -2147483648.0 && r <= 2147483647.0)
            return QuestValue::Int32(static_cast<std::int32_t>(r));
        return QuestValue::Double(r);
    }
    // A single with a 32-bit integer or a double needs double precision.
    if (top == 2 && ra != 1 && rb != 1) {
        if (std::fabs(r) > FLT_MAX) errors::Overflow();
        return QuestValue::Single(static_cast<float>(r));
    }
    return QuestValue::Double(r);
}

QuestValue Negate(const QuestValue& a) {
    // Going through Arith widens -32768 to the 32-bit 32768 and makes a text fail.
    return Arith('-', QuestValue::Int16(0), a);
}

double RoundHalfEven(double x) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(x);
}

int RoundToInt16(double x) {
    const double r = RoundHalfEven(x);
    // Tested after rounding, so 32767.4 passes and 32767.5 does not; the negated form also catches
    // a NaN.
    if (!(r >= -32768 && r <= 32767)) errors::Overflow();
    return static_cast<int>(r);
}

std::int32_t RoundToInt32(double x) {
    const double r = RoundHalfEven(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) errors::Overflow();
    return static_cast<std::int32_t>(r);
}

}  // namespace tavrin
