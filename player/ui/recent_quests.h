#pragma once
// The ten quests opened last, most recent first, as the "История" submenu shows
// them: each entry has a caption (its path) and a visibility.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavrin::ui {

class RecentQuests {
  public:
    static constexpr int kSize = 10;
    using Exists = std::function<bool(const std::string& path)>;

    explicit RecentQuests(Exists exists = DefaultExists);

    // Entries from the settings file (up to ten; more are ignored); items whose file
    // is missing are hidden.
    void Build(const std::vector<std::string>& entries);
    // Puts the path at the top; a path already listed moves there.
    void Add(const std::string& path);
    void MoveToTop(int index);  // index 0..9

    const std::string& Entry(int index) const { return entries_[index]; }
    bool Visible(int index) const { return visible_[index]; }
    // The placeholder "(пусто)" shows exactly when no entry does.
    bool PlaceholderVisible() const;
    // What the settings file keeps: every entry whose file exists, in order.
    std::vector<std::string> SavedPaths() const;

    static bool DefaultExists(const std::string& path);

  private:
    Exists exists_;
    std::array<std::string, kSize> entries_;
    std::array<bool, kSize> visible_{};
};

}  // namespace tavrin::ui
