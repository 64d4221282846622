#pragma once
// The parts of a game as the autosave writes them: the screen, the variables and the
// inventory. Each reader takes outside bytes: it checks every length and count against a
// bound and refuses what is malformed, leaving its target partly filled.

#include "player/engine/screen.h"
#include "player/saves/bytes.h"
#include "player/values/inventory.h"
#include "player/values/variables.h"

namespace tavrin {

// The visible output with its colours, buttons, inventory rows and panel, the HTML page,
// caption, pictures, panel colours, the window size asked and the game menus.
void WriteScreen(ByteWriter& w, const Screen& screen);
// Into a fresh screen, through its own calls.
bool ReadScreen(ByteReader& r, Screen& screen);

// Every variable in the order of its creation, with its kind.
void WriteVariables(ByteWriter& w, const VariableStore& vars);
bool ReadVariables(ByteReader& r, VariableStore& vars);

// The items held, in their order.
void WriteInventory(ByteWriter& w, const std::vector<InvItem>& items);
bool ReadInventory(ByteReader& r, Inventory& inventory);

}  // namespace tavrin
