#include "runner/core/compat50.h"

#include <climits>
#include <lua.hpp>

namespace orvane {

namespace {

// Upvalues shared by the size functions: 1 the string "n", 2 the weak table of sizes that
// table.setn, table.insert and table.remove recorded for tables without a field "n".
constexpr int kN = 1;
constexpr int kSizes = 2;

// A size is a number, or a string that converts to one, truncated; anything else, or a
// negative size, is no size (-1). Pops the value.
lua_Integer sizeValue(lua_State* L) {
    int type = lua_type(L, -1);
    lua_Integer n = -1;
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, -1)))
        n = lua_Integer(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return n < 0 ? -1 : n;
}

// The numeric field "n", or -1.
lua_Integer fieldN(lua_State* L, int t) {
    lua_pushvalue(L, lua_upvalueindex(kN));
    lua_rawget(L, t);
    return sizeValue(L);
}

// A list's size: its field "n"; else the size recorded for it; else one less than the
// first positive integer index that holds nil. `inField` tells which of the two places
// a new size goes to.
lua_Integer getn50(lua_State* L, int t, bool* inField = nullptr) {
    lua_Integer n = fieldN(L, t);
    if (inField) *inField = n >= 0;
    if (n >= 0) return n;
    lua_pushvalue(L, t);
    lua_rawget(L, lua_upvalueindex(kSizes));
    n = sizeValue(L);
    if (n >= 0) return n;
    n = 0;
    for (;;) {
        lua_rawgeti(L, t, int(n + 1));
        bool end = lua_isnil(L, -1);
        lua_pop(L, 1);
        if (end) return n;
        ++n;
    }
}

// Records a list's size: in its field "n" when that holds a size, else in the weak table,
// which never keeps the list alive.
void setn50(lua_State* L, int t, lua_Integer n, bool inField) {
    if (inField) {
        lua_pushvalue(L, lua_upvalueindex(kN));
        lua_pushinteger(L, n);
        lua_rawset(L, t);
    } else {
        lua_pushvalue(L, t);
        lua_pushinteger(L, n);
        lua_rawset(L, lua_upvalueindex(kSizes));
    }
}

int tableGetn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushinteger(L, getn50(L, 1));
    return 1;
}

int tableSetn(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Integer n = luaL_checkinteger(L, 2);
    setn50(L, 1, n, fieldN(L, 1) >= 0);
    lua_settop(L, 1);
    return 1;
}

// table.insert (t, [pos,] value): the position counts from the list's size, and the new
// size is recorded; extra arguments after the value are ignored.
int tableInsert(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    int value = lua_gettop(L);
    bool inField;
    lua_Integer e = getn50(L, 1, &inField) + 1;
    lua_Integer pos = e;
    if (value != 2) {
        pos = luaL_checkinteger(L, 2);
        value = 3;
        if (pos > e) e = pos;
    }
    setn50(L, 1, e, inField);
    for (lua_Integer i = e; i > pos; --i) {
        lua_rawgeti(L, 1, int(i - 1));
        lua_rawseti(L, 1, int(i));
    }
    lua_settop(L, value);
    lua_rawseti(L, 1, int(pos));
    return 0;
}

int tableRemove(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    bool inField;
    lua_Integer e = getn50(L, 1, &inField);
    lua_Integer pos = luaL_optinteger(L, 2, e);
    if (e <= 0) return 0;
    setn50(L, 1, e - 1, inField);
    lua_rawgeti(L, 1, int(pos));
    for (; pos < e; ++pos) {
        lua_rawgeti(L, 1, int(pos + 1));
        lua_rawseti(L, 1, int(pos));
    }
    lua_pushnil(L);
    lua_rawseti(L, 1, int(e));
    return 1;
}

int baseUnpack(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_Integer i = luaL_optinteger(L, 2, 1);
    lua_Integer e = luaL_opt(L, luaL_checkinteger, 3, getn50(L, 1));
    if (i > e) return 0;
    lua_Integer n = e - i + 1;
    if (n <= 0 || n >= INT_MAX || !lua_checkstack(L, int(n)))
        return luaL_error(L, "too many results to unpack");
    for (; i <= e; ++i) lua_rawgeti(L, 1, int(i));
    return int(n);
}

// A replacement function of string.gsub that gives neither a string nor a number replaces
// the match by nothing, as in 5.0 (5.1 keeps the match).
int gsubReplacement(lua_State* L) {
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, 1);
    int t = lua_type(L, -1);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) {
        lua_pop(L, 1);
        lua_pushliteral(L, "");
    }
    return 1;
}

int stringGsub(lua_State* L) {
    if (lua_type(L, 3) == LUA_TFUNCTION) {
        lua_pushvalue(L, 3);
        lua_pushcclosure(L, gsubReplacement, 1);
        lua_replace(L, 3);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// 5.0: collectgarbage([limit]) sets a threshold in kilobytes; any such call collects.
int collectGarbage(lua_State* L) {
    int t = lua_type(L, 1);
    if (t == LUA_TNONE || t == LUA_TNIL || t == LUA_TNUMBER) {
        lua_gc(L, LUA_GCCOLLECT, 0);
        return 0;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// Replaces table[name] by f closed over the old value.
void wrap(lua_State* L, int table, const char* name, lua_CFunction f) {
    lua_getfield(L, table, name);
    lua_pushcclosure(L, f, 1);
    lua_setfield(L, table, name);
}

// table[name] = from[field] when table[name] is nil.
void alias(lua_State* L, int table, const char* name, int from, const char* field) {
    lua_getfield(L, table, name);
    bool missing = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!missing) return;
    lua_getfield(L, from, field);
    lua_setfield(L, table, name);
}

}  // namespace

void openCompat50(lua_State* L) {
    int top = lua_gettop(L);
    lua_getglobal(L, "table");
    int table = lua_gettop(L);
    lua_getglobal(L, "string");
    int string = lua_gettop(L);
    lua_getglobal(L, "math");
    int math = lua_gettop(L);
    lua_getglobal(L, "package");
    int package = lua_gettop(L);

    // The sizes table, weak in its keys, shared by the size functions.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    int sizes = lua_gettop(L);
    struct Sized {
        int table;
        const char* name;
        lua_CFunction f;
    };
    const Sized sized[] = {{table, "getn", tableGetn},
                           {table, "setn", tableSetn},
                           {table, "insert", tableInsert},
                           {table, "remove", tableRemove},
                           {LUA_GLOBALSINDEX, "unpack", baseUnpack}};
    for (const auto& s : sized) {
        lua_pushliteral(L, "n");
        lua_pushvalue(L, sizes);
        lua_pushcclosure(L, s.f, 2);
        lua_setfield(L, s.table, s.name);
    }

    wrap(L, string, "gsub", stringGsub);
    wrap(L, LUA_GLOBALSINDEX, "collectgarbage", collectGarbage);
    alias(L, string, "gfind", string, "gmatch");
    alias(L, math, "mod", math, "fmod");
    alias(L, LUA_GLOBALSINDEX, "loadlib", package, "loadlib");
    alias(L, LUA_GLOBALSINDEX, "_LOADED", package, "loaded");
    lua_settop(L, top);
}

}  // namespace orvane
