#pragma once
// The pieces of the JSON transcript: strings and numbers as JSON text.

#include <string>
#include <string_view>

namespace tavrin::cli {

// A JSON string literal (with its quotes) of UTF-8 text. CR LF becomes "\n";
// other control characters are escaped.
std::string JsonString(std::string_view utf8);

// A number's text form as a JSON number; text JSON cannot read as a number
// (an infinity, a stray form) becomes a JSON string instead.
std::string JsonNumber(std::string_view number_text);

}  // namespace tavrin::cli
