/*
 * Serves an editor over JSON-RPC: it keeps the open documents, checks the quests they belong to
 * and answers requests about labels, keywords and names. Edits mark an Analysis as out of date,
 * and Refresh checks it again once no more input is waiting or before a request is answered.
 * Publish then sends the findings that changed. Requests turn an editor position into a place in
 * the checker's report, look up labels there and turn the result back into editor ranges. Text
 * from the quest is matched in Windows-1251 and sent in UTF-8.
 */
#include "player/cli/lsp.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <unordered_set>

#include "player/cli/lsp_protocol.h"
#include "player/tools/check.h"
#include "player/script/grammar.h"
#include "player/script/statements.h"
#include "player/values/files.h"
#include "player/values/text.h"

namespace tavrin::cli {

namespace {

using lsp::Position;
using lsp::SourceText;
using nlohmann::json;
namespace fs = std::filesystem;

// Error codes of JSON-RPC and of the protocol.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestFailed = -32803;

// Severities and kinds of the protocol.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSeverityInformation = 3;
constexpr int kMessageWarning = 2;
constexpr int kSymbolFunction = 12;
constexpr int kCompletionVariable = 6;
constexpr int kCompletionKeyword = 14;
constexpr int kCompletionFile = 17;
constexpr int kCompletionReference = 18;

constexpr std::size_t kMaxFileBytes = 64u << 20;  // the loader's bound for one file
constexpr std::size_t kMaxFolderEntries = 2000;   // looked at for quests and media files

// Thrown by request handlers to choose the error code of the answer; Handle catches it and sends
// the code with the message.
struct RequestError : std::runtime_error {
    RequestError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

// A path as one file is known by, whatever way it was named.
fs::path Key(const fs::path& p) {
    std::error_code ec;
    // Resolves links and dots even when the last parts of the path do not exist. Documents, roots
    // and report files are compared in this form, so a path that skips it would not be found in
    // the maps. On failure the path is only tidied as text.
    fs::path key = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : key;
}

// These files hold encoded text on disk, which is why Bytes does not replace them with what the
// editor shows.
bool Coded(const fs::path& p) {
    const std::string ext = p.extension().string();
    return EqualsNoCase(ext, ".qs1") || EqualsNoCase(ext, ".qs3");
}

// Brings a number from the client into the range of int: -5 becomes 0 and 3000000000 becomes
// 2147483647. Later code can then use lines and characters without testing for negatives. A
// fraction such as 1.5 is an error.
int Int(const json& j) {
    if (j.is_number_integer()) {
        return static_cast<int>(
            std::clamp<std::int64_t>(j.get<std::int64_t>(), 0, std::numeric_limits<int>::max()));
    }
    if (j.is_number_unsigned()) {
        return static_cast<int>(
            std::min<std::uint64_t>(j.get<std::uint64_t>(), std::numeric_limits<int>::max()));
    }
    throw RequestError{kInvalidParams, "a position holds a number that is not whole"};
}

json ToJson(Position p) {
    return {{"line", p.line}, {"character", p.character}};
}

json Range(Position from, Position to) {
    return {{"start", ToJson(from)}, {"end", ToJson(to)}};
}

// The label name of a key, for showing.
std::string NameOf(const std::string& key) {
    // Drops the leading ":" that keys carry. The key must not be empty, since substr(1) would
    // throw.
    return Cp1251ToUtf8(std::string_view(key).substr(1));
}

// Whether a target built with #...$ may name the label: its written parts, in order, with
// anything between them.
bool MayName(std::string_view pattern, std::string_view name) {
    // The first part is what stands before any substitution, and each outermost "#" opens another.
    // "shop_#n$_x" gives "shop_" and "_x", so "Shop_12_x" fits: it begins with the one and what
    // remains, "12_x", ends with the other.
    std::vector<std::string> parts{""};
    int depth = 0;
    for (const char c : pattern) {
        if (c == '#') {
            // Depth lets substitutions nest: an inner #...$ stays part of the outer one and adds
            // no part of its own.
            if (depth++ == 0) parts.emplace_back();
        } else if (c == '$' && depth > 0) {
            --depth;
        } else if (depth == 0) {
            parts.back() += LowerChar(c);
        }
    }
    const std::string folded = FoldCase(name);
    std::string_view rest = folded;
    if (!rest.starts_with(parts.front())) return false;
    rest.remove_prefix(parts.front().size());
    // The first and last parts are tied to the ends of the name; those between are taken at their
    // earliest place, which leaves the most text for the parts that follow.
    for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
        const std::size_t at = rest.find(parts[i]);
        if (at == std::string_view::npos) return false;
        rest.remove_prefix(at + parts[i].size());
    }
    // A single part means that there was no substitution, so nothing of the name may be left over.
    return parts.size() == 1 ? rest.empty() : rest.ends_with(parts.back());
}

// What completion offers at a place of a line.
enum class Wanted { kNothing, kLabels, kStatements, kVariables, kPictures, kSounds, kMusic };

// The typed word is a view into the text given to WhatFits, so that text must live as long as this
// value is used.
struct Completion {
    Wanted wanted = Wanted::kNothing;
    bool quote = false;  // a file name still needs its quotes
    std::string_view typed;  // what is typed of the word being completed (Windows-1251)
};

// The most items a completion returns: the client filters and sorts them further as the
// author types, and asks again when told the list is incomplete.
constexpr std::size_t kMaxCompletionItems = 200;

// How well a candidate fits what is typed: 0 begins with it as typed, 1 begins with it in
// another letter case, 2 does not begin with it.
int CompletionRank(std::string_view candidate, std::string_view typed) {
    if (candidate.starts_with(typed)) return 0;
    return StartsWithNoCase(candidate, typed) ? 1 : 2;
}

// The end of the word typed before the cursor: letters, digits and "_" as variable names
// hold them, Cyrillic included.
std::string_view TypedWord(std::string_view before) {
    // Walks backwards by bytes, which is right for Windows-1251, where a letter is one byte. UTF-8
    // must be converted before it gets here.
    std::size_t from = before.size();
    while (from > 0) {
        const unsigned char c = static_cast<unsigned char>(before[from - 1]);
        if (!(c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              (c >= '0' && c <= '9') || c == '_'))
            break;
        --from;
    }
    return before.substr(from);
}

std::size_t LastNoCase(std::string_view hay, std::string_view needle) {
    // Searches forward again and again and keeps the last hit; each search starts one past the
    // previous hit, so overlapping places count too.
    std::size_t found = std::string_view::npos;
    for (std::size_t at = FindNoCase(hay, needle); at != std::string_view::npos;
         at = FindNoCase(hay, needle, at + 1)) {
        found = at;
    }
    return found;
}

// Blanks and tabs, as the loader strips them from a line's start.
std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Where the statement around the end of `line` (Windows-1251) begins.
std::size_t StatementStart(std::string_view line) {
    // Takes the latest of all the marks found. In "if a=1 then goto sh" the word " then " is found
    // at 6 and is 6 long, so the statement begins at 12 with "goto sh".
    std::size_t start = 0;
    for (const char c : {'&', '{'}) {
        const std::size_t at = line.rfind(c);
        if (at != std::string_view::npos) start = std::max(start, at + 1);
    }
    for (const std::string_view word : {" then ", " else "}) {
        const std::size_t at = LastNoCase(line, word);
        if (at != std::string_view::npos) start = std::max(start, at + word.size());
    }
    return start;
}

// What to offer at the end of `before`, the text of a line up to the cursor (Windows-1251).
Completion WhatFits(std::string_view before) {
    // Decides by the text before the cursor alone, from the most specific case to the least. The
    // order matters: jumps and file names are tested before the bare statement word, and variables
    // are what remains when nothing else fits. Its input must be Windows-1251.
    if (before.find(';') != std::string_view::npos) return {};  // in a comment
    std::string_view line = TrimLeft(before);
    // A line that starts with ":" defines a label, and a new name has nothing to complete.
    if (!line.empty() && line.front() == ':') return {};
    if (!line.empty() && line.front() == '_') line.remove_prefix(1);
    const std::string_view statement = TrimLeft(line.substr(StatementStart(line)));
    const auto starts = [&](std::string_view keyword) {
        return StartsWithNoCase(statement, keyword);
    };
    // A label is named by all the text after its statement's word, blanks inside included.
    const auto after_word = [&] {
        return TrimLeft(statement.substr(statement.find(' ') + 1));
    };
    if (starts("goto ") || starts("proc ")) return {Wanted::kLabels, false, after_word()};
    // The label of a button ends at the first comma; past it the caption is being typed, which the
    // later cases handle.
    if ((starts("btn ") || starts("xbtn ")) && statement.find(',') == std::string_view::npos)
        return {Wanted::kLabels, false, after_word()};
    if (starts("play ")) return {Wanted::kSounds, false, after_word()};
    const std::size_t eq = statement.find('=');
    if (eq != std::string_view::npos) {
        const std::string_view name = TrimBlanks(statement.substr(0, eq));
        const std::string_view value = TrimLeft(statement.substr(eq + 1));
        // With nothing typed after the "=", the file name gets its quotes from the completion.
        // Once a quote is there it is skipped, so that only the name itself is matched.
        const bool quote = value.empty();
        const std::string_view file = value.empty() ? value : value.substr(value.front() == '"');
        // A second quote closes the file name, and what follows it is no longer offered files. The
        // search starts at 1 to pass over the opening quote.
        if (value.find('"', 1) == std::string_view::npos) {
            if (IsPictureVariable(name)) return {Wanted::kPictures, quote, file};
            if (EqualsNoCase(name, "music")) return {Wanted::kMusic, quote, file};
        }
    }
    // Still one unbroken word without "=" or "#", so it may yet become a statement's keyword or a
    // variable to assign to.
    if (statement.find_first_of(" \t") == std::string_view::npos &&
        statement.find_first_of("=#") == std::string_view::npos) {
        return {Wanted::kStatements, false, statement};
    }
    const std::size_t hash = line.rfind('#');
    // A "#" with no "$" after it is still open. In "pln you have #go" the variable "go" is being
    // typed; in "pln you have #gold$ co" the text is plain again and nothing is offered.
    const bool in_substitution =
        hash != std::string_view::npos &&
        (line.rfind('$') == std::string_view::npos || line.rfind('$') < hash);
    for (const std::string_view text : {"p ", "pln ", "print ", "println ", "btn ", "xbtn "}) {
        if (starts(text)) {
            return in_substitution ? Completion{Wanted::kVariables, false, TypedWord(line)}
                                   : Completion{};
        }
    }
    return {Wanted::kVariables, false, TypedWord(line)};
}

// Whether a word after `before` (the line up to it) is where a statement starts.
bool StatementWordStart(std::string_view before) {
    // The blank before the word is trimmed off first, so the tests look for " then" without a
    // blank after it. The bare "then" and "else" cover a line that begins with them.
    before = TrimLeft(TrimRight(before));
    return before.empty() || before.back() == '&' || before.back() == '{' ||
           EndsWithNoCase(before, " then") || EndsWithNoCase(before, " else") ||
           EqualsNoCase(before, "then") || EqualsNoCase(before, "else");
}

bool WordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The statement keyword under a cursor at `at` of an editor line, if the word there is one
// that starts a statement.
const KeywordHelp* KeywordAt(std::string_view line, std::size_t at) {
    // Clamped because the editor's position may lie past the end of the line. The word is then
    // widened both ways, so a cursor right behind it still finds it.
    std::size_t from = std::min(at, line.size());
    std::size_t to = from;
    while (from > 0 && WordChar(line[from - 1])) --from;
    while (to < line.size() && WordChar(line[to])) ++to;
    if (from == to) return nullptr;
    std::string_view word = line.substr(from, to - from);
    // The keyword includes its sign, which WordChar does not accept, so "inv" followed by "+" or
    // "-" is widened by one character before the lookup.
    if (EqualsNoCase(word, "inv") && to < line.size() && (line[to] == '+' || line[to] == '-'))
        word = line.substr(from, to - from + 1);
    const KeywordHelp* help = FindKeyword(word);
    if (!help) return nullptr;
    // An include line counts only at the very start of a line, with no blanks before it, unlike
    // the other keywords.
    if (help->keyword == "include") return from == 0 ? help : nullptr;
    return StatementWordStart(line.substr(0, from)) ? help : nullptr;
}

// An open file of the editor, stored in the server's map under its Key. Its root names the entry
// of roots_ that it was assigned to, which AnalysisOf may change later.
struct Document {
    std::string uri;
    std::string text;  // UTF-8, as the editor holds it
    bool crlf_on_disk = false;
    fs::path root;
};

// One quest as the checker read it, with every file it spliced in, kept checked as the
// editor changes its files.
struct Analysis {
    // Empty until the first Analyse. report() reads through it without a test, so callers must
    // have analysed first or, as FileOf does, use keys alone.
    std::optional<tools::QuestCheck> check;
    // keys and texts run parallel to the report's list of files: a file number from the checker
    // indexes all three. Analyse must renew them together.
    std::vector<fs::path> keys;     // of report().files
    std::vector<SourceText> texts;  // of report().files, the bytes the checker read
    // The findings last published, by file.
    std::map<fs::path, std::vector<tools::Finding>> published;
    std::set<fs::path> changed;  // open files changed since the check
    bool stale = true;           // to be read whole

