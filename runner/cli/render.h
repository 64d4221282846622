// The console model as the terminal shows it: plain text, ANSI styles, or one HTML page.
#pragma once

#include <string>

#include "runner/core/console.h"

namespace orvane::cli {

std::string renderText(const ConsoleModel& model, int from, int to);

struct AnsiOptions {
    bool trueColor = true;  // 24-bit colours; otherwise the 256-colour palette
};
// Ends with the default style restored.
std::string renderAnsi(const ConsoleModel& model, int from, int to, const AnsiOptions& options);

std::string renderHtml(const ConsoleModel& model, const std::string& title);

}  // namespace orvane::cli
