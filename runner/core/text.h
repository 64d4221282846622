// Game text: the bytes a Lua game works in, and their conversion to the console's UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// A game file is Windows-1251, unless it is valid UTF-8 and holds non-ASCII characters:
// then it is taken as UTF-8.
enum class GameEncoding { Cp1251, Utf8 };

bool isUtf8WithNonAscii(std::string_view bytes);
GameEncoding detectEncoding(std::string_view bytes);

std::u16string cp1251ToUtf16(std::string_view bytes);
std::string utf16ToCp1251(std::u16string_view text);  // unmappable characters become '?'
std::u16string utf8ToUtf16(std::string_view bytes);   // malformed bytes become U+FFFD
std::string utf16ToUtf8(std::u16string_view text);

std::u16string decodeGameText(std::string_view bytes, GameEncoding enc);
std::string encodeGameText(std::u16string_view text, GameEncoding enc);

// The bytes of a game text as UTF-8 (for the terminal and file names).
std::string gameTextToUtf8(std::string_view bytes, GameEncoding enc);

// Lower case, Latin and Cyrillic alike (and any other script the C library knows).
std::u16string toLowerText(std::u16string_view text);

}  // namespace orvane
