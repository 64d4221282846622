#pragma once
// The steps a player can take back: a snapshot of the game before each of their actions,
// the newest last, kept within a memory budget.

#include <cstddef>
#include <deque>

#include "player/engine/snapshot.h"

namespace tavrin {

class UndoHistory {
  public:
    static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

    explicit UndoHistory(std::size_t budget = kDefaultBudget) : budget_(budget) {}

    // A step, taken with last() as its hint so that it shares what did not change. Past the
    // budget the oldest steps go, this one too when it alone is too big.
    void Push(GameSnapshot step);
    const GameSnapshot* last() const { return steps_.empty() ? nullptr : &steps_.back().snapshot; }
    void Pop();
    void Clear();

    std::size_t size() const { return steps_.size(); }
    bool empty() const { return steps_.empty(); }
    // About the bytes the steps hold together, each part shared between them counted once.
    std::size_t bytes() const { return bytes_; }
    std::size_t budget() const { return budget_; }
    void set_budget(std::size_t budget);

  private:
    struct Step {
        GameSnapshot snapshot;
        std::size_t bytes;  // of the parts the step before it does not hold
    };
    // The bytes of `step`'s parts that `before` (if any) does not hold.
    static std::size_t OwnBytes(const GameSnapshot& step, const GameSnapshot* before);
    void DropOldest();
    void Trim();

    std::deque<Step> steps_;
    std::size_t bytes_ = 0;
    std::size_t budget_;
};

}  // namespace tavrin
