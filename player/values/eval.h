#pragma once
// Arithmetic expressions: infix to postfix with an operator stack, then evaluation.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/values/quest_value.h"

namespace tavrin {

class ValueContext;

double ThroughTextForm(const QuestValue& v);
// A number as it comes back from its text form (15 or 7 significant digits); integers and
// whole numbers below 1e15 come back as they are.
inline double ThroughText(const QuestValue& v) {
    const double x = v.number();
    if (v.IsInteger() ||
        (x > -1e15 && x < 1e15 && static_cast<double>(static_cast<std::int64_t>(x)) == x))
        return x;
    return ThroughTextForm(v);
}

// True for a name made only of letters, digits and "_", starting with a letter or "_".
bool IsPlainName(std::string_view t);

class CStack {
  public:
    int StackSize() const { return static_cast<int>(items_.size()); }
    void Push(QuestValue v);
    QuestValue Pop();
    const QuestValue& GetPopValue() const;

  private:
    std::vector<QuestValue> items_;
};

// Arithmetic of the postfix stage: "+" joins when either side is no number or both are
// texts, and adds otherwise; the other operators take numbers.
QuestValue Combine(char op, QuestValue a, QuestValue b, char decimal_separator);
// An operand as a number: a text that holds a blank never is one inside an expression, as
// its blanks travel in its token as a marker.
QuestValue OperandAsNumber(const QuestValue& v);

class CEval {
  public:
    explicit CEval(ValueContext& ctx) : ctx_(ctx) {}
    // Throws QuestError: syntax errors as "<message> : Column <n>" with code 0x800403E9.
    QuestValue Evaluate(std::string_view expression);

    struct Token {
        enum Kind : std::uint8_t { Number, Text, Op, Neg, Name } kind = Number;
        char op = 0;
        double number = 0;
        std::string text;  // a text value, or a name as written (Name)
    };
    // The postfix form with names left as they are written; false for a syntax error and
    // for a function call, whose names only the full evaluation reads.
    bool Compile(std::string_view expression, std::vector<Token>& out);

  private:
    [[noreturn]] void Fail(const char* message, std::size_t column);
    void ToPostfix(std::string_view t, std::vector<Token>& out);
    std::size_t ReadName(std::string_view t, std::size_t j, int depth);
    void EmitValue(const QuestValue& v, std::vector<Token>& out);

    ValueContext& ctx_;
    std::size_t text_bytes_ = 0;  // of the texts read so far
    std::string error_text_;
    int name_depth_ = 0;
    bool call_flag_ = false;
    bool compiling_ = false;
};

// The value of a name as an operand enters arithmetic: numbers with the precision of their
// text form, texts with their blanks as the marker when they hold it already.
QuestValue OperandOf(const QuestValue& v);

}  // namespace tavrin
