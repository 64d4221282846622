#pragma once
// Pieces shared by the engine's source files; not for use outside the engine.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine.h"
#include "player/script/statements.h"
#include "player/values/compiled.h"
#include "player/values/conditions.h"

namespace tavrin {

inline constexpr std::string_view kCrLf = "\r\n";

// A value "equals 0": numbers, and texts that read as the number 0.
bool IsZero(const QuestValue& v);

// "true" in any letter case, blanks around it ignored.
bool IsTrue(std::string_view a);

// How the run loop runs a statement: ifs, assignments, jumps and label lines taken apart
// once it runs itself, other statements through the statement table, and statements holding
// "#" (and ifs nested deep) from their text each time. `Rest` holds the statements past a
// block's limit, made into a block of their own when the run reaches them.
enum class RunAs : std::uint8_t {
    Table,
    Assign,
    Goto,
    Proc,
    Label,
    If,
    FromText,
    IfFromText,
    Rest
};
// How a statement without "#" that is no if runs, by its dispatch entry.
RunAs RunAsOf(int entry);

// The location a static goto, proc or label line names, read once: its name, the variables
// entering it writes, and the line of its label, looked up again once the labels change.
struct KnownLocation {
    std::string name;        // blanks at both ends removed
    std::string count_name;  // "count_" and the name
    bool counted = false;    // common locations are not
    VariableStore::Slot count_slot = 0, name_slot = 0;
    mutable std::uint64_t labels_seen = 0;  // the labels' version `line` was found in; 0: none
    mutable std::optional<int> line;
    // The variables' text changes when entering it last set Location: while they stay the
    // same, Location still holds its name.
    mutable std::uint64_t location_set = 0;
};

// One statement of a block, parsed when the block is first run.
struct CachedStatement {
    std::string text;        // as written in the block
    std::string with_blank;  // text and the blank the dispatcher appends
    RunAs run_as = RunAs::Table;
    int entry = -1;  // dispatch entry, of a statement that runs through the table
    std::unique_ptr<CompiledAssign> assign;  // a static assignment, compiled
    std::unique_ptr<KnownLocation> location;  // a static goto, proc or label line
    // An if taken apart once: its condition and the blocks of both branches.
    std::string condition;
    std::unique_ptr<CompiledCondition> compiled_condition;
    bool then_fails = false;
    std::shared_ptr<const CachedBlock> then_block, else_block;
};

// The jumps and entries of known locations, inline for the run loop.

inline void Engine::TransferControl(const KnownLocation& to, bool procedure) {
    if (to.labels_seen != loading_.labels_version) FindLabel(to);
    if (procedure || !to.line) {
        if (Jump(to.line, procedure)) EnterLocation(to);
        return;
    }
    // The usual jump: the level goes on past the label.
    Frame(state_.run.level).line = *to.line + 1;
    EnterLocation(to);
}

inline void Engine::EnterLocation(const KnownLocation& at) {
    VariableStore& vars = values_.vars();
    if (at.location_set != vars.TextChanges()) {
        SetLocation(at.name);
        at.location_set = vars.TextChanges();
    }
    if (!at.counted) return;
    const bool by_name = OptionOn(Option::CountVisitsByName);
    CountVisit(by_name ? at.name_slot : at.count_slot, by_name ? at.name : at.count_name);
}

inline void Engine::CountVisit(VariableStore::Slot counter, std::string_view name) {
    VariableStore& vars = values_.vars();
    const QuestValue& count = vars.Get(counter);
    if (count.IsInteger() && count.number() < INT32_MAX) {
        vars.SetNumber(counter, QuestValue::Kind::Int32, count.number() + 1, name);
        return;
    }
    CountVisitFrom(counter, name);
}

}  // namespace tavrin
