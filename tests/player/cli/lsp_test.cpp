// tavrin-cli lsp over pipes, as an editor talks to it: the framing, positions on Cyrillic
// lines, errors that leave the server running, diagnostics after a change, and its end.
#include "player/cli/lsp.h"
#include "player/cli/lsp_protocol.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "player/script/statements.h"
#include "player/values/files.h"
#include "player/values/text.h"

namespace tavrin::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A running server with its standard input and output as pipes.
class ServerProcess {
  public:
    // Starts the server with dir as its working directory. If a pipe cannot be made, the
    // descriptors and pid_ stay -1 and the first Write fails the test.
    explicit ServerProcess(const fs::path& dir) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        // The child closes all four original descriptors after copying two of them. If it kept the
        // write end of its own input, it would not see the end of input when the parent closes
        // to_.
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
            // _exit leaves without running the destructors and buffer flushes the child inherited
            // from the test program. The code 127 differs from the 0 and 1 the cases expect, so a
            // failed start shows up as a wrong exit code.
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            ::execl(TAVRIN_CLI, TAVRIN_CLI, "lsp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]), ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    // Also runs when an assertion leaves the test early, so a server that is still running is
    // killed and waited for, and no process is left behind.
    ~ServerProcess() {
        CloseInput();
        if (from_ >= 0) ::close(from_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // The whole text must go out in one write; a short write counts as a failure. The assertion
    // returns from this method only, so the calling test goes on to its next read.
    void Write(const std::string& bytes) {
        ASSERT_EQ(::write(to_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Resetting to_ makes a second call harmless, which matters because both ExitCode and the
    // destructor call this.
    void CloseInput() {
        if (to_ >= 0) ::close(to_);
        to_ = -1;
    }

    // The next message, or nullopt when none comes within the time or the output ends.
    std::optional<json> Read() {
        // The buffer is tried before the pipe, because one read can bring several messages.
        // Polling first could wait the full time for bytes that have already arrived.
        for (;;) {
            const std::size_t head = buffer_.find("\r\n\r\n");
            if (head != std::string::npos) {
                // Takes the number after the first colon, so Content-Length must be the first
                // header the server writes. The 4 added below is the size of the blank line's
                // "\r\n\r\n".
                const std::size_t length = std::stoul(buffer_.substr(buffer_.find(':') + 1));
                if (buffer_.size() >= head + 4 + length) {
                    json message = json::parse(buffer_.substr(head + 4, length));
                    buffer_.erase(0, head + 4 + length);
                    return message;
                }
            }
            pollfd p{from_, POLLIN, 0};
            // The limit of 20 seconds applies to each wait for more bytes, not to the message as a
            // whole.
            if (::poll(&p, 1, 20000) <= 0) return std::nullopt;
            char chunk[65536];
            const ssize_t n = ::read(from_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Closes the input first, so a server waiting for more can end, then looks every 10 ms for up
    // to 20 seconds. A timeout and a death by signal both give -1. The output pipe stays open, so
    // Read can still fetch what was written before the end.
    int ExitCode() {
        CloseInput();
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) return -1;
            ::usleep(10000);
        }
        // Once waited for, the process number may belong to another process, so the destructor
        // must not signal it.
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int to_ = -1;
    int from_ = -1;
    // Bytes received but not yet returned by Read: possibly part of a message, or several whole
    // ones.
    std::string buffer_;
};

// The length counts bytes of UTF-8, not characters, so a body with Cyrillic text is longer than it
// looks.
std::string Frame(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Request(int id, const std::string& method, const json& params) {
    return Frame(
        json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}}.dump());
}

// Without an id the message is a JSON-RPC notification, to which no answer is due.
std::string Notice(const std::string& method, const json& params) {
    return Frame(json{{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}.dump());
}

// Whether a message holds what is expected: every key of an expected object, arrays of the
// same length element by element, texts as parts of the actual text, other values equal.
bool Holds(const json& actual, const json& expected) {
    if (expected.is_object()) {
        if (!actual.is_object()) return false;
        for (const auto& [key, value] : expected.items()) {
            // contains must come first: operator[] on a const json with a missing key is undefined
            // behaviour.
            if (!actual.contains(key) || !Holds(actual[key], value)) return false;
        }
        return true;
    }
    if (expected.is_array()) {
        // The sizes must agree, so an expected empty array matches only an empty one. The cases
        // that expect "diagnostics":[] depend on this.
        if (!actual.is_array() || actual.size() != expected.size()) return false;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (!Holds(actual[i], expected[i])) return false;
        }
        return true;
    }
    if (expected.is_string()) {
        return actual.is_string() &&
               actual.get<std::string>().find(expected.get<std::string>()) != std::string::npos;
    }
    return actual == expected;
}

// What is written, then the messages that must arrive before anything more is written.
struct Step {
    // Raw bytes, not necessarily one message: a step may send several at once or only a part of
    // one.
    std::string input;
    // May be empty, and then the next step is written without waiting for anything.
    std::vector<json> expect;
};

// One run of a fresh server: the steps are played in order on the same process, and then its exit
// code is checked.
struct ProtocolCase {
    const char* name;
    std::vector<Step> steps;
    int exit_code;  // once the input ends
};

// Gives each test its own folder with a quest, a second quest that it includes and a picture file,
// along with builders for the messages about quest.qst.
class LspProtocol : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        ::signal(SIGPIPE, SIG_IGN);  // a server that ended early fails the write, not the test
        std::ofstream(dir_ / "quest.qst", std::ios::binary) << Cp1251(kQuest);
        // Holds the label дом that the goto in kQuest leads to, so finding its definition has to
        // follow the include into another file.
        std::ofstream(dir_ / "extra.qst", std::ios::binary)
            << Cp1251(":дом\npln Дома\nend\n:common\nend\n");
        // The picture name that completion offers inside the Image statement; the test compares
        // the name alone.
        std::ofstream(dir_ / "лес.png") << "picture";
    }

    static std::string Cp1251(std::string_view utf8) {
        std::string text = W(utf8);
        ReplaceAll(text, "\n", "\r\n");
        return text;
    }
    // The quest as an editor sends it: UTF-8, CR LF.
    static std::string Editor(std::string_view utf8) {
        std::string text(utf8);
        ReplaceAll(text, "\n", "\r\n");
        return text;
    }

    // The path goes in without percent-encoding, and $DIR in the expected JSON is built the same
    // way, so the two agree with each other.
    std::string Uri(const std::string& name) const { return "file://" + (dir_ / name).string(); }

    std::string Open(std::string_view utf8) const {
        return Notice("textDocument/didOpen", {{"textDocument",
                                                {{"uri", Uri("quest.qst")},
                                                 {"languageId", "urq"},
                                                 {"version", 1},
                                                 {"text", Editor(utf8)}}}});
    }
    // A change without a range replaces the whole text. The extra braces matter: the inner ones
    // form an object with the text, the outer ones an array holding that one change.
    std::string ChangeTo(std::string_view utf8, int version) const {
        return Notice("textDocument/didChange",
                      {{"textDocument", {{"uri", Uri("quest.qst")}, {"version", version}}},
                       {"contentChanges", {{{"text", Editor(utf8)}}}}});
    }
    // Both numbers count from 0, and character counts UTF-16 units. In "pln Привет 😀 & goto дом"
    // the emoji takes units 11 and 12, so дом covers 21 to 23: character 22 is inside the word and
    // 24 just behind it.
    json At(int line, int character) const {
        return {{"textDocument", {{"uri", Uri("quest.qst")}}},
                {"position", {{"line", line}, {"character", character}}}};
    }
    json RenameAt(int line, int character, const std::string& name) const {
        json params = At(line, character);
        params["newName"] = name;
        return params;
    }
    // Expected JSON, "$DIR" standing for the folder's URI.
    json J(std::string text) const {
        ReplaceAll(text, "$DIR", "file://" + dir_.string());
        return json::parse(text);
    }

    static constexpr std::string_view kQuest =
        ":start\n"
        "pln Привет 😀 & goto дом\n"
        "goto nowhere\n"
        "end\n"
        "include extra.qst\n";

    // Must be declared before dir_, which is initialized from it, since members are built in the
    // order of their declaration.
    TempFolder temp_{"tavrin-lsp-test"};
    const fs::path dir_ = temp_.path();
};

// Plays a table of conversations, each against its own server. Expected messages are matched by
// content and not by order of arrival, so a notification may come before or after an answer
// without failing a case.
TEST_F(LspProtocol, AnswersAsTheProtocolSays) {
    const std::string initialize = Request(1, "initialize", json::object());
    // All later positions are counted in UTF-16 units, so the server has to name that encoding in
    // its first answer.
    const json initialized =
        J(R"({"id":1,"result":{"capabilities":{"positionEncoding":"utf-16"}}})");
    const std::string shutdown = Request(99, "shutdown", nullptr);
    const std::string exit = Notice("exit", nullptr);
    // The bare JSON without its header, so the framing case can put headers of its own in front of
    // it.
    const std::string body = initialize.substr(initialize.find('{'));
    // "pln Привет 😀 & goto дом": the emoji takes two UTF-16 units, so the line has 24.
    const json opened = J(R"({"method":"textDocument/publishDiagnostics","params":{
        "uri":"$DIR/quest.qst","diagnostics":[
          {"range":{"end":{"line":1,"character":24}},"message":"no Windows-1251 form"},
          {"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":12}},
           "severity":2,"message":"goto names the label \"nowhere\""}]}})");

    // The error codes are those of JSON-RPC and the language server protocol: -32700 for text that
    // cannot be parsed, -32600 for an invalid request, -32601 for an unknown method, -32602 for
    // bad parameters and -32002 for a request before initialize. In the framing case the shutdown
    // request is cut after 10 bytes, within the header name, so the server has to hold the piece
    // until the rest comes.
    const std::vector<ProtocolCase> cases = {
        {"framing: header names in any case, a content type, messages back to back and split "
         "over writes",
         {{"content-length: " + std::to_string(body.size()) +
               "\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n" + body,
           {initialized}},
          {Request(2, "quest/nothing", nullptr) + "\r\n" + Request(3, "quest/nothing", nullptr),
           {J(R"({"id":2,"error":{"code":-32601}})"), J(R"({"id":3,"error":{"code":-32601}})")}},
          {shutdown.substr(0, 10), {}},
          {shutdown.substr(10), {J(R"({"id":99,"result":null})")}},
          {exit, {}}},
         0},
        {"positions in UTF-16 units on a Cyrillic line with a character beyond them",
         {{initialize, {initialized}},
          {Open(kQuest), {opened}},
          {Request(5, "textDocument/definition", At(1, 22)),
           {J(R"({"id":5,"result":{"uri":"$DIR/extra.qst",
                  "range":{"start":{"line":0,"character":1},"end":{"line":0,"character":4}}}})")}},
          {Request(6, "textDocument/references", At(1, 24)),
           {J(R"({"id":6,"result":[{"uri":"$DIR/quest.qst",
                  "range":{"start":{"line":1,"character":21},"end":{"line":1,"character":24}}}]})")}},
          {shutdown + exit, {J(R"({"id":99})")}}},
         0},
        {"hover, symbols, completion and rename; a rename leaves targets built with #...$ and "
         "names their lines",
         {{initialize, {initialized}},
          {Open(":start\ngoto room#n$\nbtn room1, Go\nImage = \"\nend\n:room1\nend\n"
                "include extra.qst\n"),
           {}},
          {Request(11, "textDocument/hover", At(2, 1)) +
               Request(12, "textDocument/hover", At(2, 5)),
           {J(R"({"id":11,"result":{"contents":{"value":"добавляет кнопку, ведущую на метку"}}})"),
            J(R"({"id":12,"result":{"contents":{"value":":room1 — named in 1 place"}}})")}},
          {Request(13, "textDocument/documentSymbol",
                   J(R"({"textDocument":{"uri":"$DIR/quest.qst"}})")),
           {J(R"({"id":13,"result":[{"name":":start"},{"name":":room1",
                  "selectionRange":{"start":{"line":5,"character":1},"end":{"line":5,"character":6}}}]})")}},
          {Request(14, "textDocument/completion", At(3, 9)),
           {J(R"({"id":14,"result":{"items":[{"label":"лес.png"}]}})")}},
          {Request(15, "textDocument/rename", RenameAt(5, 2, "hall")),
           {J(R"({"method":"window/showMessage","params":{"type":2,"message":"quest.qst:2"}})"),
            J(R"({"id":15,"result":{"changes":{"$DIR/quest.qst":[
                  {"newText":"hall","range":{"start":{"line":5,"character":1},"end":{"line":5,"character":6}}},
                  {"newText":"hall","range":{"start":{"line":2,"character":4},"end":{"line":2,"character":9}}}]}}})")}},
          {Request(16, "textDocument/rename", RenameAt(5, 2, "a;b")),
           {J(R"({"id":16,"error":{"code":-32602}})")}},
          {shutdown + exit, {J(R"({"id":99})")}}},
         0},
        {"an unknown method gets its error, an unknown notification nothing",
         {{initialize, {initialized}},
          {Notice("$/quest/nothing", json::object()) + Request(7, "quest/nothing", nullptr),
           {J(R"({"id":7,"error":{"code":-32601,"message":"quest/nothing"}})")}},
          {shutdown + exit, {J(R"({"id":99})")}}},
         0},
        {"malformed messages are answered, and the messages after them are read",
         {{Request(4, "textDocument/hover", At(0, 0)), {J(R"({"id":4,"error":{"code":-32002}})")}},
          {initialize, {initialized}},
          {"Content-Length: 5\r\n\r\n{oops", {J(R"({"id":null,"error":{"code":-32700}})")}},
          {"Content-Type: text/plain\r\n\r\n",
           {J(R"({"id":null,"error":{"code":-32700,"message":"Content-Length"}})")}},
          {"Content-Length: many\r\n\r\n",
           {J(R"({"id":null,"error":{"code":-32700,"message":"Content-Length"}})")}},
          {Frame("[1,2]"), {J(R"({"id":null,"error":{"code":-32600}})")}},
          {Frame(R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})"),
           {J(R"({"id":null,"error":{"code":-32600}})")}},
          {Request(8, "textDocument/definition", J(R"({"textDocument":3})")),
           {J(R"({"id":8,"error":{"code":-32602}})")}},
          // The remains of a broken message run into the next header on the same line.
          {"{\"jsonrpc\":\"2.0\"" + Request(9, "quest/nothing", nullptr),
           {J(R"({"id":9,"error":{"code":-32601}})")}},
          {shutdown + exit, {J(R"({"id":99})")}}},
         0},
        {"a change brings fresh diagnostics",
         {{initialize, {initialized}},
          {Open(kQuest), {opened}},
          {ChangeTo(":start\nend\ninclude extra.qst\n", 2),
           {J(R"({"method":"textDocument/publishDiagnostics",
                  "params":{"uri":"$DIR/quest.qst","diagnostics":[]}})")}},
          {ChangeTo(":start\nproc gone\nend\ninclude extra.qst\n", 3),
           {J(R"({"method":"textDocument/publishDiagnostics","params":{"uri":"$DIR/quest.qst",
                  "diagnostics":[{"range":{"start":{"line":1}},
                                  "message":"proc names the label \"gone\""}]}})")}},
          {shutdown + exit, {J(R"({"id":99})")}}},
         0},
        {"after shutdown only exit is served, and exit ends with 0",
         {{initialize, {initialized}},
          {shutdown, {J(R"({"id":99,"result":null})")}},
          {Request(10, "textDocument/hover", At(0, 0)),
           {J(R"({"id":10,"error":{"code":-32600}})")}},
          {exit, {}}},
         0},
        {"exit without shutdown ends with 1", {{initialize, {initialized}}, {exit, {}}}, 1},
        {"input that ends without exit ends with 1", {{initialize, {initialized}}}, 1},
    };

    for (const ProtocolCase& c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server(dir_);
        // Everything read so far stays here, and matched marks at the same index what an
        // expectation has used up. One message can therefore not satisfy two expectations.
        std::vector<json> seen;
        std::vector<bool> matched;
        for (const Step& step : c.steps) {
            server.Write(step.input);
            for (const json& expected : step.expect) {
                bool found = false;
                // Goes through the messages already read and fetches another only at their end. If
                // the answer to the rename arrives before the showMessage notification, it is kept
                // unmatched while the notification is sought, and the next expectation finds it.
                for (std::size_t i = 0; !found; ++i) {
                    if (i == seen.size()) {
                        const std::optional<json> next = server.Read();
                        // No more output: found stays false, and the assertion below prints all
                        // that was read.
                        if (!next) break;
                        seen.push_back(*next);
                        matched.push_back(false);
                    }
                    if (!matched[i] && Holds(seen[i], expected)) found = matched[i] = true;
                }
                std::string all;
                for (const json& m : seen) all += m.dump() + "\n";
                ASSERT_TRUE(found) << "expected " << expected.dump() << "\nread:\n" << all;
            }
        }
        // Asked before the last messages are read: once the server has ended, its side of the pipe
        // is closed, so the loop below stops at the end of output without waiting for the timeout.
        EXPECT_EQ(server.ExitCode(), c.exit_code);
        while (const auto rest = server.Read()) {
            seen.push_back(*rest);
            matched.push_back(false);
        }
        // Every answer was asked for.
        for (std::size_t i = 0; i < seen.size(); ++i) {
            // Notifications have no id and may go unmatched. A second answer to one request, or an
            // answer to a notification, carries an id and fails here.
            EXPECT_TRUE(matched[i] || !seen[i].contains("id")) << seen[i].dump();
        }
    }
}

