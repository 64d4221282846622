// The quest tools as subcommands of tavrin-cli: compress, encipher, decode, analyse.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tavrin::cli {

// args[0] is the subcommand, args[1] the file. Output is UTF-8 apart from `decode`, which
// writes the quest's bytes unchanged. Returns the exit code: 0, or 1 after one line on `err`.
int RunQuestTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tavrin::cli
