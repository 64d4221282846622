// Occurrences of a text, letter case ignored: counted or removed (the analyser's helpers).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "player/values/text.h"

namespace tavrin::tools {

// Non-overlapping occurrences, scanning from the left.
std::size_t CountNoCase(std::string_view text, std::string_view pattern);
// Removes every non-overlapping occurrence in one left-to-right pass.
std::string RemoveAllNoCase(std::string_view text, std::string_view pattern);

}  // namespace tavrin::tools