// Edits sent as ranges, as editors send them, bring the diagnostics of the quest as it now reads.
TEST_F(LspProtocol, RangedEditsBringFreshDiagnostics) {
    // Builds an edit within one line; equal from and to insert without removing anything.
    // json::array is spelled out because braces around a single json value may be taken as a copy
    // rather than an array.
    const auto edit = [&](int version, int line, int from, int to, const std::string& text) {
        const json range = {{"start", {{"line", line}, {"character", from}}},
                            {"end", {{"line", line}, {"character", to}}}};
        json change = json::object();
        change["range"] = range;
        change["text"] = text;
        return Notice("textDocument/didChange",
                      {{"textDocument", {{"uri", Uri("quest.qst")}, {"version", version}}},
                       {"contentChanges", json::array({change})}});
    };
    // Skips answers and the diagnostics of other files. When nothing more comes it returns null,
    // which has size 0 and differs from an empty array, so the checks below fail on it either way.
    const auto diagnostics = [&](ServerProcess& server) {
        for (;;) {
            const std::optional<json> m = server.Read();
            if (!m) return json();
            if ((*m)["method"] == "textDocument/publishDiagnostics" &&
                (*m)["params"]["uri"] == Uri("quest.qst"))
                return (*m)["params"]["diagnostics"];
        }
    };
    ServerProcess server(dir_);
    server.Write(Request(1, "initialize", json::object()) +
                 Open(":start\nпривет\nend\n:room\nend\n"));
    json got = diagnostics(server);
    ASSERT_EQ(got.size(), 1u) << got.dump();
    EXPECT_EQ(got[0]["range"]["start"]["line"], 3);
    EXPECT_NE(got[0]["message"].get<std::string>().find("is not named"), std::string::npos);

    server.Write(edit(2, 1, 0, 0, "goto room\r\n"));
    EXPECT_EQ(diagnostics(server), json::array());

    server.Write(edit(3, 1, 5, 9, "hall"));
    got = diagnostics(server);
    ASSERT_EQ(got.size(), 2u) << got.dump();
    EXPECT_EQ(got[0]["range"]["start"]["line"], 1);
    EXPECT_NE(got[0]["message"].get<std::string>().find("\"hall\""), std::string::npos);
    EXPECT_EQ(got[1]["range"]["start"]["line"], 4);
}

