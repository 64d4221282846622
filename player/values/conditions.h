#pragma once
// Conditions taken apart once, and the "==" comparison's patterns.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "player/values/compiled.h"

namespace tavrin {

// A condition without "#" or "(" taken apart once, at the places and in the order in which
// EvalCondition takes its text apart on every run.
struct CompiledCondition {
    enum Kind : std::uint8_t { Text, Or, And, Not, Inventory, Compare } kind = Text;
    std::string text;  // Text: decided by EvalCondition
    std::unique_ptr<CompiledCondition> left, right;  // Or, And; Not has only `right`
    bool number_holds = false;  // Inventory: the condition read as a number is not 0
    double need = 1;            // Inventory: the count the item needs
    std::string item;
    std::string op;  // Compare: "==", ">=", "<=", "<>", "=", ">" or "<"
    std::unique_ptr<CompiledValue> lhs, rhs;
};

// About the bytes a compiled condition takes.
inline std::size_t HeldBytes(const CompiledCondition& c) {
    std::size_t bytes = sizeof(CompiledCondition) + c.text.size() + c.item.size() + c.op.size();
    if (c.left) bytes += HeldBytes(*c.left);
    if (c.right) bytes += HeldBytes(*c.right);
    if (c.lhs) bytes += HeldBytes(*c.lhs);
    if (c.rhs) bytes += HeldBytes(*c.rhs);
    return bytes;
}

// The "==" comparison: "?", "*", "#" and "[list]" patterns, letter case ignored.
bool MatchesPattern(std::string_view text, std::string_view pattern);

}  // namespace tavrin
