#pragma once
// A game's snapshot as the parts of an autosave: the screen, the variables, the inventory,
// the random generator and the run. The reader takes outside bytes: every length and count
// is checked against a bound, and every value against what the game can hold, so a
// malformed autosave is refused rather than put back.

#include <optional>
#include <vector>

#include "player/engine/snapshot.h"
#include "player/saves/autosave.h"

namespace tavrin {

std::vector<AutosavePart> GameParts(const GameSnapshot& game);
// nullopt when a part is missing or malformed. The snapshot has no quest lines: it is put
// back over the quest opened afresh.
std::optional<GameSnapshot> GameOfParts(const Autosave& save);

}  // namespace tavrin