// A completion returns at most 200 items, those that begin with the typed text as typed
// first, then in another letter case, then the rest, and says when it left some out.
TEST_F(LspProtocol, CompletionIsCappedAndRankedByWhatIsTyped) {
    // With start there are 371 labels, well over the cap. Both "goto Ro" and "goto ha" are 7
    // characters long, so character 7 is the place right after the typed letters.
    std::string quest = ":start\ngoto Ro\ngoto ha\nend\n";
    for (int n = 0; n < 150; ++n) quest += ":hall" + std::to_string(n) + "\n";
    for (int n = 0; n < 120; ++n) quest += ":room" + std::to_string(100 + n) + "\n";
    for (int n = 0; n < 100; ++n) quest += ":Room" + std::to_string(n) + "\n";
    ServerProcess server(dir_);
    server.Write(Request(1, "initialize", json::object()) + Open(quest) +
                 Request(2, "textDocument/completion", At(1, 7)) +
                 Request(3, "textDocument/completion", At(2, 7)) +
                 Request(4, "textDocument/completion", At(3, 0)));
    // Collected by id, because diagnostics may arrive among the four answers.
    std::map<int, json> answers;
    while (answers.size() < 4) {
        const std::optional<json> m = server.Read();
        ASSERT_TRUE(m);
        if (m->contains("id")) answers[(*m)["id"].get<int>()] = (*m)["result"];
    }
    const auto labels = [](const json& result) {
        std::vector<std::string> out;
        for (const json& item : result["items"]) out.push_back(item["label"]);
        return out;
    };
    const std::vector<std::string> ro = labels(answers[2]);
    // The 100 labels beginning with Ro as typed fill places 0 to 99. The first 100 of the 120
    // beginning with ro take the rest, so room199 is last, and the other 20 are left out with hall
    // and start.
    ASSERT_EQ(ro.size(), 200u);
    EXPECT_TRUE(answers[2]["isIncomplete"].get<bool>());
    EXPECT_EQ(ro[0], "Room0");
    EXPECT_EQ(ro[99], "Room99");
    EXPECT_EQ(ro[100], "room100");
    EXPECT_EQ(ro[199], "room199");
    // Fewer that begin so than the cap: the others follow them.
    const std::vector<std::string> ha = labels(answers[3]);
    ASSERT_EQ(ha.size(), 200u);
    // All 150 hall labels fit, leaving 50 places. These go to the others in the order the quest
    // defines them: start from its first line, then room100.
    EXPECT_EQ(ha[149], "hall149");
    EXPECT_EQ(ha[150], "start");
    EXPECT_EQ(ha[151], "room100");
    // Nothing typed: keywords and variables, all of them.
    EXPECT_FALSE(answers[4]["isIncomplete"].get<bool>());
    // This quest sets no variables, so the count is that of the keywords alone.
    EXPECT_EQ(answers[4]["items"].size(), StatementKeywords().size());
}

