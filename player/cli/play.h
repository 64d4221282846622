#pragma once
// Playing a quest in the terminal: interactive, or from a walkthrough with a JSON transcript.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/engine/session.h"

namespace tavrin::cli {

struct PlayOptions {
    std::filesystem::path quest;
    bool walk = false;  // actions come from a list: no sleeping, no questions
    bool json = false;
    bool vars = false;
    std::optional<std::uint32_t> seed;
    std::optional<char> decimal_separator;
    // What the options of --option say; a quest's own settings file adds to them.
    Preferences preferences;
    // Quest time a walk lets a pause run without a stop before it acts during the pause.
    std::int64_t patience_ms = 60'000;
    // Every action taken is appended to this walkthrough.
    std::optional<std::filesystem::path> record;
    // The readable transcript of the game is written to this file.
    std::optional<std::filesystem::path> transcript;
    // The game goes on from the quest's autosave in this folder and is kept there at every
    // stop; empty: the game is neither continued nor kept.
    std::filesystem::path autosave_folder;
};

// Plays until the actions run out (exit code 0), also while the quest still runs; 2 when
// the quest cannot be opened.
// Actions are read from `actions`; the screen goes to `out`, complaints to `err`.
int Play(const PlayOptions& options, std::istream& actions, std::ostream& out, std::ostream& err);

}  // namespace tavrin::cli
