#pragma once
// The player's settings file and a quest's own settings file: a plain model,
// read by finding keys anywhere in a line, written whole or recent list only.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::ui {

struct FontSpec {
    std::string name;  // as written in the file; the window maps it to an installed family
    double size = 9.75;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool operator==(const FontSpec&) const = default;
};

// Window geometry in twips; texts in UTF-8.
struct Settings {
    bool dos = false;  // the "Дос" colour scheme
    bool inv_visible = false;
    int maximized = 0;  // 0 normal, 1 minimised, 2 maximised
    double width = 10000;
    double height = 7350;
    double width_inv = 2415;
    double height_btn = 1230;
    std::string notepad = "notepad.exe";
    bool sound = true;
    bool music = true;
    bool image = true;
    bool click = false;
    bool mark = false;
    bool fixed = false;
    FontSpec font1{"Lucida Console", 9.75};
    FontSpec font2{"MS Sans Serif", 8.25, true};
    FontSpec font3{"MS Sans Serif", 8.25};
    bool operator==(const Settings&) const = default;
};

// Applies the lines of a settings file to s. When recent is given, the first ten
// lines of the "[Files]" section become its entries (it is resized to ten).
void ReadSettings(std::string_view bytes, Settings& s, std::vector<std::string>* recent);
// False when the file cannot be read (s and recent stay as they were).
bool ReadSettingsFile(const std::filesystem::path& file, Settings& s,
                      std::vector<std::string>* recent);

// The whole file, and the file's text up to "[Files]" followed by the recent paths.
std::string SettingsText(const Settings& s, const std::vector<std::string>& recent);
std::string RecentOnlyText(std::string_view old_bytes, const std::vector<std::string>& recent);
// Both create the file's folder; false when the file cannot be written.
bool WriteSettingsFile(const std::filesystem::path& file, const Settings& s,
                       const std::vector<std::string>& recent);
bool WriteRecentOnlyFile(const std::filesystem::path& file, const std::vector<std::string>& recent);
void DeleteSettingsFile(const std::filesystem::path& file);

// A quest's own settings file: "forest.qst" has "forest.ini" beside it.
std::filesystem::path QuestSettingsPath(const std::filesystem::path& quest);

// Where the settings file and the "Quests" folder live. A "tavrin.ini" beside the
// program makes a portable install; otherwise the desktop's per-user folders.
struct Places {
    std::filesystem::path settings_file;
    std::filesystem::path quests_folder;
    bool portable = false;
};
using EnvLookup = std::function<std::string(const char*)>;
Places FindPlaces(const std::filesystem::path& program_folder, const EnvLookup& env);
Places FindPlaces(const std::filesystem::path& program_folder);

}  // namespace tavrin::ui
