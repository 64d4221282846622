// The quest tools of the terminal player: compress, encipher, decode, analyse.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tavrin::formats {

// args[0] is the subcommand, args[1] the file. Output is UTF-8 apart from `decode`, which
// writes the quest's bytes unchanged. Returns the exit code: 0, or 1 after one line on `err`.
int RunQuestTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tavrin::formats
