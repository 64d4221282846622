/*
 * Turns the arguments of tavrin-cli into one run and its exit code. RunCli picks the handler by
 * the first argument and passes the list on whole, so PlayCommand starts reading at index 1.
 * PlayCommand fills a PlayOptions from left to right, stops at the first bad argument, and then
 * runs Play on standard input or on a walkthrough file. With --expect the transcript goes into a
 * buffer for ExpectTranscript instead of to the output. Wrong arguments end in Usage, which yields
 * exit code 2.
 */
#include "player/cli/cli.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

#include "player/cli/check_command.h"
#include "player/cli/expect.h"
#include "player/cli/lsp.h"
#include "player/cli/play.h"
#include "player/cli/tools.h"
#include "player/prefs/preferences.h"
#include "player/records/actions.h"
#include "player/prefs/settings.h"
#include "player/values/text.h"

namespace tavrin::cli {

namespace {

constexpr std::string_view kUsageStart =
    "Usage:\n"
    "  tavrin-cli play [options] QUEST    play a quest (.qst, .qs1, .qs3) in the terminal\n"
    "  tavrin-cli compress|encipher|decode|analyse FILE    the quest tools\n"
    "  tavrin-cli check [--json] QUEST    report a quest's faults as FILE:LINE: warning|note: TEXT;\n"
    "                          exit 1 when there are warnings (--json: one object for editors)\n"
    "  tavrin-cli lsp             serve editors as a language server for quests, over standard\n"
    "                          input and output: the checker's findings, labels to jump to,\n"
    "                          complete and rename\n"
    "  tavrin-cli --help | --version\n"
    "\n"
    "Options of play:\n"
    "  --walk FILE             take the actions from FILE (\"-\": standard input), one per line;\n"
    "                          empty lines and lines starting with \"#\" are skipped\n"
    "  --json                  one JSON object per line for every stop instead of the screen\n"
    "  --vars                  with --json: the quest's variables too\n"
    "  --seed N                seed the random numbers\n"
    "  --decimal-separator C   \",\" or \".\" (default: the locale's)\n"
    "  --option NAME=on|off    ";
// Then the options' names, and the rest.
constexpr std::string_view kUsageEnd =
    "\n"
    "  --patience SECONDS      a walk acts while the quest goes on by itself (a pause, or a\n"
    "                          run that never waits) once it has gone on this long without a\n"
    "                          stop (quest time, default 60)\n"
    "  --resume                continue the game left in the quest's autosave (the window's too)\n"
    "                          and keep it there at every stop\n"
    "  --record FILE           append every action taken (buttons, input, keys, dialog answers,\n"
    "                          inventory actions) to FILE as a walkthrough, after the seed of\n"
    "                          the random numbers and the options, so that it replays the game\n"
    "  --transcript FILE       write the game as it reads: the text shown, the buttons and each\n"
    "                          action taken (UTF-8)\n"
    "  --expect FILE           with --walk: compare the JSON transcript with the one in FILE;\n"
    "                          the first differing stop is shown side by side and the exit\n"
    "                          code is 1; a missing FILE is written\n"
    "\n";

// Returns the exit code besides printing, so a caller can leave with "return Usage(...)" in one
// step.
int Usage(std::ostream& err, const std::string& problem) {
    err << "tavrin-cli: " << problem << " (see tavrin-cli --help)\n";
    return 2;
}

// The names --option takes: the preferences' switches that reach the game.
std::string OptionNames() {
    // PlayCommand tests --option with the same SwitchReachesTheGame, so the help and the error
    // text list the names that are accepted. Change the two together.
    std::string names;
    for (const Switch& sw : Switches()) {
        if (!SwitchReachesTheGame(sw)) continue;
        if (!names.empty()) names += ", ";
        names += sw.name;
    }
    return names;
}

// Where the window keeps its autosaves too.
std::filesystem::path AutosaveFolder() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // When the link to the running program cannot be read, FindPlaces gets an empty path instead
    // of a program folder. The folder returned may be empty too, which --resume reports as an
    // error.
    return FindPlaces(ec ? std::filesystem::path() : program.parent_path()).autosave_folder;
}

// Parses everything before it opens or plays anything, so a wrong argument at the end leaves no
// half-done run. A repeated option overwrites the earlier value, while a second quest is refused.
int PlayCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
    PlayOptions options;
    std::string walk;
    std::string expect;
    bool have_quest = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves the loop's own index past it, so
        // the value is not parsed again as an option. It is taken whatever it looks like, which is
        // how "--walk -" gets its dash.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--walk") {
            if (!value(walk)) return Usage(err, "--walk needs a file");
            options.walk = true;
        } else if (a == "--record") {
            if (!value(v)) return Usage(err, "--record needs a file");
            options.record = v;
        } else if (a == "--transcript") {
            if (!value(v)) return Usage(err, "--transcript needs a file");
            options.transcript = v;
        } else if (a == "--expect") {
            if (!value(expect)) return Usage(err, "--expect needs a file");
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--resume") {
            options.autosave_folder = AutosaveFolder();
            if (options.autosave_folder.empty()) return Usage(err, "--resume finds no data folder");
        } else if (a == "--vars") {
            options.vars = true;
        } else if (a == "--seed") {
            std::uint32_t seed = 0;
            if (!value(v)) return Usage(err, "--seed needs a number");
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            // from_chars stops at the first character it cannot use, so the end pointer is
            // compared too: "7x" parses as 7 but leaves p at the x and is refused. "-1" fails
            // because the type is unsigned, and 4294967296 fails as out of range.
            if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
                return Usage(err, "--seed needs a number from 0 to 4294967295, not " + v);
            }
            options.seed = seed;
        } else if (a == "--patience") {
            unsigned seconds = 0;
            if (!value(v)) return Usage(err, "--patience needs a number of seconds");
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
            // The same whole-text test as for the seed, with an upper bound of one day. The value
            // is widened before it becomes milliseconds, so 86400 gives 86400000.
            if (v.empty() || ec != std::errc() || p != v.data() + v.size() || seconds > 86400) {
                return Usage(err, "--patience needs whole seconds from 0 to 86400, not " + v);
            }
            options.patience_ms = static_cast<std::int64_t>(seconds) * 1000;
        } else if (a == "--decimal-separator") {
            if (!value(v) || (v != "," && v != "."))
                return Usage(err, "--decimal-separator takes \",\" or \".\"");
            options.decimal_separator = v[0];
        } else if (a == "--option") {
            if (!value(v)) return Usage(err, "--option needs NAME=on|off");
            const std::size_t eq = v.find('=');
            const std::string name = v.substr(0, eq);
            const std::string state = eq == std::string::npos ? std::string() : v.substr(eq + 1);
            const Switch* known = SwitchNamed(name);
            // Without a "=" the name is the whole value and the state is empty, which fails here
            // like any state but "on" and "off". A switch that exists but does not reach the game
            // is refused as if it were unknown.
            if (!known || !SwitchReachesTheGame(*known) || (state != "on" && state != "off")) {
                return Usage(err, "--option takes one of " + OptionNames() + " =on|off, not " + v);
            }
            // Each Switch carries a pointer to its member of the preferences, so a new switch
            // needs no branch here.
            options.preferences.*(known->field) = state == "on";
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            // A lone "-" is not an option and falls through to be taken as the quest's name.
            return Usage(err, "unknown option " + a);
        } else if (!have_quest) {
            options.quest = a;
            have_quest = true;
        } else {
            return Usage(err, "more than one quest given");
        }
    }
    if (!have_quest) return Usage(err, "play needs a quest file");
    // Checked after the loop because --walk may come later on the command line than --expect.
    if (!expect.empty() && !options.walk) return Usage(err, "--expect needs --walk");
    // With --expect the transcript is compared instead of printed.
    const auto play = [&](std::istream& actions) {
        if (expect.empty()) return Play(options, actions, out, err);
        // The comparison works on JSON lines, so JSON is switched on even when --json was not
        // given.
        options.json = true;
        std::ostringstream transcript;
        const int code = Play(options, actions, transcript, err);
        // A play that fails returns its own code before the comparison, so its partial transcript
        // is neither compared nor written as a new expected file.
        return code != 0 ? code : ExpectTranscript(expect, transcript.str(), out, err);
    };
    // Without --walk the actions come interactively from the same stream that "--walk -" reads.
    if (!options.walk || walk == "-") return play(in);
    std::ifstream file(walk, std::ios::binary);
    if (!file) {
        err << "tavrin-cli: cannot read the walkthrough " << walk << "\n";
        return 2;
    }
    return play(file);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    if (args.empty()) return Usage(err, "no command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        // The switch names are joined in at run time between the two halves of the usage text,
        // followed by the help for the actions.
        out << kUsageStart << OptionNames() << kUsageEnd << records::kActionsHelp;
        return 0;
    }
    if (command == "play") return PlayCommand(args, in, out, err);
    if (command == "check") return RunCheck(args, out, err);
    if (command == "lsp") return RunLsp(args, in, out, err);
    if (command == "compress" || command == "encipher" || command == "decode" ||
        command == "analyse") {
        return RunQuestTool(args, out, err);
    }
    return Usage(err, "unknown command " + command);
}

}  // namespace tavrin::cli
