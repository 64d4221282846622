/*
 * Stores variables in numbered slots and keeps a running count of the bytes their names and texts
 * take. Intern turns a name into a slot, SetNew writes a value there, and GetVar looks one up by
 * name, giving zero when there is none. A slot can exist without a value, so presence is tracked
 * apart from the index. ResetVars empties the store and fills in the starting constants, while the
 * colour functions work on plain numbers.
 */
#include "player/values/variables.h"

#include <cmath>

#include "player/values/msgbox.h"
#include "player/values/numbers.h"

namespace tavrin {

const QuestValue VariableStore::kZero;

// Text that is not a number counts as 0, and halves round to the even neighbour, so 2.5 gives 2.
std::int32_t ColourOf(const QuestValue& v) {
    double x = v.IsText() ? (IsNumberText(v.text()) ? NumberOfText(v.text()) : 0) : v.number();
    x = RoundHalfEven(x);
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0
    // instead of reaching the cast.
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return 0;
    return static_cast<std::int32_t>(x);
}

const QuestValue& VariableStore::GetVar(std::string_view name) const {
    const QuestValue* v = Find(TrimBlanks(name));
    return v ? *v : kZero;
}

const QuestValue* VariableStore::Find(std::string_view name) const {
    auto it = index_.find(name);
    if (it == index_.end()) return nullptr;
    const Entry& e = slots_[it->second];
    return e.present ? &e.value : nullptr;
}

VariableStore::Slot VariableStore::Intern(std::string_view name) {
    auto it = index_.find(name);
    if (it != index_.end()) return it->second;
    // A name is charged twice its length: index_ holds it as a key and SetNew adds it to names_.
    // Subtracting on the right avoids overflow in the sum.
    if (NameCount() >= kMaxNames || 2 * name.size() > kMaxBytes - bytes_) return kFullSlot;
    bytes_ += 2 * name.size();
    const auto slot = static_cast<Slot>(slots_.size());
    slots_.emplace_back();
    index_.emplace(std::string(name), slot);
    return slot;
}

namespace {
std::size_t TextBytes(const QuestValue& v) {
    return v.IsText() ? v.text().size() : 0;
}
}  // namespace

void VariableStore::SetNew(Slot slot, QuestValue value, std::string_view name) {
    if (slot == kFullSlot) errors::OutOfMemory();
    Entry& e = slots_[slot];
    const std::size_t before = TextBytes(e.value), after = TextBytes(value);
    // Only growth is checked, so a shorter text fits even when the budget is used up. Both checks
    // precede the first write.
    if (after > before && after - before > kMaxBytes - bytes_) errors::OutOfMemory();
    bytes_ = bytes_ - before + after;
    e.value = std::move(value);
    ++text_changes_;
    // First value since the slot was made or cleared. names_ and order_ grow together, so equal
    // positions describe the same variable; overwriting keeps the position.
    if (!e.present) {
        e.present = true;
        names_.emplace_back(name);
        order_.push_back(slot);
    }
}

void VariableStore::SetNewNumber(Slot slot, QuestValue::Kind kind, double x, std::string_view name) {
    QuestValue v;
    v.ReplaceNumber(kind, x);
    SetNew(slot, std::move(v), name);
}

void VariableStore::SetNewText(Slot slot, std::string_view text, std::string_view name) {
    SetNew(slot, QuestValue::Text(std::string(text)), name);
}

void VariableStore::SetVar(std::string_view name, QuestValue value) {
    Set(Intern(name), std::move(value), name);
}

// Slots and index_ stay, so slot numbers held elsewhere remain valid, and the names' bytes stay
// charged.
void VariableStore::Clear() {
    for (Slot slot = 0; slot < slots_.size(); ++slot) {
        Entry& e = slots_[slot];
        if (!e.present) continue;
        e.present = false;
        bytes_ -= TextBytes(e.value);
        e.value = QuestValue();
    }
    names_.clear();
    order_.clear();
    ++text_changes_;
}

void VariableStore::ResetVars(std::string_view quest_path) {
    // Both colours must be read before Clear, which wipes them. quest_path must not view a
    // variable's text, since it is read afterwards.
    const std::int32_t text_colour = ColourOf(GetVar("Style_TextColor"));
    const std::int32_t back_colour = ColourOf(GetVar("Style_BackColor"));
    Clear();
    SetVar("Style_TextColor", QuestValue::Int32(text_colour));
    SetVar("Style_BackColor", QuestValue::Int32(back_colour));
    static constexpr struct {
        const char* name;
        int value;
    } kConstants[] = {
        {"urq_type", 1},
        {"fp_prec", 2},
        {"urqNone", 0},
        {"urqError", msgbox::kCritical},
        {"urqQuestion", msgbox::kQuestion},
        {"urqWarning", msgbox::kExclamation},
        {"urqInfo", msgbox::kInformation},
        {"UrqOk", msgbox::kOk},
        {"UrqOkCan", msgbox::kOkCancel},
        {"UrqARI", msgbox::kAbortRetryIgnore},
        {"UrqYNC", msgbox::kYesNoCancel},
        {"UrqYN", msgbox::kYesNo},
        {"UrqRC", msgbox::kRetryCancel},
    };
    for (const auto& c : kConstants) SetVar(c.name, QuestValue::Int16(c.value));
    SetVar("tokens_delim", QuestValue::Text(" ,!.?\""));
    SetVar("quest_path", QuestValue::Text(std::string(quest_path)));
}

std::int32_t PaletteColour(int index) {
    static constexpr int kRgb[16][3] = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    if (index < 0 || index > 15) return 0;
    // Red is the low byte: index 14 gives 255 + 256 * 255 = 65535.
    return kRgb[index][0] + 256 * kRgb[index][1] + 65536 * kRgb[index][2];
}

}  // namespace tavrin
