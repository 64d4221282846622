#pragma once
// Pieces shared by the engine's source files; not for use outside the engine.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine.h"
#include "player/values/compiled.h"
#include "player/values/conditions.h"

namespace tavrin {

inline constexpr std::string_view kCrLf = "\r\n";

// A value "equals 0": numbers, and texts that read as the number 0.
bool IsZero(const QuestValue& v);

// "true" in any letter case, blanks around it ignored.
bool IsTrue(std::string_view a);

// The dispatch entry a statement (with its appended blank) matches, or -1 for none.
int ClassifyStatement(std::string_view s);
// True for the entry of the assignment statements.
bool IsAssignEntry(int entry);

// One statement of a block, parsed when the block is first run.
struct CachedStatement {
    std::string text;        // as written in the block
    std::string with_blank;  // text and the blank the dispatcher appends
    bool is_if = false;
    bool dynamic = false;  // holds "#": substituted anew each time
    int entry = -1;        // dispatch entry of a static statement
    std::unique_ptr<CompiledAssign> assign;  // a static assignment, compiled
    // A static if: its condition and the blocks of both branches.
    std::string condition;
    std::unique_ptr<CompiledCondition> compiled_condition;
    bool then_fails = false;
    std::shared_ptr<const CachedBlock> then_block, else_block;
};

}  // namespace tavrin
