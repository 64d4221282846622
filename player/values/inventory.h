#pragma once
// The items the player carries: names with whole-number counts, in the order added.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "player/values/variables.h"

namespace tavrin {

struct InvItem {
    std::string name;
    std::int32_t count = 0;
    bool operator==(const InvItem&) const = default;
};

// The count and item name of an "inv+" or "inv-" argument ("3, Яблоко").
struct InvArgument {
    int count = 1;
    std::string name;
};
InvArgument ParseInvArgument(std::string_view argument);

class Inventory {
  public:
    // Past these no new item is taken and its statement fails (the out of memory error), so
    // a quest adding items in a loop cannot take the player's memory; no real quest comes near.
    static constexpr std::size_t kMaxItems = 10'000;
    static constexpr std::size_t kMaxNameBytes = std::size_t{16} << 20;

    // Adds n to the item (after zeroing it when replace), appending a new item.
    // A count leaving the 32-bit range throws the overflow error.
    void Add(std::string_view name, std::int64_t n, bool replace);
    // Subtracts n; an item at 0 or below is emptied. Absent items are ignored.
    void Remove(std::string_view name, std::int64_t n);
    // Empties the named item, or every item when none has that name.
    void Kill(std::string_view name);
    // The item's count, or -1 when there is no such item.
    std::int64_t Find(std::string_view name) const;
    void Clear() {
        items_.clear();
        name_bytes_ = 0;
    }
    // Drops emptied slots and items with counts of 0 or below.
    void Compact();
    const std::vector<InvItem>& Items() const { return items_; }
    // The items as Items() listed them, emptied slots included (undo and autosave).
    void Assign(std::vector<InvItem> items);
    // The bytes of the item names held.
    std::size_t NameBytes() const { return name_bytes_; }
    // Rows of the inventory list: "Инвентарь", then one per item.
    std::vector<std::string> Rows(const VariableStore& vars, char decimal_separator) const;

  private:
    void Empty(InvItem& item);

    std::vector<InvItem> items_;
    std::size_t name_bytes_ = 0;
};

}  // namespace tavrin
