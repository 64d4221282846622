// Lua 5.0 games on the 5.1 library, and games that load their own files.
#include "fixture.h"

namespace orvane::test {
namespace {

// Runs small Lua 5.0 games and compares what they leave behind, to show that 5.0 library behaviour
// and file lookup hold on the 5.1 library. A test calls start() with a game, then expectResults()
// runs snippets in that same Lua state; each leaves its answer in the global r, which lua() reads
// back as text. Functions and globals from the game therefore stay in reach of all its snippets.
// The file tests put helper files beside the game with write() and look at globals, messages and
// the console.
class Compat50Test : public RunnerFixture {
  protected:
    struct Case {
        const char* code;  // sets r
        const char* expected;
    };
    // Runs each case in the game's state; r must read as expected, with no error.
    void expectResults(std::initializer_list<Case> cases) {
        for (const auto& c : cases) {
            // Clearing r first means that a snippet which fails early reads as nil and not as the
            // answer of the one before.
            runner->runChunk(std::string("r = nil ") + c.code, "case");
            EXPECT_EQ(lua("r"), c.expected) << c.code;
        }
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
    }
};

TEST_F(Compat50Test, LibraryFunctionsBehaveAsIn50) {
    start("");
    // The gsub cases pin a difference between the versions: where the function returns nothing or
    // false, 5.0 puts in an empty string, while 5.1 keeps the match. So "hello world" loses each
    // "o". In the vararg cases arg.n counts trailing nils, which is why unpack(arg) still yields 3
    // values for (1, nil, nil).
    expectResults({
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
    });
}

// A list's size is its field "n", else the size last recorded by setn, insert or remove,
// else one less than the first index that holds nil; insert and remove place by that size.
TEST_F(Compat50Test, ListSizesFollowFieldSetnAndFirstNil) {
    // show (t): the size, then entries 1 to 5.
    start(R"(function show (t)
  local s = table.getn (t) .. ":"
  for i = 1, 5 do s = s .. " " .. tostring (t[i]) end
  return s
end)");
    // Take {'a', 'b', 'c'} after one remove: the size 2 is now recorded, so t[3] = 'z' does not
    // count, and the next remove returns "b" and leaves size 1. Without a record the list is
    // scanned: with t[2] = nil the size is 1, and insert fills place 2. A field n counts as '1' or
    // as 2.7, cut to 2, but a negative or non-numeric n is passed over. setn updates n only where
    // the table already has it, and ignores -1. The # operator heeds none of this.
    expectResults({
        {"r = show {1, 2, nil, 4}", "2: 1 2 nil 4 nil"},
        {"local t = {1, 2, nil, 4} table.insert (t, 'x') r = show (t)", "3: 1 2 x 4 nil"},
        {"local t = {'a', 'b', 'c'} t[2] = nil r = show (t)", "1: a nil c nil nil"},
        {"local t = {'a', 'b', 'c'} t[2] = nil table.insert (t, 'x') r = show (t)",
         "2: a x c nil nil"},
        {"local t = {} table.insert (t, 'a') table.insert (t, 'b') t[2] = nil r = show (t)",
         "2: a nil nil nil nil"},
        {"local t = {} table.insert (t, 'a') table.insert (t, 'b') t[2] = nil "
         "table.insert (t, 'c') r = show (t)",
         "3: a nil c nil nil"},
        {"local t = {} table.insert (t, 'a') t[2] = 'b' r = show (t)", "1: a b nil nil nil"},
        {"local t = {} table.insert (t, 'a') t[2] = 'b' table.insert (t, 'c') r = show (t)",
         "2: a c nil nil nil"},
        {"local t = {'a', 'b', 'c'} table.remove (t) t[3] = 'z' r = show (t)",
         "2: a b z nil nil"},
        {"local t = {'a', 'b', 'c'} table.remove (t) t[3] = 'z' table.insert (t, 'd') "
         "r = show (t)",
         "3: a b d nil nil"},
        {"local t = {'a', 'b', 'c'} table.remove (t) t[3] = 'z' r = table.remove (t) .. show (t)",
         "b1: a nil z nil nil"},
        {"r = show {1, 2, 3, n = 5}", "5: 1 2 3 nil nil"},
        {"r = show {1, 2, 3, n = '1'}", "1: 1 2 3 nil nil"},
        {"r = show {1, 2, 3, n = 2.7}", "2: 1 2 3 nil nil"},
        {"r = show {1, 2, n = -1}", "2: 1 2 nil nil nil"},
        {"r = show {1, 2, n = 'many'}", "2: 1 2 nil nil nil"},
        {"local t = {1, n = 1} table.setn (t, 3) r = t.n .. ' ' .. show (t)", "3 3: 1 nil nil nil nil"},
        {"local t = {1, 2, 3} table.setn (t, 1) r = tostring (t.n) .. ' ' .. show (t)",
         "nil 1: 1 2 3 nil nil"},
        {"local t = {1, 2, 3} table.setn (t, 1) table.insert (t, 'x') r = show (t)",
         "2: 1 x 3 nil nil"},
        {"local t = {1, 2, 3} table.setn (t, -1) r = show (t)", "3: 1 2 3 nil nil"},
        {"local t = {n = 0} table.insert (t, 'a') table.insert (t, 1, 'b') r = t.n .. show (t)",
         "22: b a nil nil nil"},
        {"local t = {'a'} table.insert (t, 4, 'd') r = show (t)", "4: a nil nil d nil"},
        {"local t = {'a', 'b', n = 2} r = table.remove (t, 1) .. t.n .. show (t)",
         "a11: b nil nil nil nil"},
        {"r = tostring ((table.remove {})) .. tostring ((table.remove {nil, 2}))", "nilnil"},
        {"r = select ('#', unpack {1, 2, nil, 4})", "2"},
        {"local t = {1, 2, 3} table.setn (t, 2) r = select ('#', unpack (t))", "2"},
        {"r = select ('#', unpack ({1, nil, 3}, 1, 3))", "3"},
        {"r = #{1, 2, 3, n = 1}", "3"},
    });
    EXPECT_EQ(lua("pcall (table.insert, {})"), "false");  // a position and no value
}

TEST_F(Compat50Test, ARecordedSizeDoesNotKeepItsListAlive) {
    // The keys of seen are weak, so an entry goes once nothing else holds its list. The list is
    // local to make(), which leaves the record made by setn as the only thing that could keep it.
    start(R"(
seen = setmetatable ({}, {__mode = "k"})
local function make ()
  local t = {}
  table.setn (t, 3)
  seen[t] = true
end
make ()
)");
    // Collecting in a chunk of its own makes sure the game's chunk has finished and no longer has
    // the list on its stack.
    runner->runChunk("collectgarbage ()", "gc");
    EXPECT_EQ(lua("next (seen)"), "nil");
}

TEST_F(Compat50Test, GamesFindTheirOwnFilesBesideTheGameFile) {
    write("helper.lua", "helped = (helped or 0) + 1 required_as = _REQUIREDNAME return 'mod'");
    // The game asks for this file as lib\data.lua and LIB/DATA.LUA, so the lookup must accept
    // backslashes and ignore case, on file systems that do not as well. dofile passes no
    // arguments, hence "loaded".
    write("Lib/Data.lua", "data = ... or 'loaded'");
    write("notes.txt", "first line\n");
    fs::path away = fs::temp_directory_path();
    // The working folder belongs to the whole process, so it is remembered here and put back at
    // the end. The checks between are EXPECTs, which do not leave the test on failure.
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
    // The later require sets this last: the name is the one the game passed, without the extension
    // of the file found.
    EXPECT_EQ(lua("required_as"), "helper");
    EXPECT_EQ(lua("data"), "loaded");
    EXPECT_EQ(lua("type(f)"), "function");
    EXPECT_EQ(lua("line .. '|' .. line2"), "first line|first line");
    // A file opened for writing also lands beside the game, though it did not exist before.
    EXPECT_TRUE(fs::exists(dir / "saved.txt"));
    // The message gives the name as the game wrote it, without the folder it was looked for in.
    EXPECT_EQ(lua("msg"), "cannot open missing.lua: No such file or directory");
    EXPECT_NE(lua("select(2, pcall(require, 'nothing'))").find("module 'nothing' not found"),
              std::string::npos);
    EXPECT_EQ(text(), "Orvane, версия 1.25\n\n> ");
    fs::current_path(was);
}

TEST_F(Compat50Test, AWindowsCodePageGameOpensAFileWithACyrillicName) {
    write("данные.lua", "found = true");
    // These bytes are not valid UTF-8, and the file on disk has a UTF-8 name, so the name must be
    // converted from the game's code page before the file is looked up.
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