    const tools::CheckReport& report() const { return check->report(); }

    // Returns -1 for a file that is not part of the quest, and the first place for one that is
    // spliced in more than once. Before the first analysis keys is empty, so the answer is -1.
    int FileOf(const fs::path& key) const {
        const auto at = std::find(keys.begin(), keys.end(), key);
        return at == keys.end() ? -1 : static_cast<int>(at - keys.begin());
    }
};

// A label named or defined at a place.
struct Hit {
    std::string key;
    std::optional<std::size_t> use;
    std::optional<std::size_t> definition;
};

// Handles one message at a time, so its maps need no locks. Pointers to an Analysis stay good
// while other quests are added, because std::map does not move its elements; Close is what removes
// them.
class Server {
  public:
    Server(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

    int Run() {
        for (;;) {
            // Checking waits until no further message is at hand, so a burst of keystrokes costs
            // one check rather than one for each. It runs before Next, which may block.
            if (!in_.MoreAtHand()) Refresh();
            const lsp::Incoming message = in_.Next();
            if (message.kind == lsp::Incoming::kEnd) break;
            if (message.kind == lsp::Incoming::kBadHeader) {
                SendError(nullptr, kParseError,
                          "a message header cannot be read: " + message.problem);
                // A header that cannot be read is answered and skipped; the loop ends at the end
                // of the input or after an exit notification.
                continue;
            }
            Handle(message.body);
            if (exit_) break;
        }
        // The protocol wants 0 when shutdown came before exit, and 1 otherwise. Input that ends
        // without a shutdown counts as a failure too.
        return shutdown_ ? 0 : 1;
    }

  private:
    // ------------------------------------------------------------------ messages

    void Send(const json& message) {
        // Bytes that are not UTF-8 are replaced in the output; by default dump would throw on them
        // and the message would be lost.
        lsp::WriteMessage(out_, message.dump(-1, ' ', false, json::error_handler_t::replace));
    }

    void SendError(const json& id, int code, const std::string& text) {
        Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", text}}}});
    }

    void Notify(const std::string& method, json params) {
        Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
    }

    void Handle(const std::string& body) {
        // Sorts a message by its id. One without an id is a notification, which gets no answer
        // even when it fails; one with an id gets a result or an error. The checks of the envelope
        // come first, while it is still open whether an id can be quoted back.
        json message;
        try {
            message = json::parse(body);
        } catch (const json::exception& e) {
            return SendError(nullptr, kParseError,
                             std::string("the message is not JSON: ") + e.what());
        }
        if (!message.is_object()) {
            return SendError(nullptr, kInvalidRequest, "a message must be a JSON object");
        }
        const auto method = message.find("method");
        const auto id = message.find("id");
        const bool has_id = id != message.end();
        // A null id is refused here as well, since an answer to it could not be matched to a
        // request.
        if (has_id && !id->is_string() && !id->is_number_integer() && !id->is_number_unsigned()) {
            return SendError(nullptr, kInvalidRequest, "a request's id is a number or a text");
        }
        if (method == message.end() || !method->is_string()) {
            // A response to a request of ours; the server sends none.
            if (has_id && (message.contains("result") || message.contains("error"))) return;
            return SendError(has_id ? *id : json(nullptr), kInvalidRequest,
                             "a message without a method");
        }
        const std::string name = method->get<std::string>();
        const auto params = message.find("params");
        // Absent params become an empty object, so a handler that needs a field fails in at() and
        // the client is told of invalid params.
        const json args = params == message.end() ? json::object() : *params;
        if (!has_id) {
            try {
                Notification(name, args);
            } catch (const std::exception&) {
                // A notification has no answer, not even an error.
            }
            return;
        }
        // Initialize is the one request let through before the handshake. Notification makes a
        // similar test but drops the message silently.
        if (!initialized_ && name != "initialize") {
            return SendError(*id, kServerNotInitialized, "initialize comes first");
        }
        if (shutdown_) return SendError(*id, kInvalidRequest, "the server is shutting down");
        // The order of the handlers matters: both specific kinds derive from std::exception, so
        // the general one must stand last or it would hide their codes.
        try {
            json result = Request(name, args);
            Send({{"jsonrpc", "2.0"}, {"id", *id}, {"result", std::move(result)}});
        } catch (const RequestError& e) {
            SendError(*id, e.code, e.what());
        } catch (const json::exception& e) {
            SendError(*id, kInvalidParams, e.what());
        } catch (const std::exception& e) {
            SendError(*id, kInternalError, e.what());
        }
    }

    json Request(const std::string& method, const json& params) {
        if (method == "initialize") return Initialize();
        if (method == "shutdown") {
            shutdown_ = true;
            return nullptr;
        }
        // Edits may still wait for their check when more messages were at hand in Run, so the
        // quests are brought up to date before any answer is worked out from them.
        Refresh();
        if (method == "textDocument/definition") return Definition(params);
        if (method == "textDocument/references") return References(params);
        if (method == "textDocument/documentSymbol") return Symbols(params);
        if (method == "textDocument/completion") return Complete(params);
        if (method == "textDocument/hover") return Hover(params);
        if (method == "textDocument/prepareRename") return PrepareRename(params);
        if (method == "textDocument/rename") return Rename(params);
        throw RequestError{kMethodNotFound, "the server has no method " + method};
    }

    void Notification(const std::string& method, const json& params) {
        // Tested before the handshake, so a client that never initialized can still end the
        // server.
        if (method == "exit") {
            exit_ = true;
            return;
        }
        if (!initialized_) return;
        if (method == "textDocument/didOpen") {
            const json& doc = params.at("textDocument");
            Open(doc.at("uri").get<std::string>(), doc.at("text").get<std::string>());
        } else if (method == "textDocument/didChange") {
            Change(params.at("textDocument").at("uri").get<std::string>(),
                   params.at("contentChanges"));
        } else if (method == "textDocument/didClose") {
            Close(params.at("textDocument").at("uri").get<std::string>());
        } else if (method == "textDocument/didSave") {
            const auto path =
                lsp::PathOfUri(params.at("textDocument").at("uri").get<std::string>());
            if (!path) return;
            const auto doc = docs_.find(Key(*path));
            // Saving may have changed the line ends on disk, and Bytes depends on them when it
            // rebuilds the text for the checker.
            if (doc != docs_.end()) doc->second.crlf_on_disk = CrLfOnDisk(doc->first);
            // Other files of its quests may have been saved with it.
            for (auto& [root, analysis] : roots_) analysis.stale = true;
        } else if (method == "workspace/didChangeWatchedFiles") {
            // The notice is not matched to quests by file name; every quest is read afresh at the
            // next Refresh.
            for (auto& [root, analysis] : roots_) analysis.stale = true;
        }
    }

    json Initialize() {
        if (initialized_) throw RequestError{kInvalidRequest, "initialize came already"};
        initialized_ = true;
        // Change kind 2 asks the client for incremental edits, which Change applies by range.
        // Columns are counted in UTF-16 units, which is why positions go through SourceText and
        // Utf8OffsetOfUtf16. A blank and a quote trigger completion, which Complete treats more
        // strictly than a call by hand.
        return {{"capabilities",
                 {{"positionEncoding", "utf-16"},
                  {"textDocumentSync",
                   {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
                  {"definitionProvider", true},
                  {"referencesProvider", true},
                  {"documentSymbolProvider", true},
                  {"hoverProvider", true},
                  {"renameProvider", {{"prepareProvider", true}}},
                  {"completionProvider", {{"triggerCharacters", {" ", "\""}}}}}},
                {"serverInfo", {{"name", "tavrin-cli"}}}};
    }

    // ------------------------------------------------------------------ documents

    static bool CrLfOnDisk(const fs::path& path) {
        const auto bytes = ReadWholeFile(path, kMaxFileBytes);
        // One CR LF anywhere is enough. A file that cannot be read counts as having none, so a
        // document not yet saved is passed on with the line ends the editor gives it.
        return bytes && bytes->find("\r\n") != std::string::npos;
    }

    void Open(const std::string& uri, std::string text) {
        const auto path = lsp::PathOfUri(uri);
        if (!path) return;  // only files on disk belong to quests
        const fs::path key = Key(*path);
        Document& doc = docs_[key];
        doc.uri = uri;
        doc.text = std::move(text);
        doc.crlf_on_disk = CrLfOnDisk(key);
        doc.root = FindRoot(key);
        // Creates the analysis on first use. A quest that was already read is marked too, as the
        // editor's text now takes the place of the file on disk.
        roots_[doc.root].stale = true;
    }

    void Change(const std::string& uri, const json& changes) {
        const auto path = lsp::PathOfUri(uri);
        if (!path) return;
        const auto doc = docs_.find(Key(*path));
        if (doc == docs_.end()) return;
        // The edits apply in order, each to the text that the ones before it left, so offsets have
        // to be worked out anew for each.
        for (const json& change : changes) {
            std::string text = change.at("text").get<std::string>();
            const auto range = change.find("range");
            if (range == change.end()) {
                doc->second.text = std::move(text);
                continue;
            }
            // A client that sends pieces although the whole text was asked for.
            std::string& whole = doc->second.text;
            const auto offset = [&](const json& p) {
                std::size_t start = 0;
                // Steps over as many line breaks as the position asks for. A line past the end of
                // the text gives the end, so an edit there appends.
                for (int line = Int(p.at("line")); line > 0; --line) {
                    start = whole.find('\n', start);
                    if (start == std::string::npos) return whole.size();
                    ++start;
                }
                // find gives npos on the last line, and min turns that into the end of the text.
                // The column is then counted within this one line.
                const std::size_t end = std::min(whole.find('\n', start), whole.size());
                return start +
                       lsp::Utf8OffsetOfUtf16(std::string_view(whole).substr(start, end - start),
                                              Int(p.at("character")));
            };
            const std::size_t from = offset(range->at("start"));
            // An end that lies before the start is raised to it, which makes the edit a plain
            // insertion and keeps the length from wrapping around.
            const std::size_t to = std::max(from, offset(range->at("end")));
            whole.replace(from, to - from, text);
        }
        MarkStale(doc->first);
    }

    void Close(const std::string& uri) {
        const auto path = lsp::PathOfUri(uri);
        if (!path) return;
        const auto doc = docs_.find(Key(*path));
        if (doc == docs_.end()) return;
        // Copied before the erase, since the document that holds it is about to go.
        const fs::path root = doc->second.root;
        MarkStale(doc->first);
        docs_.erase(doc);
        // Other open files may share the quest, and its findings and analysis stay as long as one
        // does. The file closed is then read from disk at the next check.
        const bool still_open = std::any_of(docs_.begin(), docs_.end(),
                                            [&](const auto& d) { return d.second.root == root; });
        if (still_open) return;
        // Nothing of this quest is open any more: its findings go with it.
        const auto analysis = roots_.find(root);
        if (analysis == roots_.end()) return;
        // An editor keeps showing diagnostics until it is told otherwise, so an empty list goes
        // out for each file that had an entry.
        for (const auto& [file, list] : analysis->second.published) {
            Notify("textDocument/publishDiagnostics",
                   {{"uri", UriOf(file)}, {"diagnostics", json::array()}});
        }
        roots_.erase(analysis);
    }

    void MarkStale(const fs::path& key) {
        // A quest that splices the file in needs only that file checked again. One whose root is
        // the file, but which does not list it among its files, has to be read whole. A file
        // shared by several quests is noted in each of them.
        for (auto& [root, analysis] : roots_) {
            if (analysis.check && analysis.FileOf(key) >= 0) {
                analysis.changed.insert(key);
            } else if (root == key) {
                analysis.stale = true;
            }
        }
    }

    std::string UriOf(const fs::path& key) const {
        const auto doc = docs_.find(key);
        // An open document keeps the URI the editor gave it. One built from the path could be
        // spelled differently, and the editor might not connect it to its document.
        return doc != docs_.end() ? doc->second.uri : lsp::UriOfPath(key);
    }

    // The bytes the checker reads for a file: an open document's text, with the line ends
    // the file has on disk when the editor hands its lines over without CR.
    std::optional<std::string> Bytes(const fs::path& path) const {
        // Looked up by Key, so an include finds the open document however it spells the path.
        // Unsaved text thus counts for the quests that include it.
        const auto doc = docs_.find(Key(path));
        if (doc == docs_.end() || Coded(path)) return ReadWholeFile(path, kMaxFileBytes);
        const std::string& text = doc->second.text;
        // If the text already holds a CR it is passed on untouched, as adding more would double
        // them. Otherwise "a\nb" becomes "a\r\nb" for a file with CR LF on disk.
        if (!doc->second.crlf_on_disk || text.find('\r') != std::string::npos) return text;
        std::string crlf;
        crlf.reserve(text.size() + text.size() / 16);
        for (const char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        return crlf;
    }

    // The quest a file belongs to: one already read that splices it in, else a quest in its
    // folder that includes it, directly or through other files there, else the file itself.
    fs::path FindRoot(const fs::path& key) {
        // The cheap answer first: a quest already analysed knows its files, and the folder need
        // not be read.
        for (const auto& [root, analysis] : roots_) {
            if (analysis.FileOf(key) >= 0) return root;
        }
        const fs::path folder = key.parent_path();
        std::vector<fs::path> quests;
        std::error_code ec;
        std::size_t seen = 0;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            // Counts every entry, not just quests, so a huge folder cannot hold up the opening of
            // a file. Quests beyond the bound are not considered.
            if (++seen > kMaxFolderEntries) break;
            const fs::path p = it->path();
            if (EqualsNoCase(p.extension().string(), ".qst") && Key(p) != key &&
                it->is_regular_file(ec)) {
                quests.push_back(Key(p));
            }
        }
        // A directory lists its entries in no fixed order; sorting makes the same quest win each
        // time.
        std::sort(quests.begin(), quests.end());
        std::map<fs::path, std::vector<fs::path>> includes;
        for (const fs::path& q : quests) includes[q] = IncludedBy(q);
        const auto reaches = [&](const fs::path& from) {
            // Remembers the files already visited, so quests that include each other do not keep
            // the search going for ever.
            std::set<fs::path> seen_files{from};
            std::vector<fs::path> todo{from};
            while (!todo.empty()) {
                const fs::path f = todo.back();
                todo.pop_back();
                const auto edges = includes.find(f);
                if (edges == includes.end()) continue;
                for (const fs::path& next : edges->second) {
                    if (next == key) return true;
                    if (seen_files.insert(next).second) todo.push_back(next);
                }
            }
            return false;
        };
        std::optional<fs::path> found;
        for (const fs::path& q : quests) {
            if (!reaches(q)) continue;
            // Among the quests that reach the file, one that no other includes is preferred. If
            // a.qst includes b.qst and b.qst includes the file, b is passed over and a is the
            // root.
            const bool included = std::any_of(includes.begin(), includes.end(), [&](const auto& e) {
                return std::find(e.second.begin(), e.second.end(), q) != e.second.end();
            });
            if (!included) return q;  // the quest at the top
            // Keeps the first quest that reaches the file for the case that each of them is
            // included somewhere, as in a cycle.
            if (!found) found = q;
        }
        return found.value_or(key);
    }

    // The local files a quest's include lines name, by the loader's rule for them.
    std::vector<fs::path> IncludedBy(const fs::path& quest) const {
        std::vector<fs::path> files;
        const std::optional<std::string> bytes = Bytes(quest);
        if (!bytes) return files;
        const std::string_view text = *bytes;
        // Lines end at CR LF here, not at a lone LF, which is why Bytes restores the CR for open
        // files. A last line without an end is read too, and start then passes the size and stops
        // the loop.
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find("\r\n", start);
            if (end == std::string_view::npos) end = text.size();
            const std::string_view line = text.substr(start, end - start);
            start = end + 2;
            const std::optional<std::string_view> included = IncludedName(line);
            if (!included || included->empty()) continue;
            const std::string_view name = *included;
            // Names are Windows-1251 in a quest and UTF-8 in an editor's text.
            const std::string written = IsValidUtf8(name) ? Utf8ToCp1251(name) : std::string(name);
            files.push_back(Key(ResolveQuestPath(quest.parent_path(), written)));
        }
        return files;
    }

    // ------------------------------------------------------------------ analysis

    void Refresh() {
        for (auto& [root, analysis] : roots_) {
            // Quests with nothing new are skipped, which makes it cheap to call this before each
            // request.
            if (analysis.stale || !analysis.changed.empty()) Analyse(root, analysis);
        }
    }

    // Checks the quest again: whole when it is stale, else by the files changed since.
    void Analyse(const fs::path& root, Analysis& analysis) {
        read_.clear();
        // Keeps a copy of whatever the checker reads. The texts used for positions are then the
        // same bytes the findings were made from, even if a file changes on disk meanwhile.
        const auto reader = [this](const fs::path& path) -> std::optional<std::string> {
            std::optional<std::string> bytes = Bytes(path);
            if (bytes) read_[Key(path)] = *bytes;
            return bytes;
        };
        std::set<fs::path> changed;
        // Empties the quest's set and keeps the names in a local, because Publish still needs to
        // know which files were edited.
        changed.swap(analysis.changed);
        if (analysis.stale || !analysis.check) {
            // Builds a new QuestCheck, whose reports replace the former ones; a label or use index
            // taken earlier no longer applies.
            analysis.check.emplace(root, reader);
        } else {
            for (const fs::path& key : changed) {
                const int file = analysis.FileOf(key);
                // A file spliced in twice is read whole.
                if (file < 0 || std::count(analysis.keys.begin(), analysis.keys.end(), key) > 1) {
                    analysis.check->Recheck();
                } else {
                    analysis.check->FileChanged(file);
                }
            }
        }
        analysis.stale = false;
        const tools::CheckReport& report = analysis.report();
        std::vector<fs::path> keys;
        for (const std::string& file : report.files) keys.push_back(Key(file));
        if (keys != analysis.keys) {
            // Files came or went: every text as the checker read it.
            analysis.texts.clear();
            for (const fs::path& key : keys) {
                // The checker may not have read a file this time, as when it checked just the one
                // that changed. Its bytes are then fetched now, and an unreadable file gets an
                // empty text so that the numbering stays parallel.
                const auto bytes = read_.find(key);
                analysis.texts.emplace_back(bytes != read_.end() ? bytes->second
                                                                 : Bytes(key).value_or(""));
            }
            analysis.keys = std::move(keys);
        } else {
            for (std::size_t i = 0; i < analysis.keys.size(); ++i) {
                const auto bytes = read_.find(analysis.keys[i]);
                if (bytes != read_.end()) analysis.texts[i].Update(std::move(bytes->second));
            }
        }
        read_.clear();
        Publish(root, analysis, changed);
    }

    // Sends the findings of each file whose findings differ from those last sent, and of
    // each file changed.
    void Publish(const fs::path& root, Analysis& a, const std::set<fs::path>& changed) {
        const tools::CheckReport& report = a.report();
        std::map<fs::path, std::vector<tools::Finding>> now;
        std::map<std::string_view, std::size_t> index;
        for (std::size_t i = 0; i < report.files.size(); ++i) {
            index.emplace(report.files[i], i);
            // Creates an empty list for each file of the quest. A file whose last finding went
            // away then differs from what was sent and gets its empty list.
            now[a.keys[i]];
        }
        for (const tools::Finding& f : report.findings) {
            const auto file = index.find(f.file);
            if (file == index.end()) continue;
            now[a.keys[file->second]].push_back(f);
        }
        for (auto& [key, list] : now) {
            const auto sent = a.published.find(key);
            // An edited file is sent again even with equal findings, since the ranges reach to the
            // end of the line and the edit may have changed its length.
            if (sent != a.published.end() && sent->second == list && !changed.count(key)) continue;
            const auto file = std::find(a.keys.begin(), a.keys.end(), key);
            const SourceText& text = a.texts[static_cast<std::size_t>(file - a.keys.begin())];
            json diagnostics = json::array();
            for (const tools::Finding& f : list) {
                // A finding knows its line but no column, so the whole line is marked, from its
                // first character to its length in UTF-16 units.
                const Position start = text.ToPosition(f.line, 0);
                const Position end{start.line, text.Utf16Length(start.line)};
                diagnostics.push_back(
                    {{"range", Range(start, end)},
                     {"severity", f.kind == tools::FindingKind::kWarning ? kSeverityWarning
                                                                           : kSeverityInformation},
                     {"source", "tavrin"},
                     {"message", f.text}});
            }
            Notify("textDocument/publishDiagnostics",
                   {{"uri", UriOf(key)}, {"diagnostics", std::move(diagnostics)}});
        }
        if (!report.error.empty()) {
            // The quest cannot be read: one error on it, kept as a finding of its own so that
            // it is taken back once the quest reads.
            Notify("textDocument/publishDiagnostics",
                   {{"uri", UriOf(root)},
                    {"diagnostics", json::array({{{"range", Range({}, {})},
                                                  {"severity", kSeverityError},
                                                  {"source", "tavrin"},
                                                  {"message", report.error}}})}});
            now[root] = {tools::Finding{root.string(), 0, tools::FindingKind::kWarning,
                                        report.error}};
        }
        // Files that had an entry last time but belong to the quest no longer get an empty list,
        // which takes their old marks away.
        for (const auto& [key, list] : a.published) {
            if (now.count(key)) continue;
            Notify("textDocument/publishDiagnostics",
                   {{"uri", UriOf(key)}, {"diagnostics", json::array()}});
        }
        // Must come last: the loops above compare against what was sent before.
        a.published = std::move(now);
    }

    // The analysis that holds a document, read afresh when it is out of date.
    std::pair<Analysis*, int> AnalysisOf(const fs::path& key) {
        const auto doc = docs_.find(key);
        // An open document goes by its recorded root, while any other file has its root searched
        // for. A quest met for the first time starts out stale, so the next step reads it.
        auto found =
            roots_.try_emplace(doc != docs_.end() ? doc->second.root : FindRoot(key)).first;
        if (found->second.stale || !found->second.changed.empty())
            Analyse(found->first, found->second);
        if (found->second.FileOf(key) < 0) {
            // Its quest no longer splices it in.
            fs::path root = FindRoot(key);
            // The search named the quest that has just turned out not to hold the file, so the
            // file is tried as a quest of its own.
            if (root == found->first) root = key;
            if (doc != docs_.end()) doc->second.root = root;
            found = roots_.try_emplace(root).first;
            if (found->second.stale || !found->second.changed.empty())
            Analyse(found->first, found->second);
        }
        const int file = found->second.FileOf(key);
        // Reached when even the file on its own does not show up in its report; the client gets an
        // error rather than an invalid file number.
        if (file < 0) throw RequestError{kRequestFailed, "the file cannot be read as a quest"};
        return {&found->second, file};
    }

    // ------------------------------------------------------------------ requests

    struct Place {
        Analysis* analysis;
        int file;
        int line;    // the checker's
        int column;  // characters
        Position position;
    };

    // Resolves the params shared by the requests at a cursor. The checker's line and column are
    // kept beside the editor's position, because labels are matched by the former and keywords and
    // completion by the latter.
    Place PlaceOf(const json& params) {
        const std::string uri = params.at("textDocument").at("uri").get<std::string>();
        const auto path = lsp::PathOfUri(uri);
        if (!path) throw RequestError{kInvalidParams, "only file: URIs name quests"};
        const auto [analysis, file] = AnalysisOf(Key(*path));
        const json& p = params.at("position");
        const Position position{Int(p.at("line")), Int(p.at("character"))};
        const auto [line, column] =
            analysis->texts[static_cast<std::size_t>(file)].FromPosition(position);
        return Place{analysis, file, line, column, position};
    }

    static std::optional<Hit> LabelAt(const Analysis& a, int file, int line, int column) {
        const tools::CheckReport& r = a.report();
        for (std::size_t i = 0; i < r.uses.size(); ++i) {
            const tools::LabelUse& u = r.uses[i];
            // A length of 0 marks a name that has no plain range in the text, so the size of the
            // name is used just for hitting it. Both ends count: with column 5 and length 4,
            // columns 5 to 9 match, so a cursor right behind the name still finds it.
            const int length = u.length > 0 ? u.length : static_cast<int>(u.name.size());
            if (!u.dynamic && u.at.file == file && u.at.line == line && column >= u.at.column &&
                column <= u.at.column + length) {
                return Hit{u.key, i, std::nullopt};
            }
        }
        // Definitions are searched after uses, and their span takes in the leading ":" that
        // belongs to the key.
        for (std::size_t i = 0; i < r.labels.size(); ++i) {
            const tools::LabelDefinition& d = r.labels[i];
            if (d.at.file == file && d.at.line == line && column >= d.at.column &&
                column <= d.at.column + static_cast<int>(d.key.size())) {
                return Hit{d.key, std::nullopt, i};
            }
        }
        return std::nullopt;
    }

    Hit HitAt(const Place& place) {
        const auto hit = LabelAt(*place.analysis, place.file, place.line, place.column);
        // For requests that make no sense without a label. Those that may answer with nothing call
        // LabelAt themselves.
        if (!hit) throw RequestError{kRequestFailed, "there is no label here"};
        return *hit;
    }

    json Location(const Analysis& a, tools::SourceSpot at, int from, int length) const {
        // from and length are in the checker's characters, counted from the spot. SourceText
        // converts both ends, so the UTF-16 columns come out right for either encoding of the
        // file.
        const SourceText& text = a.texts[static_cast<std::size_t>(at.file)];
        return {{"uri", UriOf(a.keys[static_cast<std::size_t>(at.file)])},
                {"range", Range(text.ToPosition(at.line, at.column + from),
                                text.ToPosition(at.line, at.column + from + length))}};
    }

    json UseLocation(const Analysis& a, const tools::LabelUse& u) const {
        return Location(a, u.at, 0, u.length);
    }

    // The name of a label line, after its ":".
    json NameLocation(const Analysis& a, const tools::LabelDefinition& d) const {
        // The key ":shop" has 5 characters, so the range starts 1 after the spot and is 4 long,
        // leaving the colon out.
        return Location(a, d.at, 1, static_cast<int>(d.key.size()) - 1);
    }

    json Definition(const json& params) {
        const Place place = PlaceOf(params);
        const auto hit = LabelAt(*place.analysis, place.file, place.line, place.column);
        if (!hit) return nullptr;
        for (const tools::LabelDefinition& d : place.analysis->report().labels) {
            // A label may be defined several times; the jump goes to the definition the checker
            // marks as the winning one. If there is none the answer is null, not an error.
            if (d.wins && EqualsNoCase(d.key, hit->key)) return NameLocation(*place.analysis, d);
        }
        return nullptr;
    }

    json References(const json& params) {
        const Place place = PlaceOf(params);
        const auto hit = LabelAt(*place.analysis, place.file, place.line, place.column);
        json list = json::array();
        if (!hit) return list;
        const Analysis& a = *place.analysis;
        const auto context = params.find("context");
        // The definitions are listed when the client asks for them, and then all of them, not just
        // the winning one.
        if (context != params.end() && context->value("includeDeclaration", false)) {
            for (const tools::LabelDefinition& d : a.report().labels) {
                if (EqualsNoCase(d.key, hit->key)) list.push_back(NameLocation(a, d));
            }
        }
        for (const tools::LabelUse& u : a.report().uses) {
            // Targets built at run time are left out, as their label is not known from the text.
            if (!u.dynamic && EqualsNoCase(u.key, hit->key)) list.push_back(UseLocation(a, u));
        }
        return list;
    }

    json Symbols(const json& params) {
        const std::string uri = params.at("textDocument").at("uri").get<std::string>();
        const auto path = lsp::PathOfUri(uri);
        if (!path) throw RequestError{kInvalidParams, "only file: URIs name quests"};
        const auto [analysis, file] = AnalysisOf(Key(*path));
        const SourceText& text = analysis->texts[static_cast<std::size_t>(file)];
        std::vector<const tools::LabelDefinition*> own;
        for (const tools::LabelDefinition& d : analysis->report().labels) {
            if (d.at.file == file) own.push_back(&d);
        }
        json list = json::array();
        for (std::size_t i = 0; i < own.size(); ++i) {
            const tools::LabelDefinition& d = *own[i];
            const Position start = text.ToPosition(d.at.line, d.at.column);
            // A location reaches to the line before the next label of its file.
            int last = text.EditorLines() - 1;
            if (i + 1 < own.size()) last = text.ToPosition(own[i + 1]->at.line, 0).line - 1;
            last = std::max(last, start.line);
            json symbol = {{"name", Cp1251ToUtf8(d.key)},
                           {"kind", kSymbolFunction},
                           {"range", Range(start, {last, text.Utf16Length(last)})},
                           {"selectionRange", NameLocation(*analysis, d)["range"]}};
            if (!d.wins) symbol["detail"] = "defined again below: jumps go to the last one";
            list.push_back(std::move(symbol));
        }
        return list;
    }

    json Hover(const json& params) {
        const Place place = PlaceOf(params);
        const Analysis& a = *place.analysis;
        // Labels go first: a label may be spelled like a keyword, and at a place that names one
        // the label is what matters.
        if (const auto hit = LabelAt(a, place.file, place.line, place.column)) {
            const auto named = std::count_if(a.report().uses.begin(), a.report().uses.end(),
                                             [&](const tools::LabelUse& u) {
                                                 return !u.dynamic && EqualsNoCase(u.key, hit->key);
                                             });
            std::string text = "label " + Cp1251ToUtf8(hit->key) + " — named in " +
                               std::to_string(named) + (named == 1 ? " place" : " places");
            const auto defined = std::count_if(
                a.report().labels.begin(), a.report().labels.end(),
                [&](const tools::LabelDefinition& d) { return EqualsNoCase(d.key, hit->key); });
            if (defined == 0) text += "; no such label";
            if (defined > 1)
                text += "; defined " + std::to_string(defined) + " times, jumps go to the last";
            return {{"contents", {{"kind", "plaintext"}, {"value", text}}}};
        }
        const SourceText& source = a.texts[static_cast<std::size_t>(place.file)];
        const std::string_view line = source.EditorLine(place.position.line);
        // The protocol counts UTF-16 units. In a UTF-8 line they are turned into a byte offset; in
        // a Windows-1251 line each character is one byte, so the number serves as it is, cut to
        // the line's length.
        const std::size_t at = source.utf8()
                                   ? lsp::Utf8OffsetOfUtf16(line, place.position.character)
                                   : std::min<std::size_t>(place.position.character, line.size());
        const KeywordHelp* help = KeywordAt(line, at);
        if (!help) return nullptr;
        return {{"contents",
                 {{"kind", "plaintext"},
                  {"value", std::string(help->usage) + " — " + std::string(help->text)}}}};
    }

    json Complete(const json& params) {
        const Place place = PlaceOf(params);
        const Analysis& a = *place.analysis;
        const SourceText& source = a.texts[static_cast<std::size_t>(place.file)];
        const std::string_view line = source.EditorLine(place.position.line);
        const std::size_t at = source.utf8()
                                   ? lsp::Utf8OffsetOfUtf16(line, place.position.character)
                                   : std::min<std::size_t>(place.position.character, line.size());
        // WhatFits and the report's names are in Windows-1251, so the part before the cursor is
        // converted when the file is UTF-8. The string has to stay alive as long as fits is used.
        const std::string before =
            source.utf8() ? Utf8ToCp1251(line.substr(0, at)) : std::string(line.substr(0, at));
        Completion fits = WhatFits(before);
        // A blank or a quote typed asks only for what a statement names after it.
        const auto context = params.find("context");
        // Trigger kind 2 is the protocol's sign that a trigger character opened the list. Without
        // this test each blank typed in plain text would bring up the variables.
        const bool typed = context != params.end() && context->is_object() &&
                           context->value("triggerKind", 1) == 2;
        if (typed && (fits.wanted == Wanted::kStatements || fits.wanted == Wanted::kVariables))
            fits.wanted = Wanted::kNothing;
        // The candidates as their names are matched, each made into an item only once it is
        // among those returned.
        std::vector<std::string_view> names;
        std::function<json(std::size_t)> item;
        std::vector<const tools::LabelDefinition*> labels;
        std::vector<std::string> files;
        std::string prefix(fits.typed);
        switch (fits.wanted) {
            case Wanted::kNothing:
                break;
            case Wanted::kLabels:
                for (const tools::LabelDefinition& d : a.report().labels) {
                    // A definition that is overridden would list the name twice, and a key of just
                    // ":" has no name to offer.
                    if (!d.wins || d.key.size() < 2) continue;
                    labels.push_back(&d);
                    names.push_back(std::string_view(d.key).substr(1));
                }
                item = [&](std::size_t k) {
                    const tools::LabelDefinition& d = *labels[k];
                    return json{{"label", NameOf(d.key)},
                                {"kind", kCompletionReference},
                                {"detail", "label, " +
                                               a.keys[static_cast<std::size_t>(d.at.file)]
                                                   .filename()
                                                   .string() +
                                               ":" + std::to_string(d.at.line)}};
                };
                break;
            case Wanted::kStatements:
            case Wanted::kVariables: {
                const std::span<const KeywordHelp> keywords =
                    fits.wanted == Wanted::kStatements ? StatementKeywords()
                                                       : std::span<const KeywordHelp>();
                // Keywords come before the variables in names, and the item function relies on
                // that: an index below the number of keywords is a keyword, a higher one a
                // variable.
                for (const KeywordHelp& k : keywords) names.push_back(k.keyword);
                for (const std::string& v : a.report().variables) names.push_back(v);
                // The span is local to this case and is copied into the function, which is called
                // after the switch. The rest is captured by reference and lives to the end of the
                // method.
                item = [&, keywords](std::size_t k) {
                    if (k < keywords.size()) {
                        return json{{"label", std::string(keywords[k].keyword)},
                                    {"kind", kCompletionKeyword},
                                    {"detail", std::string(keywords[k].usage)},
                                    {"documentation", std::string(keywords[k].text)}};
                    }
                    return json{{"label", Cp1251ToUtf8(names[k])},
                                {"kind", kCompletionVariable},
                                {"detail", "variable"}};
                };
                break;
            }
            case Wanted::kPictures:
            case Wanted::kSounds:
            case Wanted::kMusic:
                files = MediaFiles(a.keys.front().parent_path(), fits.wanted);
                // The names are views into files, which must not change from here on.
                for (const std::string& name : files) names.push_back(name);
                prefix = Cp1251ToUtf8(prefix);  // file names are the disk's UTF-8
                item = [&](std::size_t k) {
                    json made = {{"label", files[k]}, {"kind", kCompletionFile}};
                    if (fits.quote) made["insertText"] = "\"" + files[k] + "\"";
                    return made;
                };
                break;
        }
        // Those that begin with what is typed, as typed, come first, then those that begin
        // with it in another letter case, then the rest, each in the order found.
        std::vector<std::size_t> ranked[3];
        for (std::size_t k = 0; k < names.size(); ++k) {
            // The rank is worked out for all candidates, but each list is capped, as more than the
            // limit could not be returned. A well-fitting name late in the report thus still comes
            // before an ill-fitting early one.
            std::vector<std::size_t>& rank = ranked[CompletionRank(names[k], prefix)];
            if (rank.size() < kMaxCompletionItems) rank.push_back(k);
        }
        json items = json::array();
        for (const std::vector<std::size_t>& rank : ranked) {
            for (const std::size_t k : rank) {
                if (items.size() == kMaxCompletionItems) break;
                items.push_back(item(k));
            }
        }
        // Tells the client to ask again while typing when candidates were cut off: 250 names give
        // 200 items and true, 200 names give 200 items and false.
        return {{"isIncomplete", names.size() > items.size()}, {"items", std::move(items)}};
    }

    // Files beside the quest, and in its folders one level down, that a statement plays or
    // shows; names as a quest writes them, with "/".
    static std::vector<std::string> MediaFiles(const fs::path& folder, Wanted wanted) {
        static const std::vector<std::string_view> kPictures = {
            ".bmp", ".ico", ".rle", ".wmf", ".emf", ".gif", ".jpg", ".jpeg", ".png"};
        static const std::vector<std::string_view> kSounds = {".wav",  ".ogg", ".mp3",
                                                              ".flac", ".mid", ".midi"};
        static const std::vector<std::string_view> kMusic = {
            ".mid", ".midi", ".mp3", ".ogg", ".wav", ".flac", ".mod", ".xm", ".s3m", ".it"};
        const auto& extensions = wanted == Wanted::kPictures ? kPictures
                                 : wanted == Wanted::kSounds ? kSounds
                                                             : kMusic;
        std::vector<std::string> names;
        std::size_t seen = 0;
        // A generic lambda has no name of its own to call, so it gets itself as the last argument.
        // The count of entries is shared between the folders, which bounds the whole search and
        // not each folder.
        const auto scan = [&](const fs::path& dir, const std::string& prefix, bool deeper,
                              const auto& self) -> void {
            std::error_code ec;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                if (++seen > kMaxFolderEntries) return;
                const std::string name = prefix + it->path().filename().string();
                if (it->is_directory(ec)) {
                    // The nested call passes false, so the search ends one level down; its prefix
                    // turns a file into "folder/name".
                    if (deeper) self(it->path(), name + "/", false, self);
                    continue;
                }
                const std::string ext = it->path().extension().string();
                if (std::any_of(extensions.begin(), extensions.end(),
                                [&](std::string_view e) { return EqualsNoCase(e, ext); })) {
                    names.push_back(name);
                }
            }
        };
        scan(folder, "", true, scan);
        std::sort(names.begin(), names.end());
        return names;
    }

    json PrepareRename(const json& params) {
        const Place place = PlaceOf(params);
        const auto hit = LabelAt(*place.analysis, place.file, place.line, place.column);
        // Null tells the editor that nothing here can be renamed, before it asks the user for a
        // new name.
        if (!hit) return nullptr;
        const Analysis& a = *place.analysis;
        json location;
        if (hit->use) {
            const tools::LabelUse& u = a.report().uses[*hit->use];
            // Without a length there is no range to replace. Rename does not edit such a place
            // either, but lists it as left alone.
            if (u.length == 0) return nullptr;
            location = UseLocation(a, u);
        } else {
            const tools::LabelDefinition& d = a.report().labels[*hit->definition];
            if (d.length == 0) return nullptr;
            location = NameLocation(a, d);
        }
        return {{"range", location["range"]}, {"placeholder", NameOf(hit->key)}};
    }

    // Why a label name cannot be written in the quest, or empty when it can.
    static std::string Unfit(const std::string& utf8, const std::string& name) {
        if (utf8.empty()) return "a label needs a name";
        // Converts there and back: a character that Windows-1251 lacks does not survive the trip,
        // and the difference gives it away.
        if (!IsValidUtf8(utf8) || Cp1251ToUtf8(name) != utf8)
            return "the name has characters that Windows-1251 lacks";
        if (name.front() == ' ' || name.back() == ' ' || name.front() == '\t')
            return "blanks around a label name are not part of it";
        for (const char c : name) {
            if (static_cast<unsigned char>(c) < 0x20) return "the name holds a control character";
        }
        // These marks end a statement, a button's target or a substitution, or open a comment, so
        // a name holding one would be cut short or misread by the quest.
        if (name.find_first_of(";&,#$\"{}") != std::string::npos ||
            name.find("/*") != std::string::npos || name.find("*/") != std::string::npos) {
            return "a label name cannot hold ; & , # $ \" { } or comment marks: the quest would "
                   "read them otherwise";
        }
        return "";
    }

    // Collects the edits of all files and returns them as one answer, so a refusal on the way
    // changes nothing. The new name is checked first, then its clash with other labels, and after
    // that definitions and uses are gathered.
    json Rename(const json& params) {
        const Place place = PlaceOf(params);
        const Hit hit = HitAt(place);
        const Analysis& a = *place.analysis;
        const std::string wanted = params.at("newName").get<std::string>();
        const std::string name = Utf8ToCp1251(wanted);
        if (const std::string why = Unfit(wanted, name); !why.empty())
            throw RequestError{kInvalidParams, why};
        const std::string key = ":" + name;
        for (const tools::LabelDefinition& d : a.report().labels) {
            // The clash is tested without regard to letter case, but the label's own key is
            // exempt, so renaming "shop" to "Shop" is allowed.
            if (EqualsNoCase(d.key, key) && !EqualsNoCase(d.key, hit.key))
                throw RequestError{kRequestFailed,
                                   "the label " + Cp1251ToUtf8(key) + " exists already"};
        }
        std::map<std::string, json> changes;
        std::vector<std::string> untouched;  // places named "FILE:LINE"
        const auto where = [&](tools::SourceSpot at) {
            return a.keys[static_cast<std::size_t>(at.file)].filename().string() + ":" +
                   std::to_string(at.line);
        };
        const auto edit = [&](const json& location, const std::string& text) {
            // Grouped by URI, because the answer maps each file to its list of edits.
            changes[location["uri"].get<std::string>()].push_back(
                {{"range", location["range"]}, {"newText", Cp1251ToUtf8(text)}});
        };
        for (const tools::LabelDefinition& d : a.report().labels) {
            if (!EqualsNoCase(d.key, hit.key)) continue;
            if (d.length == 0) {
                untouched.push_back(where(d.at));
            } else {
                edit(NameLocation(a, d), name);
            }
        }
        for (const tools::LabelUse& u : a.report().uses) {
            if (u.dynamic) {
                // Such a target cannot be edited by machine, since the name arises while the quest
                // runs. It is reported when its written parts could yield the old name, so the
                // user can look at it.
                if (MayName(u.name, std::string_view(hit.key).substr(1)))
                    untouched.push_back(where(u.at));
                continue;
            }
            if (!EqualsNoCase(u.key, hit.key)) continue;
            if (u.length == 0) {
                untouched.push_back(where(u.at));
                continue;
            }
            if (u.kind != tools::LabelUseKind::kCommon) {
                edit(UseLocation(a, u), name);
                continue;
            }
            // Common names its location by the part after "Common_".
            if (!StartsWithNoCase(name, "Common_")) {
                throw RequestError{kRequestFailed, "Common = ... chooses this label at " +
                                                       where(u.at) +
                                                       ", so its name must begin with Common_"};
            }
            // Drops the 7 characters of "Common_", as the value in the quest holds just the rest.
            const std::string value = name.substr(7);
            const bool digits =
                !value.empty() && std::all_of(value.begin(), value.end(),
                                              [](char c) { return c >= '0' && c <= '9'; });
            // A value that was all digits may stand without quotes. Changing 5 to "shop" therefore
            // adds quotes, while 5 to 7 stays a bare number; a value that was not all digits has
            // its contents replaced and no quotes added.
            const bool quoted = !std::all_of(u.name.begin(), u.name.end(),
                                             [](char c) { return c >= '0' && c <= '9'; });
            edit(UseLocation(a, u), quoted || digits ? value : "\"" + value + "\"");
        }
        if (!untouched.empty()) {
            std::string text = "not renamed, built with #...$ or split over lines: ";
            for (std::size_t i = 0; i < untouched.size(); ++i) {
                text += (i > 0 ? ", " : "") + untouched[i];
            }
            // Sent after the last check that could refuse the rename, so the user does not read of
            // skipped places for a rename that never happened.
            Notify("window/showMessage", {{"type", kMessageWarning}, {"message", text}});
        }
        json edits = json::object();
        for (auto& [uri, list] : changes) edits[uri] = std::move(list);
        return {{"changes", std::move(edits)}};
    }

    lsp::MessageReader in_;
    std::ostream& out_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exit_ = false;
    // Open documents by the Key of their path; files that are not open are read from disk.
    std::map<fs::path, Document> docs_;
    // Quests by the Key of their root file. A request for a file that is not open adds an entry as
    // well.
    std::map<fs::path, Analysis> roots_;
    std::map<fs::path, std::string> read_;  // what the checker read, while it reads
};

}  // namespace

int ServeLanguage(std::istream& in, std::ostream& out) {
    return Server(in, out).Run();
}

int RunLsp(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        // Some editors add --stdio when they start a server. Standard input and output are used in
        // any case, so it is accepted and changes nothing.
        if (args[i] != "--stdio") {
            err << "tavrin-cli: lsp takes no argument but --stdio, not " << args[i]
                << " (see tavrin-cli --help)\n";
            return 2;
        }
    }
    return ServeLanguage(in, out);
}

}  // namespace tavrin::cli
