/*
 * Holds the table that ties each on/off preference to its settings key and its option name, and
 * derives the game's options from the preferences. Lookups by field or by name scan that one
 * table, and SwitchReachesTheGame uses EngineOptions itself to tell which switches matter to a
 * game.
 */
#include "player/prefs/preferences.h"

#include <array>
#include <cstdlib>

#include "player/values/text.h"

namespace tavrin {

namespace {

using P = Preferences;

// The order is relied on: the settings reader takes the first kSwitchesBeforeSizes rows, Dos and
// InvVisible, ahead of the size keys.
const std::array<Switch, 10> kSwitches = {{
    {&P::dos_scheme, "Dos", true, "svet3"},
    {&P::inventory_shown, "InvVisible", true, "inv"},
    {&P::one_click, "Click", true, "clk"},
    {&P::music, "Music", false, "Music"},
    {&P::sounds, "Sound", false, "Zvuk"},
    {&P::pictures, "Image", false, "pic"},
    {&P::count_visits_by_name, "Mark", true, "mark"},
    {&P::pinned_windows, "Fixed", true, "clocwindow"},
    {&P::record_games, "Records", false, "records"},
    {&P::resume, "Resume", false, "resume"},
}};

}  // namespace

std::span<const Switch> Switches() { return kSwitches; }

const Switch& SwitchOf(bool Preferences::*field) {
    for (const Switch& s : kSwitches) {
        if (s.field == field) return s;
    }
    std::abort();  // every switch field is listed
}

const Switch* SwitchNamed(std::string_view name) {
    for (const Switch& s : kSwitches) {
        if (EqualsNoCase(s.name, name)) return &s;
    }
    return nullptr;
}

bool SwitchReachesTheGame(const Switch& s) {
    Preferences flipped;
    // Flipping sounds changes what EngineOptions gives, so the answer is true; flipping one_click
    // changes nothing there, so it is false.
    flipped.*s.field = !(flipped.*s.field);
    return EngineOptions(flipped, std::nullopt) != EngineOptions(Preferences{}, std::nullopt);
}

PlayerOptions EngineOptions(const Preferences& p, const std::optional<ColourScheme>& desktop_scheme) {
    PlayerOptions o;
    o.sounds = p.sounds;
    o.music = p.music;
    o.pictures = p.pictures;
    o.count_visits_by_name = p.count_visits_by_name;
    o.pinned_windows = p.pinned_windows;
    o.scheme = p.dos_scheme ? kDosScheme : desktop_scheme;
    return o;
}

}  // namespace tavrin
