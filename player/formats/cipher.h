// The enciphered quest format: a fixed byte substitution that is its own inverse.
#pragma once

#include <string>
#include <string_view>

namespace tavrin::formats {

// Format constants, the same for every writer and reader of ".qs1" files: codes from the
// threshold up are mirrored within [threshold, 255]; line breaks and tabs stay readable.
inline constexpr int kShifrThreshold = 32;
inline constexpr int kShifrConstant = kShifrThreshold + 255;

std::string ShifrText(std::string_view text);

}  // namespace tavrin::formats
