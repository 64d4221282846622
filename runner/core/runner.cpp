/*
 * Runs a Lua game on a rich-text console. The constructor prepares the Lua state and keeps the
 * prelude as lines; start runs the prelude and then the game, and afterwards commands, link clicks
 * and reloads run Lua code and finish with writePrompt. inputStart_ and outputStart_ mark where
 * typed input and fresh output begin, and writePrompt sets both to the end of the prompt. Lua
 * errors go to alert, which tries the game's _ALERT and falls back to the error sink.
 */
#include "runner/core/runner.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <lua.hpp>

#include "runner/core/chunk50.h"
#include "runner/core/compat50.h"
#include "runner/core/prelude.h"

namespace orvane {

const std::u16string_view kBanner = u"Orvane, версия 1.25\n";
const std::u16string_view kReloadNotice =
    u"\n\nЗапущенный файл был изменен, поэтому он загружается заново.\n";

namespace {

constexpr int kMaxCommand = 1000;
constexpr uint32_t kRed = 255;

Runner* self(lua_State* L) {
    return static_cast<Runner*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The argument `back` places before the last (0: the last); missing arguments read as 0.
int intArg(lua_State* L, int back) {
    // Counting from the end means a single argument is the last one: setfontcolor (7) gives blue
    // 7, with red and green 0.
    int idx = lua_gettop(L) - back;
    if (idx < 1) return 0;
    // Truncates toward zero, so -3.9 gives -3. NaN and values outside the int range are handled
    // before the cast, which would be undefined for them.
    double d = std::trunc(lua_tonumber(L, idx));
    if (std::isnan(d)) return 0;
    return int(std::clamp(d, double(INT32_MIN), double(INT32_MAX)));
}

bool boolArg(lua_State* L) {
    int n = lua_gettop(L);
    return n > 0 && lua_toboolean(L, n);
}

uint32_t colorArgs(lua_State* L) {
    // The sum is made in 64 bits because three extreme ints would overflow 32. Components are not
    // limited one by one: red 300 carries into green and gives red 44, green 1.
    int64_t c = int64_t(intArg(L, 2)) + 256 * int64_t(intArg(L, 1)) + 65536 * int64_t(intArg(L, 0));
    return uint32_t(c) & 0xFFFFFF;
}

int hostPrint(lua_State* L) {
    // Counted before the buffer starts, as luaL_Buffer may keep pieces of its own on the stack.
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');
        switch (lua_type(L, i)) {
            case LUA_TBOOLEAN:
                luaL_addstring(&b, lua_toboolean(L, i) ? "true" : "false");
                break;
            case LUA_TNUMBER:
            case LUA_TSTRING: {
                size_t len;
                const char* s = lua_tolstring(L, i, &len);
                luaL_addlstring(&b, s, len);
                break;
            }
            default:
                // Other values print as their type name alone, so nil gives "nil" and a table
                // gives "table".
                luaL_addstring(&b, luaL_typename(L, i));
        }
    }
    luaL_pushresult(&b);
    size_t len;
    const char* s = lua_tolstring(L, -1, &len);
    self(L)->print(std::string_view(s, len));
    return 0;
}

int hostSetFontSize(lua_State* L) {
    self(L)->fontState().size = intArg(L, 0);
    return 0;
}
int hostSetFontColor(lua_State* L) {
    self(L)->fontState().color = colorArgs(L);
    return 0;
}
int hostSetBackColor(lua_State* L) {
    self(L)->setBackground(colorArgs(L));
    return 0;
}
// The member pointer is a template argument, so each flag gets its own plain lua_CFunction and
// needs no further upvalue.
template <bool FontState::*flag>
int hostSetFlag(lua_State* L) {
    self(L)->fontState().*flag = boolArg(L);
    return 0;
}

// Called in protected mode with the error value: hands it to _ALERT. Returns false when
// _ALERT is not a function.
int callAlert(lua_State* L) {
    lua_getglobal(L, "_ALERT");
    if (!lua_isfunction(L, -1)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // Moves the function below the error value, which becomes its single argument.
    lua_insert(L, 1);
    lua_call(L, 1, 0);
    lua_pushboolean(L, 1);
    return 1;
}

std::string errorText(lua_State* L, int idx) {
    // The type is checked first because lua_tolstring returns null for anything but strings and
    // numbers.
    if (lua_type(L, idx) == LUA_TSTRING || lua_type(L, idx) == LUA_TNUMBER) {
        size_t len;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
    return std::string("(error object is a ") + luaL_typename(L, idx) + " value)";
}

// Console text from a game: the console text ends at a NUL, and CR LF
// or a lone CR is one paragraph break.
std::u16string consoleText(std::u16string text) {
    // Leaves "\n" as the only paragraph separator, the one the console counts: "a\r\nb\rc" becomes
    // "a\nb\nc".
    if (auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            c = u'\n';
        } else if (c == 0x2029) {
            c = u'\n';
        }
        out += c;
    }
    return out;
}

// Goes through lua_call because the luaopen functions of Lua 5.1 expect to be called by Lua;
// luaopen_io, for one, sets an environment for its own call.
void openLibrary(lua_State* L, lua_CFunction open, const char* name) {
    lua_pushcfunction(L, open);
    lua_pushstring(L, name);
    lua_call(L, 1, 0);
}

}  // namespace

// Packs the local modification time into bit fields, or gives -1 when the file cannot be examined.
// Seconds are halved, so 30 and 31 both store 15 and two saves that close together look the same.
int64_t fileAge(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    std::tm tm{};
    time_t t = st.st_mtime;
    if (!localtime_r(&t, &tm)) return -1;
    int64_t year = std::clamp(tm.tm_year + 1900 - 1980, 0, 127);
    return year << 25 | int64_t(tm.tm_mon + 1) << 21 | int64_t(tm.tm_mday) << 16 |
           int64_t(tm.tm_hour) << 11 | int64_t(tm.tm_min) << 5 | int64_t(tm.tm_sec / 2);
}

Runner::Runner(Console& console) : console_(console) {
    errorSink_ = [](const std::string& s) { std::cerr << s << std::endl; };
    L_ = luaL_newstate();
    if (!L_) throw std::bad_alloc();
    // base (with coroutine), io (with os), string, math, debug, table; package belongs to
    // base here, as require did in 5.0.
    openLibrary(L_, luaopen_base, "");
    openLibrary(L_, luaopen_package, LUA_LOADLIBNAME);
    openLibrary(L_, luaopen_io, LUA_IOLIBNAME);
    openLibrary(L_, luaopen_os, LUA_OSLIBNAME);
    openLibrary(L_, luaopen_string, LUA_STRLIBNAME);
    openLibrary(L_, luaopen_math, LUA_MATHLIBNAME);
    openLibrary(L_, luaopen_debug, LUA_DBLIBNAME);
    openLibrary(L_, luaopen_table, LUA_TABLIBNAME);
    // These calls work on functions the libraries above registered, so they come after them. Lua
    // keeps the address of files_ here and `this` below as raw pointers, so the Runner must stay
    // where it is while the state lives.
    openCompat50(L_);
    openChunk50(L_);
    openGameFiles(L_, &files_);

    const luaL_Reg host[] = {{"print", hostPrint},
                             {"setfontsize", hostSetFontSize},
                             {"setfontcolor", hostSetFontColor},
                             {"setbackcolor", hostSetBackColor},
                             {"setfontbold", hostSetFlag<&FontState::bold>},
                             {"setfontitalic", hostSetFlag<&FontState::italic>},
                             {"setfontunderline", hostSetFlag<&FontState::underline>},
                             {"setfontlink", hostSetFlag<&FontState::link>},
                             {"setcenteralign", hostSetFlag<&FontState::center>},
                             {"setrightalign", hostSetFlag<&FontState::right>}};
    // Registered after the base library, so this print takes the place of the standard one.
    for (const auto& r : host) {
        lua_pushlightuserdata(L_, this);
        lua_pushcclosure(L_, r.func, 1);
        lua_setglobal(L_, r.name);
    }

    std::u16string prelude = utf8ToUtf16(kPrelude);
    size_t from = 0;
    for (size_t nl; (nl = prelude.find(u'\n', from)) != std::u16string::npos; from = nl + 1)
        keeper_.append(prelude.substr(from, nl - from));
    // Keeps a last line without a line break; a text that ends in "\n" adds no empty line.
    if (from < prelude.size()) keeper_.append(prelude.substr(from));
}

Runner::~Runner() {
    if (L_) lua_close(L_);
}

void Runner::setErrorSink(std::function<void(const std::string&)> sink) {
    errorSink_ = std::move(sink);
}

// Expects the error value on top of the stack and removes it. A copy goes to callAlert under
// lua_pcall, so afterwards the original lies at -2 and the outcome at -1.
void Runner::alert() {
    lua_pushcfunction(L_, callAlert);
    lua_pushvalue(L_, -2);
    int status = lua_pcall(L_, 1, 1, 0);
    if (status != 0) {
        // _ALERT itself failed: the original error is reported first, then the new one.
        errorSink_(gameTextToUtf8(errorText(L_, -2), files_.encoding));
        errorSink_("_ALERT: " + gameTextToUtf8(errorText(L_, -1), files_.encoding));
    } else if (!lua_toboolean(L_, -1)) {
        errorSink_(gameTextToUtf8(errorText(L_, -2), files_.encoding));
    }
    lua_pop(L_, 2);
}

bool Runner::runChunk(std::string_view code, std::string_view name) {
    std::string chunkName(name);
    int status = loadChunk50(L_, code, chunkName.c_str());
    if (status == 0) status = lua_pcall(L_, 0, 0, 0);
    // A failed load and a failed run both leave exactly one value, which alert pops, so the stack
    // ends at its old height.
    if (status != 0) alert();
    return status == 0;
}

void Runner::print(std::string_view bytes) {
    std::u16string text = consoleText(decodeGameText(bytes, files_.encoding));
    UpdateBlock update(console_);
    // Output goes to the end wherever the player has left the caret.
    console_.setCaret(console_.length());
    CharAttrs a;
    a.color = font_.color;
    a.bold = font_.bold;
    a.italic = font_.italic;
    a.underline = font_.underline;
    a.size = font_.size;
    a.link = font_.link;
    console_.setInsertionAttrs(a);
    console_.insertText(text);
    Align align = Align::Left;
    if (font_.center) align = Align::Center;
    // Right wins when both flags are set.
    if (font_.right) align = Align::Right;
    // Applies to the paragraph holding the caret after the insertion, that is, the last one of the
    // text.
    console_.setParagraphAlign(align);
    console_.setCaret(console_.length());
}

void Runner::start(const std::string& gamePath, ChangeWatch* watch) {
    path_ = gamePath;
    watch_ = watch;
    std::error_code ec;
    auto abs = std::filesystem::absolute(gamePath, ec);
    files_.folder = (ec ? std::filesystem::path(gamePath) : abs).parent_path().string();

    UpdateBlock update(console_);
    console_.setCaret(0);
    CharAttrs a = console_.insertionAttrs();
    a.bold = true;
    console_.setInsertionAttrs(a);
    console_.insertText(kBanner);

    std::string prelude = utf16ToUtf8(keeper_.joined(u"\n"));
    runChunk(prelude, prelude);
    // From here on the keeper serves as the command history, so the prelude's lines must be gone
    // before the first command.
    keeper_.clear();
    runGame();
    age_ = fileAge(path_);
    writePrompt();
}

void Runner::runGame() {
    std::string bytes;
    if (!readWholeFile(path_, bytes)) {
        // Read before any other call can change errno.
        std::string why = std::strerror(errno);
        std::string name = encodeGameText(utf8ToUtf16(path_), files_.encoding);
        lua_pushstring(L_, ("cannot open " + name + ": " + why).c_str());
        alert();
        return;
    }
    // Set before the name is encoded and the chunk runs, because printing, error texts and file
    // lookups all depend on it.
    files_.encoding = detectEncoding(bytes);
    std::string name = encodeGameText(utf8ToUtf16(path_), files_.encoding);
    int status = loadLuaBytes(L_, bytes, name);
    if (status == 0) status = lua_pcall(L_, 0, 0, 0);
    if (status != 0) alert();
}

bool Runner::reloadCheck() {
    if (!watch_ || !watch_->signalled()) return false;
    bool reloaded = false;
    int64_t age = fileAge(path_);
    // A signal with an unchanged age only rearms the watch. A deleted file gives -1, which differs
    // too, so runGame then reports that it cannot be opened.
    if (age != age_) {
        UpdateBlock update(console_);
        CharAttrs a = console_.insertionAttrs();
        a.color = kRed;
        a.bold = true;
        console_.setInsertionAttrs(a);
        outputStart_ = console_.caret();
        console_.insertText(kReloadNotice);
        console_.setCaret(console_.length());
        // Runs in the same Lua state, so globals set earlier are still there.
        runGame();
        // Uses the age read before the run, so a later save that changes the age still counts as a
        // change.
        age_ = age;
        writePrompt();
        reloaded = true;
    }
    watch_->rearm();
    return reloaded;
}

void Runner::writePrompt() {
    {
        UpdateBlock update(console_);
        // Called before the prompt is inserted, so the range it reports ends with the game's
        // output.
        console_.outputComplete(outputStart_);
        console_.setCaret(console_.length());
        console_.insertText(u"\n> ");
        CharAttrs a = console_.insertionAttrs();
        a.bold = a.italic = a.underline = false;
        a.color = font_.color;
        a.size = font_.size;
        // Set after the prompt is inserted, so these attributes apply to what is typed next and
        // not to the prompt.
        console_.setInsertionAttrs(a);
        console_.setParagraphAlign(Align::Left);
        console_.setCaret(console_.length());
    }
    inputStart_ = outputStart_ = console_.caret();
}

void Runner::runCommand() {
    {
        UpdateBlock update(console_);
        // The text may have become shorter than inputStart_, so the start is limited to its
        // length.
        int start = std::min(inputStart_, console_.length());
        std::u16string command = console_.text(start, start + kMaxCommand);
        if (command.size() == size_t(kMaxCommand) && command.back() >= 0xD800 &&
            command.back() <= 0xDBFF)
            command.pop_back();  // half a character
        std::erase(command, u'\'');
        // The history keeps the typed letter case but not the apostrophes; only the chunk below is
        // put in lower case.
        keeper_.insertFirst(command);
        // -1 means nothing recalled yet, so the first Up shows entry 0, the command just entered.
        historyPos_ = -1;
        console_.setCaret(console_.length());
        console_.insertText(u"\n");
        outputStart_ = console_.length();
        // Only apostrophes are removed: the rest of the command is Lua string syntax.
        std::string chunk = "parse '" + encodeGameText(toLowerText(command), files_.encoding) + "'";
        runChunk(chunk, chunk);
        console_.setCaret(console_.length());
        console_.insertText(u"\n");
    }
    writePrompt();
}

bool Runner::clickLink(int position) {
    UpdateBlock update(console_);
    int len = console_.length();
    int at = position;
    // A click at the right edge of a link gives the position after its last character, so the one
    // before is tried too.
    if (!console_.isLink(at)) --at;
    if (!console_.isLink(at)) return false;
    // Widens to all neighbouring link characters; two links that touch count as one.
    int from = at, to = at + 1;
    while (to < len && console_.isLink(to)) ++to;
    while (from > 0 && console_.isLink(from - 1)) --from;
    std::u16string text = console_.text(from, to);
    console_.select(from, to);
    // Removes the "> " and anything typed after it: with inputStart_ at 10, erasing starts at 8.
    // The line break before the prompt stays, so output begins on a fresh line. The link text was
    // read earlier, while positions still held.
    console_.erase(std::max(0, inputStart_ - 2), console_.length());
    outputStart_ = console_.length();

    // The link text goes to URLCLICK as an argument, so any text (even with "]]") arrives
    // whole; error messages name the chunk as the call written out.
    std::string arg = encodeGameText(text, files_.encoding);
    std::string name = "URLCLICK ([[" + arg + "]])";
    // 14 is the length of the source text and must change with it.
    int status = luaL_loadbuffer(L_, "URLCLICK (...)", 14, name.c_str());
    if (status == 0) {
        lua_pushlstring(L_, arg.data(), arg.size());
        status = lua_pcall(L_, 1, 0, 0);
    }
    if (status != 0) alert();
    writePrompt();
    return true;
}

void Runner::replaceInput(const std::u16string& text) {
    UpdateBlock update(console_);
    console_.setCaret(inputStart_);
    console_.erase(inputStart_, console_.length());
    console_.insertText(text);
    console_.setCaret(console_.length());
}

bool Runner::keyDown(Key key, bool shift) {
    switch (key) {
        case Key::Enter:
            runCommand();
            return true;
        case Key::Backspace:
        case Key::Left:
            // True only at the start of the input, where the next character to the left belongs to
            // the prompt.
            return console_.caret() == inputStart_;
        case Key::Up:
            if (keeper_.empty()) return true;
            // With two entries, Up moves from -1 to 0 and then 1; a further Up stays at 1 and
            // leaves the input as it is.
            if (historyPos_ + 1 > keeper_.count() - 1) {
                historyPos_ = keeper_.count() - 1;
            } else {
                ++historyPos_;
                replaceInput(keeper_.at(historyPos_));
            }
            return true;
        case Key::Down:
            if (keeper_.empty()) return true;
            if (historyPos_ - 1 < 0) {
                historyPos_ = 0;
            } else {
                --historyPos_;
                replaceInput(keeper_.at(historyPos_));
            }
            return true;
        case Key::Home:
            if (shift && !console_.readOnly()) {
                // The anchor goes to the start of the input and the caret stays in place.
                console_.select(inputStart_, console_.caret());
            } else {
                console_.setCaret(inputStart_);
                // The caret is now in the input, so editing is allowed at once.
                console_.setReadOnly(false);
            }
            return true;
        case Key::End:
            if (shift && !console_.readOnly()) {
                console_.select(console_.caret(), console_.length());
            } else {
                console_.setCaret(console_.length());
                console_.setReadOnly(false);
            }
            return true;
    }
    return false;
}

// The lower end of the selection decides: with inputStart_ at 10, a selection from 7 to 12 is
// read-only, while a caret at 10 is not.
void Runner::updateReadOnly() {
    // Read-only while any part of the selection lies in past output.
    console_.setReadOnly(std::min(console_.caret(), console_.anchor()) < inputStart_);
}

void Runner::typeText(std::u16string_view text) {
    UpdateBlock update(console_);
    console_.setCaret(console_.length());
    console_.insertText(text);
}

}  // namespace orvane
