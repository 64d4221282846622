// tavrin-cli check: the checker's findings as compiler lines or one JSON object.
#include "player/cli/check_command.h"

#include <optional>
#include <ostream>

#include "player/records/json.h"
#include "player/tools/check.h"

namespace tavrin::cli {

using records::JsonString;

// Builds the object in one pass, tallying kinds as it goes, which is why the totals follow the
// array. With no findings it gives {"findings":[],"warnings":0,"notes":0} and a newline.
std::string FindingsJson(const tools::CheckReport& report) {
    std::string out = "{\"findings\":[";
    // Every kind other than kWarning counts as a note.
    int warnings = 0, notes = 0;
    for (std::size_t i = 0; i < report.findings.size(); ++i) {
        const tools::Finding& f = report.findings[i];
        (f.kind == tools::FindingKind::kWarning ? warnings : notes)++;
        if (i > 0) out += ',';
        out += "{\"file\":" + JsonString(f.file);
        // KindName's text goes in unescaped, so it must hold no quote or backslash.
        out += ",\"line\":" + std::to_string(f.line) + ",\"kind\":\"" + tools::KindName(f.kind) +
               "\",\"text\":" + JsonString(f.text);
        out += '}';
    }
    out += "],\"warnings\":" + std::to_string(warnings) + ",\"notes\":" + std::to_string(notes);
    if (!report.error.empty()) {
        out += ",\"error\":" + JsonString(report.error);
    }
    out += "}\n";
    return out;
}

// Returns 0 without warnings (notes alone don't count), 1 with them, 2 for bad arguments or a
// report with an error.
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool json = false;
    std::optional<std::string> quest;
    // args[0] is skipped unread; options and the quest may come in either order.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            // A lone "-" has size 1, so it misses this branch and is taken as the quest.
            err << "tavrin-cli: unknown option " << args[i] << " (see tavrin-cli --help)\n";
            return 2;
        } else if (quest) {
            err << "tavrin-cli: more than one quest given (see tavrin-cli --help)\n";
            return 2;
        } else {
            quest = args[i];
        }
    }
    if (!quest) {
        err << "tavrin-cli: check needs a quest file (see tavrin-cli --help)\n";
        return 2;
    }
    const tools::CheckReport report = tools::CheckQuest(*quest);
    if (json) {
        out << FindingsJson(report);
    } else {
        out << tools::FindingsText(report);
    }
    // Checked after the output, so findings are still written; an error outranks warnings, and
    // with --json it appears in both streams.
    if (!report.error.empty()) {
        err << "tavrin-cli: " << report.error << "\n";
        return 2;
    }
    return report.HasWarnings() ? 1 : 0;
}

}  // namespace tavrin::cli
