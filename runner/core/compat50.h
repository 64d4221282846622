// What the host can do to keep Lua 5.0 games running on the Lua 5.1 library.
#pragma once

struct lua_State;

namespace orvane {

// Call after the standard libraries are open: table.getn, setn, insert, remove and unpack
// count a list by its numeric field "n", else by the size setn, insert or remove last
// recorded (weakly), else up to its first nil; string.gsub treats a replacement function that
// returns nil or false as the empty string, collectgarbage takes the 5.0 numeric limit,
// and loadlib, math.mod, string.gfind and _LOADED exist under their 5.0 names.
void openCompat50(lua_State* L);

}  // namespace orvane
