/*
 * Keeps items as names with counts, matched ignoring letter case. Remove and Kill blank an item
 * but leave its slot in the list, so the loops skip empty names until Compact erases them.
 * name_bytes_ follows the total length of the stored names through each change, for the limit in
 * Add.
 */
#include "player/values/inventory.h"

#include "player/values/numbers.h"

namespace tavrin {

InvArgument ParseInvArgument(std::string_view a) {
    InvArgument out;
    const std::size_t comma = a.find(',');
    // "3,apple" gives count 3; "apple,red" has no number before the comma, so all of it is the
    // name, with count 1.
    if (comma != std::string_view::npos && IsNumberText(a.substr(0, comma))) {
        const double r = RoundHalfEven(NumberOfText(a.substr(0, comma)));
        // Counts must fit 16 bits: 40000 becomes 0.
        out.count = (r >= -32768 && r <= 32767) ? static_cast<int>(r) : 0;
        out.name = std::string(TrimBlanks(a.substr(comma + 1)));
    } else {
        out.count = 1;
        out.name = std::string(TrimBlanks(a));
    }
    return out;
}

namespace {
std::int32_t Checked(std::int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) errors::Overflow();
    return static_cast<std::int32_t>(v);
}
}  // namespace

void Inventory::Add(std::string_view name, std::int64_t n, bool replace) {
    name = TrimBlanks(name);
    for (InvItem& item : items_) {
        if (!item.name.empty() && EqualsNoCase(item.name, name)) {
            // Summed in 64 bits, so Checked sees the true result before it is narrowed.
            item.count = Checked((replace ? 0 : std::int64_t{item.count}) + n);
            return;
        }
    }
    const std::int32_t count = Checked(n);
    // Blanked slots still count towards kMaxItems until Compact runs.
    if (items_.size() >= kMaxItems || name.size() > kMaxNameBytes - name_bytes_)
        errors::OutOfMemory();
    items_.push_back({std::string(name), count});
    name_bytes_ += name.size();
}

void Inventory::Assign(std::vector<InvItem> items) {
    items_ = std::move(items);
    name_bytes_ = 0;
    for (const InvItem& item : items_) name_bytes_ += item.name.size();
}

void Inventory::Empty(InvItem& item) {
    name_bytes_ -= item.name.size();
    item.name.clear();
    item.count = 0;
}

void Inventory::Remove(std::string_view name, std::int64_t n) {
    name = TrimBlanks(name);
    for (InvItem& item : items_) {
        if (!item.name.empty() && EqualsNoCase(item.name, name)) {
            std::int64_t c = std::int64_t{item.count} - n;
            if (c <= 0) {
                Empty(item);
            } else {
                // A negative n raises the count, so the upper bound matters here too.
                item.count = Checked(c);
            }
            return;
        }
    }
}

void Inventory::Kill(std::string_view name) {
    name = TrimBlanks(name);
    if (name.empty()) name = "*qem_not_item*";
    for (InvItem& item : items_) {
        if (!item.name.empty() && EqualsNoCase(item.name, name)) {
            Empty(item);
            return;
        }
    }
    // Reached when nothing matched, so an unknown name clears the whole inventory, as a blank one
    // normally does.
    Clear();
}

std::int64_t Inventory::Find(std::string_view name) const {
    for (const InvItem& item : items_) {
        if (item.count > 0 && !item.name.empty() && EqualsNoCase(item.name, name))
            return item.count;
    }
    // Also the answer for an item whose count is zero or negative.
    return -1;
}

void Inventory::Compact() {
    std::erase_if(items_, [this](const InvItem& i) {
        if (!i.name.empty() && i.count > 0) return false;
        // Needed for named items with no count left; blanked ones subtract zero.
        name_bytes_ -= i.name.size();
        return true;
    });
}

std::vector<std::string> Inventory::Rows(const VariableStore& vars, char sep) const {
    std::vector<std::string> rows;
    rows.reserve(items_.size() + 1);
    rows.push_back(W("Инвентарь"));
    for (const InvItem& item : items_) {
        if (item.name.empty() || item.count <= 0) continue;
        std::string shown = item.name;
        for (char& c : shown) {
            if (c == '_') c = ' ';
        }
        if (item.count == 1) {
            rows.push_back(std::move(shown));
            continue;
        }
        // The variable is looked up by the stored name, underscores included. Three of "red_apple"
        // with "0" in "red_apple_m" show as "3 red apple".
        std::string between = TextOf(vars.GetVar(item.name + "_m"), sep);
        if (between == "0") between = " ";
        rows.push_back(std::to_string(item.count) + between + shown);
    }
    return rows;
}

}  // namespace tavrin
