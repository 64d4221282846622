#pragma once
// Expressions and assignments compiled once: literals converted, operators in postfix
// order, names classified and variables given their slots in the store.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/values/quest_value.h"
#include "player/values/variables.h"

namespace tavrin {

// An operand read by name: a variable, or one of the names with a meaning of their own.
struct CompiledName {
    enum Kind : std::uint8_t { Var, Rnd, RndTimes, Time, Inv } kind = Var;
    VariableStore::Slot slot = 0;
    double times = 0;  // RndTimes: the number after "RND"
    std::string item;  // Inv: the item after "INV_"
};

struct CompiledStep {
    enum Kind : std::uint8_t { Number, Name, Op, Neg } kind = Number;
    char op = 0;
    std::uint32_t name = 0;  // index into the names
    double number = 0;
};

class CompiledValue {
  public:
    // Plain: evaluated from its text each time (syntax errors, function calls, a lone
    // quote); Condition: decided by the host each time.
    enum class Form : std::uint8_t { Literal, Name, Arithmetic, Condition, Plain };

    Form form = Form::Plain;
    std::string text;     // the expression, blanks at both ends removed
    QuestValue literal;   // Literal
    std::vector<CompiledName> names;
    std::vector<CompiledStep> steps;  // Arithmetic, postfix
    int depth = 0;                    // Arithmetic: the most values on the stack at once
};

// About the bytes a compiled form takes, for the caches that keep them.
inline std::size_t HeldBytes(const CompiledValue& c) {
    std::size_t bytes = sizeof(CompiledValue) + c.text.size() + c.steps.size() * sizeof(CompiledStep) +
                        c.names.size() * sizeof(CompiledName);
    if (c.literal.IsText()) bytes += c.literal.text().size();
    for (const CompiledName& n : c.names) bytes += n.item.size();
    return bytes;
}

// What an assignment to a name does besides storing the value.
enum class AssignEffect : std::uint8_t { None, DosTextColour, Style, Music, Inventory };

class CompiledAssign {
  public:
    bool assigns = false;  // false: no "=" even after "++" and "--" were rewritten
    std::string name;      // as written, blanks at both ends removed
    VariableStore::Slot slot = 0;
    char op = 0;  // '+', '-', '*', '/' for "+=" and its kind; 0 for "="
    AssignEffect effect = AssignEffect::None;
    CompiledValue value;
};

inline std::size_t HeldBytes(const CompiledAssign& c) {
    return sizeof(CompiledAssign) - sizeof(CompiledValue) + c.name.size() + HeldBytes(c.value);
}

}  // namespace tavrin
