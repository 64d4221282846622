// Two counting helpers of the analyser; Windows-1251 literals, conversion and case folding
// come from the value layer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "player/values/cp1251.h"
#include "player/values/text.h"

namespace tavrin::formats {

// The compile-time literals come from the value layer's one table.
using tavrin::Cp1251;
using tavrin::Cp1251Literal;

// Non-overlapping occurrences, scanning from the left.
std::size_t CountNoCase(std::string_view text, std::string_view pattern);
// Removes every non-overlapping occurrence in one left-to-right pass.
std::string RemoveAllNoCase(std::string_view text, std::string_view pattern);

}  // namespace tavrin::formats
