#include "runner/core/chunk50.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <lua.hpp>
#include <vector>

namespace orvane {

namespace {

// The helper is reached through the string metatable, so a function whose environment was
// replaced with setfenv still finds it.
constexpr std::string_view kForInOpen = " (\"\")._forin (";
constexpr const char* kForInName = "_forin";

struct Edit {
    size_t at;
    size_t erase;
    std::string text;
};

// Character classes, one bit each, looked up once per byte.
constexpr uint8_t kBlank = 1;
constexpr uint8_t kLetter = 2;       // letters and "_"
constexpr uint8_t kDigit = 4;
constexpr uint8_t kStringStop = 8;   // where a quoted string scan looks closer
constexpr uint8_t kBracket = 16;     // "[" and "]"

constexpr std::array<uint8_t, 256> makeClasses() {
    std::array<uint8_t, 256> t{};
    for (unsigned char c : std::string_view(" \t\n\r\f\v")) t[c] |= kBlank;
    for (int c = 'a'; c <= 'z'; ++c) t[c] |= kLetter;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] |= kLetter;
    t['_'] |= kLetter;
    for (int c = '0'; c <= '9'; ++c) t[c] |= kDigit;
    for (unsigned char c : std::string_view("\"'\\\n\r")) t[c] |= kStringStop;
    t['['] |= kBracket;
    t[']'] |= kBracket;
    return t;
}
constexpr std::array<uint8_t, 256> kClasses = makeClasses();

bool is(char c, uint8_t classes) { return kClasses[static_cast<unsigned char>(c)] & classes; }
bool isDigit(char c) { return is(c, kDigit); }

enum class Tok { Name, Punct, Literal, End, Error };

class Scanner {
  public:
    explicit Scanner(std::string_view s) : s_(s) {}

    // The next token; comments and blanks are skipped (and edited where needed).
    Tok next() {
        for (;;) {
            while (pos_ < s_.size() && is(s_[pos_], kBlank)) ++pos_;
            if (pos_ >= s_.size()) return Tok::End;
            if (s_[pos_] == '-' && at(pos_ + 1) == '-') {
                if (!comment()) return Tok::Error;
                continue;
            }
            break;
        }
        start_ = pos_;
        char c = s_[pos_];
        if (is(c, kLetter)) {
            while (pos_ < s_.size() && is(s_[pos_], kLetter | kDigit)) ++pos_;
            return Tok::Name;
        }
        if (isDigit(c) || (c == '.' && isDigit(at(pos_ + 1)))) {
            while (pos_ < s_.size()) {
                char d = s_[pos_];
                if ((d == 'e' || d == 'E') && (at(pos_ + 1) == '+' || at(pos_ + 1) == '-'))
                    pos_ += 2;
                else if (is(d, kLetter | kDigit) || d == '.')
                    ++pos_;
                else
                    break;
            }
            return Tok::Literal;
        }
        if (c == '"' || c == '\'') return shortString(c) ? Tok::Literal : Tok::Error;
        if (c == '[' && at(pos_ + 1) == '[') return longBracket() ? Tok::Literal : Tok::Error;
        if (c == '[') {
            if (int r = levelledBracket()) return r > 0 ? Tok::Literal : Tok::Error;
        }
        ++pos_;
        return Tok::Punct;
    }

    std::string_view text() const { return s_.substr(start_, pos_ - start_); }
    size_t end() const { return pos_; }
    std::vector<Edit>& edits() { return edits_; }