// A text updated by its changed lines maps positions as the same text read afresh.
TEST(LspSourceText, UpdateMapsPositionsAsAFreshText) {
    // Mixes one-byte and two-byte letters, an empty line and a last line without a line end, so
    // the edits begin from varied lines.
    std::string text = "первая\r\nsecond\r\nтретья строка\r\n\r\nlast";
    cli::lsp::SourceText kept(text);
    // The fixed seed makes a failing step number repeatable with the same standard library.
    std::mt19937 random(7);
    // A lone "\r" or "\n" can join with a neighbour into one line end or split an existing pair,
    // which changes lines beside the edit. The empty piece makes a pure deletion.
    const std::vector<std::string> pieces = {"ж", "a", "\r\n", "\n", "", "😀", "\r"};
    for (int step = 0; step < 300; ++step) {
        // The upper bound is inclusive, so text can also be added at the very end.
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
        std::size_t gone = std::uniform_int_distribution<std::size_t>(0, 3)(random);
        gone = std::min(gone, text.size() - at);
        // Whole characters only: the editor's text stays UTF-8.
        std::size_t from = at, to = at + gone;
        while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) --from;
        while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) ++to;
        text.replace(from, to - from, pieces[step % pieces.size()]);
        // Update gets the complete new text and is not told where it changed. The same object goes
        // through all 300 steps, so an error in one would carry into the later ones.
        kept.Update(text);
        const cli::lsp::SourceText fresh(text);
        ASSERT_EQ(kept.EditorLines(), fresh.EditorLines()) << step;
        for (int line = 0; line < fresh.EditorLines(); ++line) {
            ASSERT_EQ(kept.EditorLine(line), fresh.EditorLine(line)) << step;
            ASSERT_EQ(kept.Utf16Length(line), fresh.Utf16Length(line)) << step;
        }
        // Lines count from 1 here, unlike in the loop above, and the last one tried lies just past
        // the end. Columns 0, 3 and 6 can also exceed a short line, so both objects must treat
        // such places alike.
        for (int line = 1; line <= fresh.EditorLines() + 1; ++line) {
            for (int column = 0; column < 8; column += 3) {
                const cli::lsp::Position a = kept.ToPosition(line, column);
                const cli::lsp::Position b = fresh.ToPosition(line, column);
                ASSERT_EQ(a.line, b.line) << step;
                ASSERT_EQ(a.character, b.character) << step;
                // Both positions are equal by now, so this compares only the way back from a
                // position.
                ASSERT_EQ(kept.FromPosition(a), fresh.FromPosition(b)) << step;
            }
        }
    }
}

// Hovering over a statement shows the manual's own words for it.
TEST(LspHelp, KeywordTextsAreTheManuals) {
    std::ifstream in(TAVRIN_SOURCE_DIR "/doc/manual/index.html");
    std::stringstream html;
    html << in.rdbuf();
    // Tags go before the entities are decoded; otherwise a decoded "<" and ">" would look like a
    // tag and be removed with the text between them.
    std::string text = std::regex_replace(html.str(), std::regex("<[^>]*>"), "");
    for (const auto& [entity, character] :
         {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&nbsp;", " "}}) {
        ReplaceAll(text, entity, character);
    }
    // The manual's source may break a line anywhere between words, so each run of white space
    // becomes one space before the phrases are sought.
    text = std::regex_replace(text, std::regex("\\s+"), " ");
    for (const KeywordHelp& k : StatementKeywords()) {
        EXPECT_NE(text.find(k.usage), std::string::npos) << k.usage;
        EXPECT_NE(text.find(k.text), std::string::npos) << k.keyword << ": " << k.text;
    }
}

}  // namespace
}  // namespace tavrin::testing
