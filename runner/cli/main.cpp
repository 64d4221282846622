// orvane-cli: plays a Lua game in the terminal.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "runner/cli/render.h"
#include "runner/core/console.h"
#include "runner/core/runner.h"
#include "runner/core/text.h"
#include "tavrin_version.h"

namespace {

using namespace orvane;

enum class Format { Text, Ansi, Html };

const char* kUsage =
    "usage: orvane-cli [options] GAME\n"
    "Plays the Lua game GAME in the terminal, one command a line; a line \":link TEXT\"\n"
    "clicks the link whose text is TEXT.\n"
    "  --format text|ansi|html  plain text (default when not on a terminal), ANSI colours\n"
    "                           and styles (default on a terminal), or the whole console as\n"
    "                           one HTML page at the end\n"
    "  --walk FILE              read the commands from FILE instead of standard input\n"
    "  --help                   show this help\n"
    "  --version                show the version\n";

// Tracks how much of the console has already reached the stream, so that each flush adds only the
// new tail. In Html format nothing is written before finish, because the page is built from the
// whole model.
class Output {
  public:
    Output(FILE* out, Format format, bool echoInput)
        : out_(out), format_(format), echoInput_(echoInput) {
        // An unset COLORTERM, or any value but these two, turns 24-bit colour off, although
        // AnsiOptions starts with it on.
        const char* ct = std::getenv("COLORTERM");
        ansi_.trueColor =
            ct && (std::strcmp(ct, "truecolor") == 0 || std::strcmp(ct, "24bit") == 0);
    }

    // Writes what the console gained since the last flush.
    void flush(const ConsoleModel& model) {
        if (format_ == Format::Html) return;
        int end = model.length();
        if (emitted_ < end) {
            write(format_ == Format::Ansi ? cli::renderAnsi(model, emitted_, end, ansi_)
                                          : cli::renderText(model, emitted_, end));
        }
        // This also lowers the count when the console has become shorter than what was written, so
        // that later text is measured from the new end.
        emitted_ = end;
    }
    // The typed command: a terminal has echoed it and its line break already.
    void typed(const ConsoleModel& model) {
        // Must run between typing the command and pressing Enter: the length then covers the
        // command, and the 1 stands for the line break still to come, so 40 characters give 41.
        // Run after Enter, it would also skip the game's answer. With echoInput_ set the count
        // stays, and the next flush prints the command from the model.
        if (!echoInput_) emitted_ = model.length() + 1;
    }
    // Text this output showed is gone from the console (a link click takes the prompt):
    // carry on from there, after the line that was read.
    void retracted(int position, const std::string& line) {
        if (format_ == Format::Html || emitted_ <= position) return;
        if (echoInput_) write(line + "\n");
        // With the prompt at 100 and 102 characters written, the count falls back to 100, and the
        // next flush writes what now stands from there on.
        emitted_ = position;
    }
    void finish(const ConsoleModel& model, const std::string& title) {
        if (format_ == Format::Html) {
            write(cli::renderHtml(model, title));
        } else {
            flush(model);
            write("\n");
        }
    }

  private:
    void write(const std::string& s) {
        std::fwrite(s.data(), 1, s.size(), out_);
        std::fflush(out_);
    }

