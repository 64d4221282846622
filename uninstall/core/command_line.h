#pragma once

#include <ostream>
#include <string>

#include "uninstall/core/platform.h"

namespace uninstall {

inline constexpr const char* kQuietOption = "--quiet";

struct CommandLine {
    bool quiet = false;
    // Everything after the program's name (and the option), joined by blanks.
    std::string path;
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Removal without window or confirmation: prints the log and the final text to `out`,
// errors to `err`. Exit code 0 on completion, 1 when there is no file or it cannot be read.
int RunQuiet(const std::string& path, Platform& platform, std::ostream& out, std::ostream& err);

}  // namespace uninstall
