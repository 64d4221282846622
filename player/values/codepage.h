#pragma once
// Code page 866 (DOS) quest text detection and conversion to Windows-1251.

#include <string>
#include <string_view>

namespace tavrin {

std::string Cp866ToCp1251(std::string_view s);
// Converts the text when its first 1000 bytes look like code page 866.
std::string DosToWinIfNeeded(std::string text);

}  // namespace tavrin