    FILE* out_;
    Format format_;
    bool echoInput_;
    cli::AnsiOptions ansi_;
    int emitted_ = 0;
};

// The link run whose text is `text`, the newest first; -1 when there is none.
int findLink(const ConsoleModel& model, const std::u16string& text) {
    int found = -1;
    // Neighbouring link characters form one run, so two links with nothing between them are
    // compared as a single text. The scan goes on to the end, letting a later match replace an
    // earlier one. An empty text matches nothing, as a run holds at least one character.
    for (int i = 0, len = model.length(); i < len;) {
        if (!model.isLink(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < len && model.isLink(j)) ++j;
        if (model.text(i, j) == text) found = i;
        i = j;
    }
    return found;
}

std::u16string decodeLine(const std::string& line) {
    if (isUtf8WithNonAscii(line)) return utf8ToUtf16(line);
    return cp1251ToUtf16(line);  // ASCII, or a walk file written in Windows-1251
}

}  // namespace

int main(int argc, char** argv) {
    // Stays empty unless --format is given, since the default depends on whether the output is a
    // terminal, which is found out further down.
    std::optional<Format> format;
    std::string walk, game;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--version") {
            std::cout << "orvane-cli " TAVRIN_VERSION "\n";
            return 0;
        } else if (a == "--format" && i + 1 < argc) {
            std::string f = argv[++i];
            if (f == "text")
                format = Format::Text;
            else if (f == "ansi")
                format = Format::Ansi;
            else if (f == "html")
                format = Format::Html;
            else {
                std::cerr << "orvane-cli: unknown format " << f << "\n" << kUsage;
                return 2;
            }
        } else if (a == "--walk" && i + 1 < argc) {
            walk = argv[++i];
        } else if (a == "--" && i + 1 < argc && game.empty()) {
            // After "--" the next argument is the game even when its name begins with a dash.
            game = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            // An option that lacks its value, such as a final --walk, also ends up here; a lone
            // "-" does not and is taken as the game's name.
            std::cerr << "orvane-cli: unknown option " << a << "\n" << kUsage;
            return 2;
        } else if (game.empty()) {
            game = a;
        } else {
            std::cerr << "orvane-cli: more than one game\n" << kUsage;
            return 2;
        }
    }
    if (game.empty()) {
        std::cerr << kUsage;
        return 2;
    }
    // Opened only to report an unreadable game before anything starts; the stream closes at the
    // end of this statement.
    if (std::ifstream probe(game, std::ios::binary); !probe) {
        std::cerr << "orvane-cli: cannot open " << game << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    std::ifstream walkFile;
    if (!walk.empty()) {
        walkFile.open(walk, std::ios::binary);
        if (!walkFile) {
            std::cerr << "orvane-cli: cannot open " << walk << ": " << std::strerror(errno) << "\n";
            return 1;
        }
    }
    std::istream& in = walk.empty() ? std::cin : walkFile;

    // The console is standard output; what the game writes there itself (io.write) goes to
    // standard error, as it never reaches the window's console either.
    int consoleFd = dup(STDOUT_FILENO);
    // The duplicate is taken before descriptor 1 is redirected, so consoleOut still leads to the
    // real standard output afterwards.
    FILE* consoleOut = consoleFd >= 0 ? fdopen(consoleFd, "w") : nullptr;
    if (!consoleOut || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("orvane-cli");
        return 1;
    }
    // Asks the duplicate, because descriptor 1 now leads to standard error.
    bool onTerminal = isatty(consoleFd);
    bool terminalInput = walk.empty() && isatty(STDIN_FILENO);
    // Commands are echoed unless both ends are terminals: with a walk file, piped input or
    // redirected output, the typed text would otherwise be missing from what is written.
    Output output(consoleOut, format.value_or(onTerminal ? Format::Ansi : Format::Text),
                  !(terminalInput && onTerminal));

    ConsoleModel model;
    Runner runner(model);
    PollingWatch watch;
    runner.start(game, &watch);
    output.flush(model);

    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Comes before the line is handled, so that a link is looked up in the console as it
        // stands after the check.
        if (runner.reloadCheck()) output.flush(model);
        // The prefix counts only at the very start and is six characters long, so ":link Open
        // door" looks for "Open door".
        if (line.rfind(":link ", 0) == 0) {
            std::u16string text = decodeLine(line.substr(6));
            int at = findLink(model, text);
            if (at < 0) {
                std::cerr << "orvane-cli: no link \"" << line.substr(6) << "\"" << std::endl;
                continue;
            }
            // The prompt begins two characters before the input. Its place is read before the
            // click, which changes the console and would leave no way to tell where the shown
            // prompt began.
            int prompt = std::max(0, runner.inputStart() - 2);
            runner.clickLink(at);
            output.retracted(prompt, line);
        } else {
            runner.typeText(decodeLine(line));
            output.typed(model);
            runner.keyDown(Key::Enter, false);
        }
        output.flush(model);
    }
    output.finish(model, game);
    std::fclose(consoleOut);
    return 0;
}