  private:
    char at(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

    // At "--": a long comment when a long bracket follows, else a comment to the end of
    // the line.
    bool comment() {
        pos_ += 2;
        if (at(pos_) == '[' && at(pos_ + 1) == '[') return longBracket();
        if (at(pos_) == '[') {
            if (int r = levelledBracket()) return r > 0;
        }
        const void* nl = std::memchr(s_.data() + pos_, '\n', s_.size() - pos_);
        pos_ = nl ? static_cast<const char*>(nl) - s_.data() : s_.size();
        return true;
    }

    // At "[": a long bracket with "=" signs runs to the closing bracket with as many and is
    // never rewritten. 1 when read, 0 (pos_ unmoved) when this is none, -1 when it is
    // unfinished.
    int levelledBracket() {
        size_t i = pos_ + 1;
        while (at(i) == '=') ++i;
        if (i == pos_ + 1 || at(i) != '[') return 0;
        std::string close = "]" + std::string(i - pos_ - 1, '=') + "]";
        size_t end = s_.find(close, i + 1);
        if (end == std::string_view::npos) return -1;
        pos_ = end + close.size();
        return 1;
    }

    bool shortString(char quote) {
        for (++pos_; pos_ < s_.size(); ++pos_) {
            char c = s_[pos_];
            if (!is(c, kStringStop)) continue;
            if (c == quote) {
                ++pos_;
                return true;
            }
            if (c == '\n' || c == '\r') return false;
            if (c == '\\') ++pos_;  // an escaped line break belongs to the string
        }
        return false;
    }

    // At "[[": the bracket closes at the "]]" that matches it, as every "[[" inside opens
    // one more level. A nested literal is rewritten with "=" signs in its brackets.
    bool longBracket() {
        size_t open = pos_;
        int depth = 0;
        bool nested = false;
        for (pos_ += 2; pos_ < s_.size(); ++pos_) {
            char c = s_[pos_];
            if (!is(c, kBracket)) continue;
            if (c == '[' && at(pos_ + 1) == '[') {
                ++depth;
                nested = true;
                ++pos_;
            } else if (c == ']' && at(pos_ + 1) == ']') {
                if (depth == 0) {
                    pos_ += 2;
                    if (nested) relevel(open);
                    return true;
                }
                --depth;
                ++pos_;
            }
        }
        return false;
    }

    // The literal from `open` to pos_ again, with the fewest "=" signs that no text inside
    // can close early.
    void relevel(size_t open) {
        std::string_view inner = s_.substr(open + 2, pos_ - 2 - (open + 2));
        std::string close = "]=]";
        std::string body;
        for (;;) {
            body.assign(inner);
            body += close;
            if (body.find(close) == inner.size()) break;
            close.insert(1, "=");
        }
        std::string openText = close;
        openText.front() = '[';
        openText.back() = '[';
        edits_.push_back({open, pos_ - open, openText + body});
    }

    std::string_view s_;
    size_t pos_ = 0;
    size_t start_ = 0;
    std::vector<Edit> edits_;
};

enum class Word { Other, In, For, Do, Opens, Closes };

// The keywords that place `for` headers and blocks; `do` opens a block too.
Word wordOf(std::string_view w) {
    switch (w.size()) {
        case 2:
            if (w == "in") return Word::In;
            if (w == "do") return Word::Do;
            if (w == "if") return Word::Opens;
            break;
        case 3:
            if (w == "for") return Word::For;
            if (w == "end") return Word::Closes;
            break;
        case 5:
            if (w == "until") return Word::Closes;
            break;
        case 6:
            if (w == "repeat") return Word::Opens;
            break;
        case 8:
            if (w == "function") return Word::Opens;
            break;
    }
    return Word::Other;
}

// A generic `for` header whose explist has begun.
struct ForHeader {
    size_t explistAt;  // right after "in"
    int brackets;      // bracket and block depth at "in"
    int blocks;
    size_t tokens;  // tokens seen before the explist
};

int forIn(lua_State* L) {
    if (lua_type(L, 1) == LUA_TTABLE) {
        lua_settop(L, 3);
        lua_pushvalue(L, 1);
        lua_replace(L, 2);
        lua_getglobal(L, "next");
        lua_replace(L, 1);
        return 3;
    }
    return lua_gettop(L);
}

int loadstring50(lua_State* L) {
    size_t len;
    const char* s = luaL_checklstring(L, 1, &len);
    const char* name = luaL_optstring(L, 2, s);
    if (loadChunk50(L, std::string_view(s, len), name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

}  // namespace

bool rewriteChunk50(std::string_view code, std::string& out) {
    Scanner scan(code);
    std::vector<ForHeader> open;
    int brackets = 0, blocks = 0;
    size_t tokens = 0, lastEnd = 0;
    // Where a `for` header stands: 0 outside one, 1 after "for", 2 after a name, 3 after
    // a comma between names.
    int head = 0;
    for (Tok t; (t = scan.next()) != Tok::End; ++tokens, lastEnd = scan.end()) {
        if (t == Tok::Error) return false;
        std::string_view w = scan.text();
        if (t == Tok::Name) {
            Word word = wordOf(w);
            if (head == 2 && word == Word::In) {
                open.push_back({scan.end(), brackets, blocks, tokens + 1});
                head = 0;
            } else if (word == Word::For) {
                head = 1;
            } else {
                head = head == 1 || head == 3 ? 2 : 0;
            }
            if (word == Word::Opens) {
                ++blocks;
            } else if (word == Word::Closes) {
                --blocks;
            } else if (word == Word::Do) {
                if (!open.empty() && open.back().brackets == brackets &&
                    open.back().blocks == blocks) {
                    const ForHeader& h = open.back();
                    if (tokens > h.tokens) {
                        scan.edits().push_back({h.explistAt, 0, std::string(kForInOpen)});
                        scan.edits().push_back({lastEnd, 0, ")"});
                    }
                    open.pop_back();
                }
                ++blocks;
            }
            continue;
        }
        head = head == 2 && w == "," ? 3 : 0;
        if (t != Tok::Punct) continue;
        if (w == "(" || w == "[" || w == "{") ++brackets;
        if (w == ")" || w == "]" || w == "}") --brackets;
    }
    auto& edits = scan.edits();
    if (edits.empty()) return false;
    // An insertion goes before a rewritten literal that starts at the same place.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
        return a.at < b.at || (a.at == b.at && a.erase < b.erase);
    });
    out.clear();
    out.reserve(code.size() + edits.size() * kForInOpen.size());
    size_t from = 0;
    for (const auto& e : edits) {
        out.append(code.substr(from, e.at - from));
        out += e.text;
        from = e.at + e.erase;
    }
    out.append(code.substr(from));
    return true;
}

int loadChunk50(lua_State* L, std::string_view code, const char* chunkName) {
    std::string rewritten;
    if ((code.empty() || code[0] != LUA_SIGNATURE[0]) && rewriteChunk50(code, rewritten))
        code = rewritten;
    return luaL_loadbuffer(L, code.data(), code.size(), chunkName);
}

void openChunk50(lua_State* L) {
    lua_getglobal(L, "string");
    lua_pushcfunction(L, forIn);
    lua_setfield(L, -2, kForInName);
    lua_pop(L, 1);
    lua_pushcfunction(L, loadstring50);
    lua_setglobal(L, "loadstring");
}

}  // namespace orvane
