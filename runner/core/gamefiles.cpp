/*
 * Resolves the file names a game uses and loads Lua files from the game's folder. openGameFiles
 * replaces the file functions by closures that carry the GameFolder, and adds a searcher for
 * require; they all go through resolveGameFile. Loading runs from loadLuaFile, which reads the
 * bytes, to loadLuaBytes, which trims the start and hands the rest to loadChunk50.
 */
#include "runner/core/gamefiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <sstream>
#include <vector>

#include "runner/core/chunk50.h"

namespace orvane {

namespace fs = std::filesystem;

namespace {

// The error_code form makes a path that cannot be examined count as missing instead of throwing.
bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// Finds `rel` under `base`, component by component, ignoring letter case.
bool findIgnoringCase(const fs::path& base, const fs::path& rel, fs::path& found) {
    fs::path at = base;
    for (const auto& part : rel) {
        if (part == "." || part.empty()) continue;
        // Appended without a lookup, since directory_iterator does not list "..".
        if (part == "..") {
            at /= part;
            continue;
        }
        // The exact spelling goes first, so "a.lua" is not answered by a neighbour "A.lua" when
        // both exist.
        if (pathExists(at / part)) {
            at /= part;
            continue;
        }
        std::u16string want = toLowerText(utf8ToUtf16(part.string()));
        std::error_code ec;
        bool matched = false;
        // A folder that cannot be listed sets ec and ends the loop, which then counts as no match.
        // Among several names that differ only in case, the first one listed wins.
        for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
            if (toLowerText(utf8ToUtf16(it->path().filename().string())) == want) {
                at = it->path();
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    found = at;
    return true;
}

std::string slashes(std::string s) {
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// Reads upvalue 1, so a closure that calls this, directly or through loadNamed, must carry the
// GameFolder there.
const GameFolder* folderOf(lua_State* L) {
    return static_cast<const GameFolder*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Upvalues: 1 the GameFolder, 2 the library function. Argument 1, when a string, is
// resolved; then the library function runs with all arguments.
int resolvingCall(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        size_t len;
        const char* name = lua_tolstring(L, 1, &len);
        std::string path = resolveGameFile(*folderOf(L), std::string_view(name, len));
        lua_pushlstring(L, path.data(), path.size());
        lua_replace(L, 1);
    }
    // The function goes below its arguments; after the call the stack holds nothing but results,
    // so its height is their count.
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Loads the file a game names; pushes chunk or message.
int loadNamed(lua_State* L, int arg) {
    size_t len;
    const char* name = lua_tolstring(L, arg, &len);
    std::string asked(name, len);
    std::string path = resolveGameFile(*folderOf(L), asked);
    return loadLuaFile(L, path, asked);  // messages name the file as the game wrote it
}

int gameLoadfile(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {  // standard input
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_call(L, 0, LUA_MULTRET);
        return lua_gettop(L);
    }
    luaL_checkstring(L, 1);
    if (loadNamed(L, 1) == 0) return 1;
    // Puts nil below the message, giving the usual pair nil, message.
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int gameDofile(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 0);
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_call(L, 0, LUA_MULTRET);
        return lua_gettop(L);
    }
    luaL_checkstring(L, 1);
    lua_settop(L, 1);
    if (loadNamed(L, 1) != 0) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    // The file name still lies at index 1 below the results, hence one less than the stack height.
    return lua_gettop(L) - 1;
}

// Runs a required chunk with _REQUIREDNAME set, as 5.0 did. Upvalues: 1 chunk, 2 name.
int requiredChunk(lua_State* L) {
    lua_getglobal(L, "_REQUIREDNAME");
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_setglobal(L, "_REQUIREDNAME");
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 1, 1);
    // The old value lies just below the result. Putting it back lets a chunk that requires another
    // see its own name again afterwards.
    lua_pushvalue(L, -2);
    lua_setglobal(L, "_REQUIREDNAME");
    return 1;
}

// A package.loaders entry searching the 5.0 way: each template of LUA_PATH (default
// "?;?.lua") with "?" replaced by the name as written, from the game's folder.
int gameSearcher(lua_State* L) {
    // Follows the package.loaders protocol: a function means found, a string is added to the error
    // text of require. With the default templates, "lib" is tried as "lib" and then as "lib.lua";
    // dots in the name are not turned into separators.
    size_t len;
    const char* n = luaL_checklstring(L, 1, &len);
    std::string name(n, len);
    lua_getglobal(L, "LUA_PATH");
    std::string templates = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "?;?.lua";
    lua_pop(L, 1);
    std::string tried;
    std::stringstream in(templates);
    for (std::string t; std::getline(in, t, ';');) {
        if (t.empty()) continue;
        std::string candidate;
        for (char c : t) candidate += c == '?' ? name : std::string(1, c);
        std::string path = resolveGameFile(*folderOf(L), candidate);
        std::error_code ec;
        // A folder called "lib" is passed over, so it does not hide "lib.lua".
        if (!fs::is_regular_file(path, ec)) {
            tried += "\n\tno file '" + path + "'";
            continue;
        }
        if (loadLuaFile(L, path, candidate) != 0)
            return luaL_error(L, "error loading module " LUA_QS " from file " LUA_QS ":\n\t%s",
                              name.c_str(), candidate.c_str(), lua_tostring(L, -1));
        // The chunk is already on the stack, so pushing the name after it gives requiredChunk its
        // upvalues in the order 1 chunk, 2 name.
        lua_pushvalue(L, 1);
        lua_pushcclosure(L, requiredChunk, 2);
        return 1;
    }
    lua_pushlstring(L, tried.data(), tried.size());
    return 1;
}

// `table` must be an absolute or pseudo index, because the pushes below would shift a relative
// one. The folder is pushed before the old function, which fixes them as upvalues 1 and 2.
void setResolving(lua_State* L, int table, const char* name, lua_CFunction f,
                  const GameFolder* where) {
    lua_pushlightuserdata(L, const_cast<GameFolder*>(where));
    lua_getfield(L, table, name);
    lua_pushcclosure(L, f, 2);
    lua_setfield(L, table, name);
}

}  // namespace

std::string resolveGameFile(const GameFolder& where, std::string_view name) {
    // The bytes as written come first, then their UTF-8 form if it differs; a plain ASCII name has
    // one candidate. Each is tried exactly and then ignoring case before the next gets its turn.
    std::vector<std::string> candidates{slashes(std::string(name))};
    if (where.encoding == GameEncoding::Cp1251) {
        std::string utf8 = slashes(gameTextToUtf8(name, where.encoding));
        if (utf8 != candidates[0]) candidates.push_back(utf8);
    }
    const fs::path base = where.folder.empty() ? fs::current_path() : fs::path(where.folder);
    for (const auto& c : candidates) {
        fs::path p(c);
        fs::path full = p.is_absolute() ? p : base / p;
        if (pathExists(full)) return full.string();
        fs::path found;
        if (p.is_absolute() ? findIgnoringCase("/", p.relative_path(), found)
                            : findIgnoringCase(base, p, found))
            return found.string();
    }
    // Nothing matched: the last candidate is used, so a new file gets its name in UTF-8 where a
    // conversion was made.
    fs::path p(candidates.back());
    return (p.is_absolute() ? p : base / p).string();
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    bytes = std::move(s).str();
    return true;
}

int loadLuaFile(lua_State* L, const std::string& path, const std::string& displayName) {
    std::string bytes;
    // Cleared so that an old error is not reported. A directory is ruled out before opening, and
    // with errno still 0 the message says "not a regular file".
    errno = 0;
    std::error_code ec;
    if (fs::is_directory(path, ec) || !readWholeFile(path, bytes)) {
        const char* why = errno ? std::strerror(errno) : "not a regular file";
        lua_pushfstring(L, "cannot open %s: %s", displayName.c_str(), why);
        return LUA_ERRFILE;
    }
    return loadLuaBytes(L, bytes, displayName);
}

int loadLuaBytes(lua_State* L, std::string_view code, const std::string& displayName) {
    // The mark goes first, so a "#" line right after it is recognised too.
    if (code.substr(0, 3) == "\xEF\xBB\xBF") code.remove_prefix(3);
    if (!code.empty() && code[0] == '#') {  // "#!" line; keep its line break for the numbering
        auto nl = code.find('\n');
        code = nl == std::string_view::npos ? std::string_view() : code.substr(nl);
    }
    std::string chunkName = "@" + displayName;
    return loadChunk50(L, code, chunkName.c_str());
}

void openGameFiles(lua_State* L, const GameFolder* where) {
    int top = lua_gettop(L);
    setResolving(L, LUA_GLOBALSINDEX, "dofile", gameDofile, where);
    setResolving(L, LUA_GLOBALSINDEX, "loadfile", gameLoadfile, where);
    lua_getglobal(L, "io");
    int io = lua_gettop(L);
    for (const char* name : {"open", "lines", "input", "output"})
        setResolving(L, io, name, resolvingCall, where);

    // Game files come before the library searchers (after package.preload).
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    int loaders = lua_gettop(L);
    int n = int(lua_objlen(L, loaders));
    // Moves from the end down so that no entry is overwritten: with four loaders, 4 goes to 5, 3
    // to 4 and 2 to 3, which frees slot 2.
    for (int i = n; i >= 2; --i) {
        lua_rawgeti(L, loaders, i);
        lua_rawseti(L, loaders, i + 1);
    }
    lua_pushlightuserdata(L, const_cast<GameFolder*>(where));
    lua_pushcclosure(L, gameSearcher, 1);
    lua_rawseti(L, loaders, 2);
    lua_settop(L, top);
}

}  // namespace orvane
