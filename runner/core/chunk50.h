// Chunk text in the Lua 5.0 language, made loadable by the 5.1 library. Every chunk the
// runner loads (game file, dofile, loadfile, require, loadstring, commands) passes here.
#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace orvane {

// Rewrites the chunk, keeping every line where it was; false (and `out` untouched) when
// nothing needs changing. A tokenizer for the 5.0 language finds, outside strings and
// comments:
// - a generic `for` header `for names in explist do`: the explist goes through a helper
//   that turns a table into `next, table`, and leaves any other values as they are;
// - a long string or long comment with nested `[[ ]]`: it gets the fewest "=" signs in its
//   brackets that keep its text whole.
// Long brackets that already have "=" signs (`[==[ ... ]==]`) are read as strings and
// comments too, and never rewritten.
// A chunk that does not tokenize (an unfinished string, say) is left to the parser.
bool rewriteChunk50(std::string_view code, std::string& out);

// luaL_loadbuffer on the rewritten chunk. Precompiled chunks load as they are.
int loadChunk50(lua_State* L, std::string_view code, const char* chunkName);

// Registers the `for` helper and makes loadstring rewrite its chunks.
void openChunk50(lua_State* L);

}  // namespace orvane
