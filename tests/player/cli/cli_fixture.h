/*
 * Runs the program named by TAVRIN_CLI as a child process in the test's temporary folder and
 * gathers its exit code and output. Play writes a quest and calls Walk, which adds the JSON
 * options, calls RunRaw and parses the output line by line; Stops() then picks the lines that
 * carry a screen. The standard streams pass through files in that folder, which each run
 * overwrites, so results are read into the CliResult before RunRaw returns.
 */
#pragma once
// Runs the built tavrin-cli on quests written to a private folder and reads its transcript.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/player/cli/json_reader.h"
#include "player/values/files.h"
#include "tests/player/quest_text.h"

namespace tavrin::testing {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
    std::vector<Json> lines;  // stdout, one JSON value per line
    // The stop lines only (no "message" or "ask" lines).
    std::vector<Json> Stops() const {
        std::vector<Json> stops;
        for (const Json& j : lines) {
            if (j.has("screen")) stops.push_back(j);
        }
        return stops;
    }
};

class CliTest : public ::testing::Test {
  protected:
    CliTest() { EXPECT_FALSE(dir_.empty()) << "no temporary folder"; }

    fs::path Write(const std::string& name, std::string_view utf8) {
        const fs::path p = dir_ / name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a program reads it.
        std::ofstream(p, std::ios::binary) << QuestBytes(utf8);
        return p;
    }

    // Runs the program in the test folder with `input` on standard input.
    CliResult RunRaw(const std::vector<std::string>& args, const std::string& input,
                     const std::vector<std::string>& env = {}) {
        const fs::path in = dir_ / ".stdin", out = dir_ / ".stdout", err = dir_ / ".stderr";
        std::ofstream(in, std::ios::binary) << input;
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child changes folder first, so relative quest names resolve there. It leaves
            // through _exit, as a plain exit would run the test process's own cleanup a second
            // time; 127 marks a failed setup or launch.
            if (::chdir(dir_.c_str()) != 0) ::_exit(127);
            const int fd_in = ::open(in.c_str(), O_RDONLY);
            const int fd_out = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int fd_err = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd_in < 0 || fd_out < 0 || fd_err < 0) ::_exit(127);
            ::dup2(fd_in, 0), ::dup2(fd_out, 1), ::dup2(fd_err, 2);
            // putenv keeps the pointer, which stays valid because env lives until execv. Only the
            // child's environment changes.
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv{const_cast<char*>(TAVRIN_CLI)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            // execv finds the end of the arguments by this null pointer.
            argv.push_back(nullptr);
            ::execv(TAVRIN_CLI, argv.data());
            ::_exit(127);
        }
        CliResult r;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child ended by a signal has no exit status and is reported as -1.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadAll(out);
        r.err = ReadAll(err);
        return r;
    }

    // Plays the quest file with the walkthrough in JSON form and reads every line.
    CliResult Walk(const std::string& quest, const std::string& walk,
                   std::vector<std::string> options = {}) {
        // The "-" makes the program read the walk from standard input; extra options go before the
        // quest path, which comes last.
        std::vector<std::string> args{"play", "--walk", "-", "--json"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(quest);
        CliResult r = RunRaw(args, walk);
        std::istringstream lines(r.out);
        std::string line;
        while (std::getline(lines, line)) {
            try {
                r.lines.push_back(JsonReader::Parse(line));
            } catch (const std::exception& e) {
                // A line that is not JSON fails the test but reading goes on; the line is left
                // out, so later entries move up by one.
                ADD_FAILURE() << e.what();
            }
        }
        return r;
    }

    // Writes quest.qst from the text and walks it.
    CliResult Play(std::string_view quest, const std::string& walk,
                   std::vector<std::string> options = {}) {
        Write("quest.qst", quest);
        return Walk("quest.qst", walk, std::move(options));
    }

    // Must stay above dir_: members are initialised in the order of declaration, and dir_ takes
    // its path from temp_.
    TempFolder temp_{"tavrin-cli-test"};
    const fs::path dir_ = temp_.path();
};

}  // namespace tavrin::testing
