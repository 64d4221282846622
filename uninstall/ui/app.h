#pragma once

#include <string>

#include "uninstall/core/platform.h"

namespace uninstall::ui {

// The windowed program: confirmation, refusal without a path, then the window.
// Always returns 0.
int RunWindowed(const std::string& info_path, Platform& platform);

}  // namespace uninstall::ui
