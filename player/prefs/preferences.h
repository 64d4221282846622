#pragma once
// The player's preferences: one model that the settings file fills and writes, that the
// window's menu check marks and the terminal's options show and change, and from which the
// game's options follow. Every option has one name here; the settings key and the name
// that stands for it (the menu item's, and the terminal's option) are listed once, in
// Switches().

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrin {

// The colours of a colour scheme, as red + 256·green + 65536·blue.
struct ColourScheme {
    std::int32_t text = 0;
    std::int32_t back = 0;
    bool operator==(const ColourScheme&) const = default;
};

// The options a game consults.
struct PlayerOptions {
    bool sounds = true;
    bool music = true;
    bool pictures = true;
    bool count_visits_by_name = false;  // a location's own name counts its visits
    bool pinned_windows = false;        // quests may not resize the window
    // The scheme every reset applies to the colour variables and the panels; none: the
    // variables keep the values a reset gives them.
    std::optional<ColourScheme> scheme;
    bool operator==(const PlayerOptions&) const = default;
};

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
struct Preferences {
    bool dos_scheme = false;  // light grey on black instead of the desktop's colours
    bool inventory_shown = false;
    int window_state = 0;  // 0 normal, 1 minimised, 2 maximised
    double width = 10000;
    double height = 7350;
    double inventory_width = 2415;
    double buttons_height = 1230;
    std::string notepad = "notepad.exe";
    bool sounds = true;
    bool music = true;
    bool pictures = true;
    bool one_click = false;
    bool count_visits_by_name = false;
    bool pinned_windows = false;
    bool record_games = true;  // the window keeps a record of every game
    // Opening a quest continues the game left in its autosave.
    bool resume = true;
    FontSpec output_font{"Lucida Console", 9.75};
    FontSpec inventory_font{"MS Sans Serif", 8.25, true};
    FontSpec buttons_font{"MS Sans Serif", 8.25};
    bool operator==(const Preferences&) const = default;
};

// An on/off option: where the model keeps it, the settings key that stands for it with the
// one value that acts when the file is read ("Sound=false" turns the sounds off, "Sound=true"
// changes nothing), and its name: the menu item whose check mark shows it, and the name
// the terminal player's option takes.
struct Switch {
    bool Preferences::*field;
    std::string_view key;  // without "="
    bool acts;
    const char* name;
};

// Every switch, in the order the settings reader tests its keys: the first
// kSwitchesBeforeSizes come before the sizes and the notepad program, the rest after them.
std::span<const Switch> Switches();
inline constexpr std::size_t kSwitchesBeforeSizes = 2;
// The switch of a model field; every field of Switches() has one.
const Switch& SwitchOf(bool Preferences::*field);
// The switch of a name, letter case ignored; null when none has it.
const Switch* SwitchNamed(std::string_view name);
// Whether the switch changes what the game consults (and not only the window's look).
bool SwitchReachesTheGame(const Switch& s);

// The "Дос" scheme; the first scheme is the desktop's, which only the window knows.
inline constexpr ColourScheme kDosScheme{12632256, 0};

// What the game consults, from the preferences and the desktop's scheme (none: a player
// without colours of its own, whose colour variables keep what a reset gives them).
PlayerOptions EngineOptions(const Preferences& p, const std::optional<ColourScheme>& desktop_scheme);

}  // namespace tavrin
