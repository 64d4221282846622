#pragma once
// Expressions and assignments compiled once: literals converted, operators in postfix
// order, names classified and variables given their slots in the store.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/values/eval.h"
#include "player/values/quest_value.h"
#include "player/values/variables.h"

namespace tavrin {

// An operand read by name: a variable, or one of the names with a meaning of their own.
struct CompiledName {
    enum Kind : std::uint8_t { Var, Rnd, RndTimes, Time, Inv } kind = Var;
    VariableStore::Slot slot = 0;
    const QuestValue* value = nullptr;  // Var: the place of the slot's value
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
    // How it runs on plain numbers while every variable it reads holds one: not at all, as
    // its literal number, its one variable, that variable and a literal number joined by
    // `quick_op`, or its steps (arithmetic whose names are all variables).
    enum class Quick : std::uint8_t { No, Number, Var, VarOpNumber, Steps };
    Quick quick = Quick::No;
    char quick_op = 0;
    const QuestValue* quick_var = nullptr;
    double quick_number = 0;
};

// One step of arithmetic on two 64-bit floats, which is what every operand of a quick form
// is; false where the full run fails (it then reports the failure).
inline bool QuickStep(char op, double& a, double b) {
    switch (op) {
        case '+':
            a += b;
            break;
        case '-':
            a -= b;
            break;
        case '*':
            a *= b;
            break;
        case '/':
            if (b == 0) return false;
            a /= b;
            break;
        default:
            return false;
    }
    return std::isfinite(a);
}

// QuickNumber of the two forms of arithmetic; the first, a counter's step, runs inline.
inline bool QuickVarOpNumber(const CompiledValue& c, double& x) {
    if (c.quick_var->IsText()) return false;
    x = ThroughText(*c.quick_var);
    return QuickStep(c.quick_op, x, c.quick_number);
}
bool QuickSteps(const CompiledValue& c, double& x);

// What ValueOf gives for a compiled value that reads only literals and variables holding
// numbers, as a plain number without building the value; false when it needs the full run
// (a text read, a step that fails, another form). The value is of the kind QuickKind says.
inline bool QuickNumber(const CompiledValue& c, double& x) {
    switch (c.quick) {
        case CompiledValue::Quick::No:
            return false;
        case CompiledValue::Quick::Number:
            x = c.quick_number;
            return true;
        case CompiledValue::Quick::Var:
            if (c.quick_var->IsText()) return false;
            x = ThroughText(*c.quick_var);
            return true;
        case CompiledValue::Quick::VarOpNumber:
            return QuickVarOpNumber(c, x);
        case CompiledValue::Quick::Steps:
            return QuickSteps(c, x);
    }
    return false;
}

// A literal is the 64-bit float it reads as; the other forms give the 16-bit 0 for 0.
inline QuestValue::Kind QuickKind(const CompiledValue& c, double x) {
    return x == 0 && c.form != CompiledValue::Form::Literal ? QuestValue::Kind::Int16
                                                            : QuestValue::Kind::Double;
}

inline QuestValue QuickValue(const CompiledValue& c, double x) {
    return QuickKind(c, x) == QuestValue::Kind::Int16 ? QuestValue::Int16(0) : QuestValue::Double(x);
}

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
    bool plain = false;  // assigns with "=" and no effect
    CompiledValue value;
};

inline std::size_t HeldBytes(const CompiledAssign& c) {
    return sizeof(CompiledAssign) - sizeof(CompiledValue) + c.name.size() + HeldBytes(c.value);
}

}  // namespace tavrin
