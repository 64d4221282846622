/*
 * Keeps a running byte total for the undo steps and drops the oldest while it exceeds the budget.
 * A step is charged only for parts its predecessor lacks, so removing from the front means
 * recounting the new front step.
 */
#include "player/engine/undo.h"

#include <algorithm>
#include <vector>

namespace tavrin {

std::size_t UndoHistory::OwnBytes(const GameSnapshot& step, const GameSnapshot* before) {
    std::vector<const void*> held;
    if (before) {
        before->ForEachPart([&](const void* part, std::size_t) { held.push_back(part); });
        // Sorted for the binary search below. Parts are matched by address, not by content.
        std::sort(held.begin(), held.end());
    }
    // Each part costs its pointer besides what it holds.
    std::size_t bytes = sizeof(Step);
    step.ForEachPart([&](const void* part, std::size_t part_bytes) {
        bytes += 2 * sizeof(void*);
        if (!std::binary_search(held.begin(), held.end(), part)) bytes += part_bytes;
    });
    return bytes;
}

void UndoHistory::Push(GameSnapshot step) {
    // Counted before the step is added, while last() is still its predecessor.
    const std::size_t own = OwnBytes(step, last());
    steps_.push_back({std::move(step), own});
    bytes_ += own;
    Trim();
}

void UndoHistory::Pop() {
    if (steps_.empty()) return;
    bytes_ -= steps_.back().bytes;
    steps_.pop_back();
}

void UndoHistory::Clear() {
    steps_.clear();
    bytes_ = 0;
}

void UndoHistory::set_budget(std::size_t budget) {
    budget_ = budget;
    Trim();
}

void UndoHistory::DropOldest() {
    bytes_ -= steps_.front().bytes;
    steps_.pop_front();
    if (steps_.empty()) return;
    // What the new oldest step shared with the one dropped is its own now.
    Step& oldest = steps_.front();
    bytes_ -= oldest.bytes;
    // If it shared 100 bytes with the dropped step and owned 20, its charge rises from 20 to 120,
    // overhead aside.
    oldest.bytes = OwnBytes(oldest.snapshot, nullptr);
    bytes_ += oldest.bytes;
}

void UndoHistory::Trim() {
    while (bytes_ > budget_ && !steps_.empty()) DropOldest();
}

}  // namespace tavrin
