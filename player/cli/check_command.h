#pragma once
// tavrin-cli check: a quest's faults, compiler style.

#include <iosfwd>
#include <string>
#include <vector>

namespace tavrin::tools {
struct CheckReport;
}

namespace tavrin::cli {

// The findings as one JSON object for editors:
// {"findings":[{"file","line","kind","text"}...],"warnings","notes"[,"error"]}.
std::string FindingsJson(const tools::CheckReport& report);

// "check [--json] QUEST": exit code 0 when clean or only notes, 1 with warnings, 2 when the
// quest cannot be read or the arguments are wrong.
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tavrin::cli
