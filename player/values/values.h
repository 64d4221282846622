#pragma once
// The value layer of one game: variables, inventory, expressions, random numbers.

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/values/compiled.h"
#include "player/values/inventory.h"
#include "player/values/quest_value.h"
#include "player/values/variables.h"

namespace tavrin {

struct CompiledCondition;
enum class CompareOp : std::uint8_t;

// What the value layer needs from the engine and the display.
class ValueHost {
  public:
    virtual ~ValueHost() = default;
    // Prints text to the output pane ("Ошибка выражения" and a line break).
    virtual void PrintLine(std::string_view text) = 0;
    virtual void MarkStyleDirty() {}
    virtual void MusicUpdate() {}
    virtual void ShowInventory(const std::vector<std::string>& rows) { (void)rows; }
};

// Single-precision numbers in [0, 1); one generator per game.
class QuestRandom {
  public:
    QuestRandom();  // seeded from the clock
    void Seed(std::uint32_t seed) { gen_.seed(seed); }
    float Next();
    // The generator's whole state: put back, it draws the same numbers again.
    const std::mt19937& state() const { return gen_; }
    void set_state(const std::mt19937& state) { gen_ = state; }

  private:
    std::mt19937 gen_;
};

class ValueContext {
  public:
    explicit ValueContext(ValueHost* host = nullptr);

    void set_host(ValueHost* host) { host_ = host; }
    VariableStore& vars() { return vars_; }
    const VariableStore& vars() const { return vars_; }
    Inventory& inventory() { return inventory_; }
    QuestRandom& random() { return random_; }
    const QuestRandom& random() const { return random_; }
    const Inventory& inventory() const { return inventory_; }
    char decimal_separator() const { return decimal_separator_; }
    void set_decimal_separator(char c) { decimal_separator_ = c; }
    // Seconds since midnight for "TIME"; replaceable for tests.
    void set_clock(std::function<double()> clock) { clock_ = std::move(clock); }
    void set_quest_path(std::string folder) { quest_path_ = std::move(folder); }
    const std::string& quest_path() const { return quest_path_; }

    const QuestValue& GetVar(std::string_view name) const { return vars_.GetVar(name); }
    void SetVar(std::string_view name, QuestValue v) { vars_.SetVar(name, std::move(v)); }
    void ResetVars() { vars_.ResetVars(quest_path_); }

    // Never fails: a problem prints "Ошибка выражения" and gives 0.
    QuestValue ValueOf(std::string_view expression);
    // An assignment statement ("a = 5", "a += 1", "a++"); failures throw QuestError.
    void AssignStatement(std::string_view statement);
    void OnAssign(std::string_view name, const QuestValue& value);

    // The same, compiled once and run many times; a compiled form stays valid for the
    // context's whole life (perkill included).
    std::unique_ptr<CompiledValue> CompileValue(std::string_view expression);
    std::unique_ptr<CompiledAssign> CompileAssign(std::string_view statement);
    QuestValue ValueOf(const CompiledValue& compiled);
    void Assign(const CompiledAssign& compiled) {
        // A plain "=" of a number to a name without side effects takes no value built.
        double x;
        if (compiled.plain && QuickNumber(compiled.value, x)) {
            const QuestValue::Kind kind = QuickKind(compiled.value, x);
            vars_.SetNumber(compiled.slot, kind, kind == QuestValue::Kind::Int16 ? 0 : x,
                            compiled.name);
            return;
        }
        AssignInFull(compiled);
    }

    // Conditions: "a > 1 and b", parentheses, the inventory test; a failure throws
    // QuestError. Compiled once for a condition without "#" or "(", and run many times.
    bool EvalCondition(std::string_view condition);
    std::string ResolveParentheses(std::string_view condition);
    std::unique_ptr<CompiledCondition> CompileCondition(std::string_view condition, int depth = 0);
    bool RunCondition(const CompiledCondition& c);
    // "#expression$" and "##code$" replaced; a failure throws QuestError.
    std::string Substitute(std::string text);

    // About the bytes the compiled forms kept for reuse take.
    std::size_t CachedBytes() const { return value_cache_bytes_ + assign_cache_bytes_; }

    std::string ExpandFunctions(std::string_view token);
    std::string CompleteImageName(std::string_view name) const;
    std::string NumberText(const QuestValue& v) const;
    std::string TextOf(const QuestValue& v) const;

    void InvAdd(std::string_view argument);
    void InvRemove(std::string_view argument);
    void InvKill(std::string_view argument);
    void InvSet(std::string_view item, const QuestValue& value);
    QuestValue InvCount(std::string_view item) const;
    const std::vector<InvItem>& InvItems() const { return inventory_.Items(); }
    void InvClear() { inventory_.Clear(); }
    void InvRefresh();

    // For CEval: a name token's value, a random draw, the clock.
    QuestValue ResolveName(std::string_view name, bool call_flag);
    double SecondsSinceMidnight() const;

  private:
    friend class CEval;
    friend class DepthGuard;
    // The work of ValueOf without its error handling.
    QuestValue Run(const CompiledValue& c);
    QuestValue RunText(std::string_view t);
    void AssignInFull(const CompiledAssign& c);
    QuestValue Read(const CompiledName& name);
    CompiledName NameOf(std::string_view n);
    void ApplyEffect(AssignEffect effect, std::string_view name, const QuestValue& value);
    bool SimpleCondition(std::string c);
    bool Compare(CompareOp op, const QuestValue& left, const QuestValue& right) const;

    // Compiled forms of the texts met, by text; emptied when it grows large.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class T>
    using Cache = std::unordered_map<std::string, std::shared_ptr<const T>, TextHash, std::equal_to<>>;
    Cache<CompiledValue> value_cache_;
    Cache<CompiledAssign> assign_cache_;
    std::size_t value_cache_bytes_ = 0, assign_cache_bytes_ = 0;

    ValueHost* host_;
    VariableStore vars_;
    Inventory inventory_;
    QuestRandom random_;
    char decimal_separator_;
    std::string quest_path_;
    std::function<double()> clock_;
    int depth_ = 0;  // nesting of ValueOf through functions and conditions
    int condition_depth_ = 0;
};

}  // namespace tavrin
