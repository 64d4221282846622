/*
 * Keeps paths newest first in a fixed array, with a parallel array of visibility flags and empty
 * strings in unused slots. Build loads the list, Add and MoveToTop reorder it, and SavedPaths
 * gives back what is worth storing.
 */
#include "player/ui/recent_quests.h"

#include "player/values/files.h"

namespace tavrin::ui {

RecentQuests::RecentQuests(Exists exists) : exists_(std::move(exists)) {}

bool RecentQuests::DefaultExists(const std::string& path) {
    return !path.empty() && FileExists(std::filesystem::path(path));
}

void RecentQuests::Build(const std::vector<std::string>& entries) {
    for (int i = 0; i < kSize; ++i) {
        entries_[i] = static_cast<std::size_t>(i) < entries.size() ? entries[i] : std::string();
        visible_[i] = !entries_[i].empty() && exists_(entries_[i]);
    }
}

void RecentQuests::Add(const std::string& path) {
    // Paths compare exactly: two spellings of one file are two entries.
    for (int i = 0; i < kSize; ++i) {
        if (entries_[i] == path) {
            if (i > 0) MoveToTop(i);
            return;
        }
    }
    // Runs from the end so that each slot is read before it is overwritten; the tenth path drops
    // out.
    for (int i = kSize - 1; i > 0; --i) entries_[i] = entries_[i - 1];
    entries_[0] = path;
    // A new path does not test the files: a missing one shows until the next move.
    for (int i = 0; i < kSize; ++i) visible_[i] = !entries_[i].empty();
}

void RecentQuests::MoveToTop(int index) {
    if (index <= 0 || index >= kSize) return;
    // The copy is needed because the loop's first step overwrites this slot. With index 2, A B C
    // becomes C A B.
    const std::string moved = entries_[index];
    for (int j = index; j > 0; --j) entries_[j] = entries_[j - 1];
    entries_[0] = moved;
    for (int i = 0; i < kSize; ++i) visible_[i] = !entries_[i].empty() && exists_(entries_[i]);
}

bool RecentQuests::PlaceholderVisible() const {
    for (bool v : visible_) {
        if (v) return false;
    }
    return true;
}

std::vector<std::string> RecentQuests::SavedPaths() const {
    std::vector<std::string> out;
    for (const std::string& e : entries_) {
        // Tests the files afresh, since after Add visible_ can still be true for a missing one.
        if (!e.empty() && exists_(e)) out.push_back(e);
    }
    return out;
}

}  // namespace tavrin::ui
