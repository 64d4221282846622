#include "player/cli/cli.h"

#include <charconv>
#include <fstream>
#include <iostream>

#include "player/cli/play.h"
#include "player/formats/check.h"
#include "player/formats/tools.h"
#include "player/values/text.h"

namespace tavrin::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  tavrin-cli play [options] QUEST    play a quest (.qst, .qs1, .qs3) in the terminal\n"
    "  tavrin-cli compress|encipher|decode|analyse FILE    the quest tools\n"
    "  tavrin-cli check [--json] QUEST    report a quest's faults as FILE:LINE: warning|note: TEXT;\n"
    "                          exit 1 when there are warnings (--json: one object for editors)\n"
    "  tavrin-cli --help\n"
    "\n"
    "Options of play:\n"
    "  --walk FILE             take the actions from FILE (\"-\": standard input), one per line;\n"
    "                          empty lines and lines starting with \"#\" are skipped\n"
    "  --json                  one JSON object per line for every stop instead of the screen\n"
    "  --vars                  with --json: the quest's variables too\n"
    "  --seed N                seed the random numbers\n"
    "  --decimal-separator C   \",\" or \".\" (default: the locale's)\n"
    "  --option NAME=on|off    mark, Zvuk, Music, pic, clocwindow\n"
    "\n"
    "Actions:\n"
    "  N                       choose button row N\n"
    "  new | open PATH         start the quest again | open another quest\n"
    "  input TEXT              type TEXT into the input line and press Enter\n"
    "  key CODE                press the key with that virtual-key code\n"
    "  answer TEXT             the reply to the next input dialog\n"
    "  msgbox N                the button pressed in the next message box (1 OK ... 7 No)\n"
    "  savefile NAME           the file name given to the next save dialog\n"
    "  load PATH               restore a saved game\n"
    "  use ITEM [ACTION]       an inventory action (default \"Осмотреть\"; ITEM INV: the heading)\n"
    "  click N [X Y [BUTTON]]  a press on picture N at X, Y (pixels), button 1, 2 or 4\n"
    "Interactively, Enter alone answers a key wait, and a number or a line that is no other\n"
    "action answers an input wait; end of input (Ctrl-D) quits.\n";

int Usage(std::ostream& err, const std::string& problem) {
    err << "tavrin-cli: " << problem << " (see tavrin-cli --help)\n";
    return 2;
}

const char* const kOptionNames[] = {"mark", "Zvuk", "Music", "pic", "clocwindow"};

int PlayCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                std::ostream& err) {
    PlayOptions options;
    std::string walk;
    bool have_quest = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--walk") {
            if (!value(walk)) return Usage(err, "--walk needs a file");
            options.walk = true;
        } else if (a == "--json") {
            options.json = true;
        } else if (a == "--vars") {
            options.vars = true;
        } else if (a == "--seed") {
            std::uint32_t seed = 0;
            if (!value(v)) return Usage(err, "--seed needs a number");
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (v.empty() || ec != std::errc() || p != v.data() + v.size()) {
                return Usage(err, "--seed needs a number from 0 to 4294967295, not " + v);
            }
            options.seed = seed;
        } else if (a == "--decimal-separator") {
            if (!value(v) || (v != "," && v != "."))
                return Usage(err, "--decimal-separator takes \",\" or \".\"");
            options.decimal_separator = v[0];
        } else if (a == "--option") {
            if (!value(v)) return Usage(err, "--option needs NAME=on|off");
            const std::size_t eq = v.find('=');
            const std::string name = v.substr(0, eq);
            const std::string state = eq == std::string::npos ? std::string() : v.substr(eq + 1);
            const char* known = nullptr;
            for (const char* n : kOptionNames) {
                if (EqualsNoCase(n, name)) known = n;
            }
            if (!known || (state != "on" && state != "off")) {
                return Usage(
                    err, "--option takes mark, Zvuk, Music, pic or clocwindow =on|off, not " + v);
            }
            options.options.emplace_back(known, state == "on");
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return Usage(err, "unknown option " + a);
        } else if (!have_quest) {
            options.quest = a;
            have_quest = true;
        } else {
            return Usage(err, "more than one quest given");
        }
    }
    if (!have_quest) return Usage(err, "play needs a quest file");
    if (!options.walk || walk == "-") return Play(options, in, out, err);
    std::ifstream file(walk, std::ios::binary);
    if (!file) {
        err << "tavrin-cli: cannot read the walkthrough " << walk << "\n";
        return 2;
    }
    return Play(options, file, out, err);
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    if (args.empty()) return Usage(err, "no command");
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command == "play") return PlayCommand(args, in, out, err);
    if (command == "check") return formats::RunCheck(args, out, err);
    if (command == "compress" || command == "encipher" || command == "decode" ||
        command == "analyse") {
        return formats::RunQuestTool(args, out, err);
    }
    return Usage(err, "unknown command " + command);
}

}  // namespace tavrin::cli
