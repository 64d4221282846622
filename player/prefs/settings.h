#pragma once
// The player's settings file and a quest's own settings file, read by finding keys anywhere
// in a line into the preferences, written whole or recent list only.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/prefs/preferences.h"

namespace tavrin {

// Applies the lines of a settings file to p. When recent is given, the first ten
// lines of the "[Files]" section become its entries (it is resized to ten).
void ReadSettings(std::string_view bytes, Preferences& p, std::vector<std::string>* recent);
// False when the file cannot be read (p and recent stay as they were). *refused tells a file
// that is there but refused whole: no regular file, or over the size limit.
bool ReadSettingsFile(const std::filesystem::path& file, Preferences& p,
                      std::vector<std::string>* recent, bool* refused = nullptr);

// The whole file, and the file's text up to "[Files]" followed by the recent paths.
std::string SettingsText(const Preferences& p, const std::vector<std::string>& recent);
std::string RecentOnlyText(std::string_view old_bytes, const std::vector<std::string>& recent);
// Both create the file's folder; false when the file cannot be written.
bool WriteSettingsFile(const std::filesystem::path& file, const Preferences& p,
                       const std::vector<std::string>& recent);
bool WriteRecentOnlyFile(const std::filesystem::path& file, const std::vector<std::string>& recent);
void DeleteSettingsFile(const std::filesystem::path& file);

// Where the settings file and the "Quests" folder live. A "tavrin.ini" beside the
// program makes a portable install; otherwise the desktop's per-user folders.
struct Places {
    std::filesystem::path settings_file;
    std::filesystem::path quests_folder;
    // Where the record of every game goes; empty: no records.
    std::filesystem::path records_folder;
    // Where each quest's game is kept between sittings; empty: nowhere.
    std::filesystem::path autosave_folder;
    bool portable = false;
};
using EnvLookup = std::function<std::string(const char*)>;
Places FindPlaces(const std::filesystem::path& program_folder, const EnvLookup& env);
Places FindPlaces(const std::filesystem::path& program_folder);

}  // namespace tavrin
