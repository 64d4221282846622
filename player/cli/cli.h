#pragma once
// The command line of tavrin-cli: "play" and the quest tools.

#include <iosfwd>
#include <string>
#include <vector>

namespace tavrin::cli {

// args excludes the program name. Standard input is read for interactive play and "--walk -".
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace tavrin::cli
