// Lua 5.0 games on the 5.1 library, and games that load their own files.
#include "fixture.h"

namespace orvane::test {
namespace {

using Compat50Test = RunnerFixture;

TEST_F(Compat50Test, LibraryFunctionsBehaveAsIn50) {
    start("");
    struct Case {
        const char* code;  // sets r
        const char* expected;
    } cases[] = {
        {"r = table.getn({1, 2, 3, n = 5})", "5"},
        {"r = table.getn({1, 2, 3})", "3"},
        {"local t = {1, 2, 3} table.setn(t, 1) r = table.getn(t)", "1"},
        {"local t = {n = 0} table.insert(t, 'a') table.insert(t, 1, 'b') "
         "r = t.n .. t[1] .. t[2]",
         "2ba"},
        {"local t = {'a', 'b', n = 2} r = table.remove(t, 1) .. t.n .. t[1] .. tostring(t[2])",
         "a1bnil"},
        {"local t = {'a', 'b'} table.insert(t, 'c') r = table.remove(t) .. table.getn(t)", "c2"},
        {"local function f(...) return select('#', unpack(arg)) end r = f(1, nil, nil)", "3"},
        {"r = table.concat({unpack({1, 2, 3})}, ',')", "1,2,3"},
        {"r = string.gsub('hello world', 'o', function() end)", "hell wrld"},
        {"r = string.gsub('abc', '%w', function(c) if c == 'b' then return false end "
         "return c:upper() end)",
         "AC"},
        {"r = string.gsub('abc', 'b', function() return 7 end)", "a7c"},
        {"r = string.gsub('abc', 'b', '[%0]')", "a[b]c"},
        {"r = math.mod(7, 3) + math.fmod(7, 4)", "4"},
        {"r = '' for w in string.gfind('a b', '%a') do r = r .. w end", "ab"},
        {"r = type(loadlib)", "function"},
        {"r = tostring(_LOADED == package.loaded)", "true"},
        {"collectgarbage(0) collectgarbage() r = type(gcinfo())", "number"},
        {"r = collectgarbage('count') > 0", "true"},
        {"local function f(a, ...) return arg.n .. a end r = f('x', 1, 2)", "2x"},
    };
    for (const auto& c : cases) {
        runner->runChunk(std::string("r = nil ") + c.code, "case");
        EXPECT_EQ(lua("r"), c.expected) << c.code;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(Compat50Test, GamesFindTheirOwnFilesBesideTheGameFile) {
    write("helper.lua", "helped = (helped or 0) + 1 required_as = _REQUIREDNAME return 'mod'");
    write("Lib/Data.lua", "data = ... or 'loaded'");
    write("notes.txt", "first line\n");
    fs::path away = fs::temp_directory_path();
    fs::path was = fs::current_path();
    fs::current_path(away);  // the working folder is elsewhere
    start(R"(
a = require "helper.lua"
b = require "helper"
dofile("lib\\data.lua")
f = loadfile("LIB/DATA.LUA")
local h = io.open("notes.txt") line = h:read("*l") h:close()
for l in io.lines("NOTES.TXT") do line2 = l end
local o = io.open("saved.txt", "w") o:write("saved") o:close()
ok, msg = pcall(dofile, "missing.lua")
)");
    EXPECT_EQ(lua("a .. tostring(b)"), "modmod");
    EXPECT_EQ(lua("helped"), "2");  // "helper.lua" and "helper" are two names
    EXPECT_EQ(lua("required_as"), "helper");
    EXPECT_EQ(lua("data"), "loaded");
    EXPECT_EQ(lua("type(f)"), "function");
    EXPECT_EQ(lua("line .. '|' .. line2"), "first line|first line");
    EXPECT_TRUE(fs::exists(dir / "saved.txt"));
    EXPECT_EQ(lua("msg"), "cannot open missing.lua: No such file or directory");
    EXPECT_NE(lua("select(2, pcall(require, 'nothing'))").find("module 'nothing' not found"),
              std::string::npos);
    EXPECT_EQ(text(), "Orvane, версия 1.25\n\n> ");
    fs::current_path(was);
}

TEST_F(Compat50Test, AWindowsCodePageGameOpensAFileWithACyrillicName) {
    write("данные.lua", "found = true");
    start("dofile('\xE4\xE0\xED\xED\xFB\xE5.lua')");  // данные.lua in Windows-1251
    EXPECT_EQ(lua("found"), "true");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Compat50Test, LineNumbersSurviveAByteOrderMarkAndAHashLine) {
    start("\xEF\xBB\xBF#!/usr/bin/env lua\nprint('ok')\nerror('third')");
    EXPECT_NE(text().find("ok"), std::string::npos);
    EXPECT_NE(text().find(":3: third"), std::string::npos) << text();
}

}  // namespace
}  // namespace orvane::test
