// Chunks in the 5.0 language: `for ... in` over a table and nested long strings.
#include "fixture.h"
#include "runner/core/chunk50.h"

namespace orvane::test {
namespace {

// Checks the source rewrite that lets 5.1 run 5.0 chunks, first as a plain text function and then
// through games in a running Runner. The rewrite wraps the list after `in` in a call to _forin,
// reached through the empty string's metatable and so not through a variable the game could
// redefine, and gives long strings with nested brackets enough "=" signs to be read as one. The
// game tests read globals back with lua() to see that such loops and strings work from each way of
// loading code.
TEST(Chunk50Rewrite, EditsOnlyWhatTheTokenizerFindsOutsideStringsAndComments) {
    struct Case {
        const char* in;
        const char* out;  // nullptr: left as it is
    } cases[] = {
        {"for k, v in t do end", "for k, v in (\"\")._forin ( t) do end"},
        {"for k in\n  t\ndo end", "for k in (\"\")._forin (\n  t)\ndo end"},
        {"for i = 1, 3 do end", nullptr},
        {"while x do end", nullptr},
        // a header inside another header's explist, and a `do` inside a function there
        {"for a in f(function() for b in g do end while c do end end) do end",
         "for a in (\"\")._forin ( f(function() for b in (\"\")._forin ( g) do end "
         "while c do end end)) do end"},
        {"for k in {x = 'do'}, t[do_] do end",
         "for k in (\"\")._forin ( {x = 'do'}, t[do_]) do end"},
        {"s = [[a [[b]] c]]", "s = [=[a [[b]] c]=]"},
        {"s = [[x ]=] [[y]] ]]", "s = [==[x ]=] [[y]] ]==]"},
        {"s = [[tail ]= [[y]] ]=]]", "s = [==[tail ]= [[y]] ]=]==]"},
        {"--[[ a [[ b ]] c ]] x = 1", "--[=[ a [[ b ]] c ]=] x = 1"},
        {"for k in[[a[[b]]]]do end", "for k in (\"\")._forin ([=[a[[b]]]=])do end"},
        {"--[=[ for k in t do ]] ]=] s = [==[ [[ for k in t do ]==]", nullptr},
        {"t[ [=[k]=] ] = 1 for k in t do end", "t[ [=[k]=] ] = 1 for k in (\"\")._forin ( t) do end"},
        {"s = [=[ unfinished ]] for k in t do end", nullptr},
        // look-alikes in strings and comments
        {"s = 'for k in t do' .. \"[[ [[ ]] ]]\" .. \"\\\"for k in t do\"", nullptr},
        {"-- for k in t do [[ [[ ]] ]]\nx = 1", nullptr},
        {"--[[ for k in t do ]] s = [[ for k in t do ]]", nullptr},
        {"s = [[ a ]] for_ = 1 in_ = 2", nullptr},
        {"s = 'unfinished\nfor k in t do end", nullptr},
        {"s = [[ unfinished [[ ]]", nullptr},
    };
    // How the number of "=" signs comes about: "[[x ]=] [[y]] ]]" holds "]=]", which would close a
    // one-sign string early, so it gets two. "[[tail ]= [[y]] ]=]]" has no such text inside, but
    // its final "]=" would form "]=]" with the closing bracket, so it gets two as well.
    for (const auto& c : cases) {
        // The marker proves that out is not written when the function returns false.
        std::string out = "untouched";
        bool changed = rewriteChunk50(c.in, out);
        EXPECT_EQ(changed, c.out != nullptr) << c.in;
        EXPECT_EQ(out, c.out ? c.out : "untouched") << c.in;
    }
}

using Chunk50Test = RunnerFixture;

TEST_F(Chunk50Test, ForInTakesATableAndKeepsEveryIterator) {
    start(R"(
local t = {10, 20, x = 30}
sum = 0
for k, v in t do sum = sum + v end
local function upto (n)
  local i = 0
  return function () i = i + 1 if i <= n then return i end end
end
counted = ""
for i in upto (3) do counted = counted .. i end
viaPairs = 0
for k, v in pairs (t) do viaPairs = viaPairs + v end
viaNext = 0
for k, v in next, t do viaNext = viaNext + v end
words = ""
for w in string.gfind ("a b", "%a") do words = words .. w end
local list = {"p", "q"}
ordered = ""
for i, v in ipairs (list) do ordered = ordered .. i .. v end
keys = 0
for k in {a = 1, b = 2} do keys = keys + 1 end
ok, msg = pcall (function () for k in 5 do end end)
)");
    EXPECT_EQ(lua("sum"), "60");
    EXPECT_EQ(lua("counted"), "123");
    // With `next, t` the list begins with a function, so the loop must run as usual, the table
    // being only its state: 10 + 20 + 30 again.
    EXPECT_EQ(lua("viaPairs .. ' ' .. viaNext"), "60 60");
    EXPECT_EQ(lua("words .. ' ' .. ordered"), "ab 1p2q");
    EXPECT_EQ(lua("keys"), "2");
    EXPECT_EQ(lua("ok"), "false");
    // A value that is neither table nor function must still end in Lua's own message for a bad
    // iterator.
    EXPECT_NE(lua("msg").find("attempt to call a number value"), std::string::npos) << lua("msg");
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(text(), "Orvane, версия 1.25\n\n> ");
}

TEST_F(Chunk50Test, EveryLoadedChunkIsRewritten) {
    write("inc.lua", "fromDofile = 0 for k, v in {1, 2} do fromDofile = fromDofile + v end");
    write("mod.lua", "fromRequire = [[a [[b]] c]]");
    write("lf.lua", "return [[x [[y]] ]]");
    start(R"(
dofile ("inc.lua")
require "mod"
fromLoadfile = loadfile ("lf.lua") ()
fromLoadstring = loadstring ("local n = 0 for k in {a = 1} do n = n + 1 end return n") ()
function parse (c)
  for k, v in {c} do print (v) end
  t = {"cmd"}
end
)");
    EXPECT_EQ(lua("fromDofile"), "3");
    EXPECT_EQ(lua("fromRequire"), "a [[b]] c");
    EXPECT_EQ(lua("fromLoadfile"), "x [[y]] ");
    EXPECT_EQ(lua("fromLoadstring"), "1");
    // This runs the loop inside parse and also sets the global t that the next chunk goes through.
    command("look");
    runner->runChunk("for k, v in t do print (v) end", "chunk");
    // runChunk writes no prompt of its own, so the text ends at "cmd".
    EXPECT_EQ(text(), "Orvane, версия 1.25\n\n> look\nlook\n\n> cmd");
    // errors[0] is evaluated only when the check fails, that is, when there is an entry to show.
    EXPECT_TRUE(errors.empty()) << errors[0];
}

TEST_F(Chunk50Test, NestedLongStringsKeepTheirTextAndLines) {
    // The text holds "]=]" and ends in "]==", so it takes three "=" signs.
    const std::string body = "\nfirst [[inner [[deeper]] ]] ]=] 'q' \"d\" \\n --x\nlast ]==";
    // The inner brackets of body are balanced, two opened and two closed, so the "]]" added here
    // is the one that ends the string.
    start("s = [[" + body + "]]\n--[[ a [[ nested ]] comment\n]]\nerror ('here')\n");
    EXPECT_EQ(lua("s"), body.substr(1));  // a line break right after "[[" is not text
    EXPECT_NE(text().find(":6: here"), std::string::npos) << text();
    // In the game's own source the brackets sit inside a quoted string and stay as they are; they
    // are rewritten when loadstring gets the text.
    EXPECT_EQ(lua("loadstring ('return [[a [[b]] c]]') ()"), "a [[b]] c");
}

}  // namespace
}  // namespace orvane::test
