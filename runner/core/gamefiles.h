// The game's own files: names as a Windows game writes them, found beside the game file.
#pragma once

#include <string>
#include <string_view>

#include "runner/core/text.h"

struct lua_State;

namespace orvane {

struct GameFolder {
    std::string folder;  // absolute, the game file's folder
    GameEncoding encoding = GameEncoding::Cp1251;
};

// The file a game means by name (bytes in the game's encoding): "\" and "/" both separate,
// a relative name starts in the game's folder, and where the exact name is missing each
// component is matched ignoring letter case. A name that matches nothing comes back as
// the path it would be created at.
std::string resolveGameFile(const GameFolder& where, std::string_view name);

// Loads a Lua file as a chunk (skipping a UTF-8 byte order mark and a first line starting
// with "#"), named "@" + displayName; pushes the chunk or an error message like
// luaL_loadfile. Returns the lua_load status (LUA_ERRFILE when it cannot be read).
int loadLuaFile(lua_State* L, const std::string& path, const std::string& displayName);

// The same for a file already read.
int loadLuaBytes(lua_State* L, std::string_view bytes, const std::string& displayName);

// Reads a whole file; false when it cannot be opened (errno tells why).
bool readWholeFile(const std::string& path, std::string& bytes);

// Makes dofile, loadfile, require, io.open, io.lines, io.input and io.output find the
// game's files as resolveGameFile does. `where` must outlive the state.
void openGameFiles(lua_State* L, const GameFolder* where);

}  // namespace orvane
