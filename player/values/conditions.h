#pragma once
// Conditions taken apart once, and the "==" comparison's patterns.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "player/values/compiled.h"

namespace tavrin {

// The comparisons, in the order a condition's text is searched for them.
enum class CompareOp : std::uint8_t { Match, AtLeast, AtMost, Unequal, Equal, Greater, Less };
inline constexpr std::string_view kCompareOps[] = {"==", ">=", "<=", "<>", "=", ">", "<"};

// A condition without "#" or "(" taken apart once, at the places and in the order in which
// EvalCondition takes its text apart on every run.
struct CompiledCondition {
    enum Kind : std::uint8_t { Text, Or, And, Not, Inventory, Compare } kind = Text;
    std::string text;  // Text: decided by EvalCondition
    std::unique_ptr<CompiledCondition> left, right;  // Or, And; Not has only `right`
    bool number_holds = false;  // Inventory: the condition read as a number is not 0
    double need = 1;            // Inventory: the count the item needs
    std::string item;
    CompareOp op = CompareOp::Match;  // Compare
    std::unique_ptr<CompiledValue> lhs, rhs;
};

// About the bytes a compiled condition takes.
inline std::size_t HeldBytes(const CompiledCondition& c) {
    std::size_t bytes = sizeof(CompiledCondition) + c.text.size() + c.item.size();
    if (c.left) bytes += HeldBytes(*c.left);
    if (c.right) bytes += HeldBytes(*c.right);
    if (c.lhs) bytes += HeldBytes(*c.lhs);
    if (c.rhs) bytes += HeldBytes(*c.rhs);
    return bytes;
}

// Whether a comparison holds, given the order of its two sides (-1, 0, 1); not for Match.
inline bool Holds(CompareOp op, int order) {
    switch (op) {
        case CompareOp::Equal:
            return order == 0;
        case CompareOp::Unequal:
            return order != 0;
        case CompareOp::Greater:
            return order > 0;
        case CompareOp::Less:
            return order < 0;
        case CompareOp::AtLeast:
            return order >= 0;
        default:
            return order <= 0;
    }
}

inline int CompareNumbers(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A comparison of two numbers decided without building their values (both sides only read);
// false when the full run must decide the condition.
inline bool QuickCondition(const CompiledCondition& c, bool& holds) {
    double a, b;
    if (c.kind != CompiledCondition::Compare || c.op == CompareOp::Match ||
        !QuickNumber(*c.lhs, a) || !QuickNumber(*c.rhs, b))
        return false;
    holds = Holds(c.op, CompareNumbers(a, b));
    return true;
}

// The "==" comparison: "?", "*", "#" and "[list]" patterns, letter case ignored.
bool MatchesPattern(std::string_view text, std::string_view pattern);

}  // namespace tavrin
