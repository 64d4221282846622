#pragma once
// The quest's variables: a case-insensitive map plus the names in creation order.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/values/quest_value.h"
#include "player/values/text.h"

namespace tavrin {

// A variable as a snapshot keeps it: its name as first written, and its value.
struct SavedVariable {
    std::string name;
    QuestValue value;
    bool operator==(const SavedVariable&) const = default;
};

class VariableStore {
  public:
    // A name's place in the store, kept for the store's whole life (a reset empties the
    // places, it does not forget them), so compiled expressions fold and hash a name once.
    using Slot = std::uint32_t;
    // Past these a quest's variables stop growing, so a quest that makes names or texts in a
    // loop fails a statement instead of taking the player's memory: a new name then gets the
    // full slot, which reads as 0 and fails any statement that writes it, and a text that
    // would pass the byte limit fails its statement. No real quest comes near either.
    static constexpr std::size_t kMaxNames = 1'000'000;
    static constexpr std::size_t kMaxBytes = std::size_t{128} << 20;
    static constexpr Slot kFullSlot = 0;

    VariableStore() { slots_.emplace_back(); }  // the full slot, never present

    // Blanks at both ends of the name are ignored; an absent name reads as 0.
    const QuestValue& GetVar(std::string_view name) const;
    // The stored value, or nullptr; the name is taken as it stands.
    const QuestValue* Find(std::string_view name) const;
    void SetVar(std::string_view name, QuestValue value);
    // Empties the store and creates the defaults; quest_path is the quest's folder.
    void ResetVars(std::string_view quest_path);
    const std::vector<std::string>& VarNames() const { return names_; }
    // The variable of VarNames()[i] as a snapshot keeps it, and whether it equals `saved`.
    SavedVariable Saved(std::size_t i) const { return {names_[i], *Find(names_[i])}; }
    bool Same(std::size_t i, const SavedVariable& saved) const {
        return names_[i] == saved.name && *Find(names_[i]) == saved.value;
    }
    void Clear();
    // Names met so far (a reset keeps them), and the bytes of names and texts held.
    std::size_t NameCount() const { return slots_.size() - 1; }
    std::size_t HeldBytes() const { return bytes_; }

    // The slot of a name taken as it stands (no blanks removed); kFullSlot past the limits.
    Slot Intern(std::string_view name);
    // Reading and writing through a slot mean what GetVar and SetVar of its name mean;
    // `name` is the name as written, listed when the variable comes into being. Writing the
    // full slot, or a text past the byte limit, throws the out of memory error.
    const QuestValue& Get(Slot slot) const { return slots_[slot].value; }
    // Where the store keeps a slot's value, for the store's whole life: read through it, it
    // means what Get means.
    const QuestValue* Place(Slot slot) const { return &slots_[slot].value; }
    void Set(Slot slot, QuestValue value, std::string_view name) {
        Entry& e = slots_[slot];
        // A number replacing a number changes nothing the store counts.
        if (e.present && !e.value.IsText() && !value.IsText()) {
            e.value = std::move(value);
            return;
        }
        SetNew(slot, std::move(value), name);
    }
    // Set with a number; a variable that holds a number already takes it in place.
    void SetNumber(Slot slot, QuestValue::Kind kind, double x, std::string_view name) {
        Entry& e = slots_[slot];
        if (e.present && !e.value.IsText()) {
            e.value.ReplaceNumber(kind, x);
            return;
        }
        SetNewNumber(slot, kind, x, name);
    }
    // Counts the writes that may change a text held or make a variable come or go; numbers
    // written over numbers leave it. While it stays the same, every text stays as it was.
    std::uint64_t TextChanges() const { return text_changes_; }
    // Set with a text; a variable that holds that text already is left as it is.
    void SetText(Slot slot, std::string_view text, std::string_view name) {
        const Entry& e = slots_[slot];
        if (e.present && e.value.IsText() && SameText(e.value.text(), text)) return;
        SetNewText(slot, text, name);
    }

  private:
    void SetNew(Slot slot, QuestValue value, std::string_view name);
    void SetNewNumber(Slot slot, QuestValue::Kind kind, double x, std::string_view name);
    void SetNewText(Slot slot, std::string_view text, std::string_view name);
    // Compares short names in place: a location's name, set on every entry.
    static bool SameText(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    struct Entry {
        QuestValue value;  // while absent, the 16-bit 0 that reading it gives
        bool present = false;
    };
    // Entries in blocks of a fixed size: an entry stays where it is as slots are added, and a
    // slot finds its entry with a shift and a mask.
    class Entries {
      public:
        Entry& operator[](Slot s) { return blocks_[s >> kBits][s & kMask]; }
        const Entry& operator[](Slot s) const { return blocks_[s >> kBits][s & kMask]; }
        std::size_t size() const { return size_; }
        void emplace_back() {
            if ((size_ & kMask) == 0) blocks_.push_back(std::make_unique<Entry[]>(kMask + 1));
            ++size_;
        }

      private:
        static constexpr unsigned kBits = 8;
        static constexpr Slot kMask = (Slot{1} << kBits) - 1;
        std::vector<std::unique_ptr<Entry[]>> blocks_;
        std::size_t size_ = 0;
    };
    static const QuestValue kZero;
    std::unordered_map<std::string, Slot, NoCaseHash, NoCaseEqual> index_;
    Entries slots_;
    std::vector<std::string> names_;
    std::uint64_t text_changes_ = 1;
    std::size_t bytes_ = 0;  // each name twice (index and list), and the texts of the values
};

// A colour variable's value as a 32-bit colour; texts that are no number and
// values out of range give 0 (black).
std::int32_t ColourOf(const QuestValue& v);

// Colour of a 16-colour palette index, as red + 256 * green + 65536 * blue.
std::int32_t PaletteColour(int index);

}  // namespace tavrin
