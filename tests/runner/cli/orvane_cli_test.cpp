// orvane-cli as a player runs it: a game, commands on standard input or in a walk file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Starts the built program as a child process for each run and judges it only by its exit code and
// the bytes it wrote. The fixture gives each test a folder of its own; run() puts the input in a
// file there, binds the child's three standard streams to files, waits, and loads both outputs
// into a Result. Since the streams are files and not pipes, a child with much output cannot block
// on a reader. The tests then look for fragments of that text.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    // Stays -1 when the spawn fails or a signal ends the child, so neither can pass for one of the
    // expected codes 0, 1 and 2.
    int exit = -1;
    std::string out, err;
};

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        // The random suffix keeps test processes that run at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("orvane-cli-test-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is handed to a child.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
    static std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Runs orvane-cli with `args`, `input` on standard input.
    Result run(std::vector<std::string> args, const std::string& input = "") {
        // Written even when input is empty: the child then meets end of file at its first read
        // instead of waiting on the terminal.
        std::string in = write("stdin.txt", input);
        std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
        // O_TRUNC matters when one test calls run() several times: the files are reused, and old
        // output must not show through.
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        args.insert(args.begin(), ORVANE_CLI);
        std::vector<char*> argv;
        // argv holds pointers into the strings of args, so the program name has to be inserted
        // before this loop; a later insert could move the strings.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        Result r;
        if (posix_spawn(&pid, ORVANE_CLI, &fa, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            // The output files are complete only once the child has ended, so the wait comes
            // before both reads.
            waitpid(pid, &status, 0);
            r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&fa);
        r.out = read(out);
        r.err = read(err);
        return r;
    }

    fs::path dir;
};

const std::string kSample = TAVRIN_SOURCE_DIR "/samples/orvane-demo.lua";
const std::string kWalk = TAVRIN_SOURCE_DIR "/samples/orvane-demo.walk";

TEST_F(CliTest, TheSampleWalksThroughToItsEndInPlainText) {
    Result r = run({"--walk", kWalk, kSample});
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.err, "");
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(r.out.rfind("Orvane, версия 1.25\nСторожка\nТесная комната", 0), 0u) << r.out;
    for (const char* shown :
         {"> помощь\nКоманды: осмотреться",
          "> :link сундук\nСундук заперт.\n\n> :link в сад\nСтарый сад\n",
          "> Взять ключ\nВы подняли маленький медный ключ.\n", "Сундук открыт!\n", "— смотритель",
          "> don't panic\nНе понимаю «dont panic»."})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\n" << r.out;
    // Input that runs out leaves a last prompt, closed by a line break. Output shorter than four
    // bytes makes substr throw, which also fails the test.
    EXPECT_EQ(r.out.substr(r.out.size() - 4), "\n> \n");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST_F(CliTest, HtmlKeepsEveryAttributeAndAlignment) {
    Result r = run({"--format", "html", kSample},
                   ":link в сад\nвзять ключ\nидти сторожка\n:link сундук\n");
    EXPECT_EQ(r.exit, 0);
    EXPECT_EQ(r.out.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(r.out.substr(r.out.size() - 8), "</html>\n");
    for (const char* kept : {
             "background: #faf6e8",
             "<p><span style=\"color: #000000; font-size: 12pt; font-weight: bold\">Orvane, версия "
             "1.25</span></p>",
             "<p style=\"text-align: center\"><span style=\"color: #6e320a; font-size: 18pt; "
             "font-weight: bold\">Сторожка</span>",
             "<span class=\"link\" style=\"color: #0000be; font-size: 12pt; text-decoration: "
             "underline\">сундук</span>",
             "font-size: 24pt; font-weight: bold\">Сундук открыт!",
             "font-style: italic\">Вы подняли",
             "<p style=\"text-align: right\"><span style=\"color: #000000; font-size: 12pt; "
             "font-style: italic\">— смотритель",
             "<span style=\"color: #000000; font-size: 12pt\">&gt; взять ключ</span>",
         })
        EXPECT_NE(r.out.find(kept), std::string::npos) << kept;
}

TEST_F(CliTest, AnsiShowsColoursAndStyles) {
    std::string game = write("g.lua",
                             "font.bold = true font.color(255, 0, 0) print('red') font.clear()"
                             " font.link = true print('go') font.link = false print('.')");
    Result r = run({"--format", "ansi", game});
    // Each style change starts from a reset (0), then adds bold (1) and a foreground colour (38).
    // The colour's own numbers are left open; the next check only wants the sequence to end right
    // before "red".
    EXPECT_NE(r.out.find("\x1b[0;1;38;"), std::string::npos);
    EXPECT_NE(r.out.find("mred"), std::string::npos);
    EXPECT_NE(r.out.find("\x1b[0;4mgo"), std::string::npos);
    EXPECT_NE(r.out.find("\x1b[0m."), std::string::npos);
}

TEST_F(CliTest, LinksCommandsAndReloadsBetweenCommands) {
    std::string game = write("g.lua", R"lua(
runs = (runs or 0) + 1
function parse(s)
  if s == "edit" then
    local f = io.open("g.lua", "a") f:write("\nprint('edited')") f:close()
  end
  print("[" .. s .. "]")
end
function URLCLICK(s) print("<" .. s .. ">") end
font.link = true print("a]]b") font.link = false print(" runs " .. runs) io.write("to stderr")
)lua");
    // An hour-old time makes the append done by "edit" show as a change even where file times are
    // coarse.
    fs::last_write_time(game, fs::file_time_type::clock::now() - std::chrono::hours(1));
    Result r = run({game}, ":link a]]b\n:link nowhere\nedit\nlook\n");
    EXPECT_EQ(r.exit, 0);
    // No echo of ":link nowhere" stands between the two prompts: a link that is not found leaves
    // standard output alone and is reported on standard error.
    EXPECT_NE(r.out.find("> :link a]]b\n<a]]b>\n> edit\n[edit]\n\n> "), std::string::npos) << r.out;
    // "runs 2" shows that the reload ran the file again in the same Lua state, where the global
    // had survived. The appended print follows directly, as print adds no line break here.
    EXPECT_NE(r.out.find("загружается заново.\na]]b runs 2edited\n> look\n[look]"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("no link \"nowhere\""), std::string::npos);
    EXPECT_NE(r.err.find("to stderr"), std::string::npos);
    EXPECT_EQ(r.out.find("to stderr"), std::string::npos);
}

TEST_F(CliTest, ExitCodes) {
    // A game that cannot be opened gives 1; a wrong format or no game at all gives 2.
    EXPECT_EQ(run({(dir / "missing.lua").string()}).exit, 1);
    EXPECT_EQ(run({"--format", "rtf", kSample}).exit, 2);
    EXPECT_EQ(run({}).exit, 2);
    Result r = run({kSample});  // input ends at once
    EXPECT_EQ(r.exit, 0);
    EXPECT_NE(r.out.find("Сторожка"), std::string::npos);
}

}  // namespace
