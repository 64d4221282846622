#pragma once
// Quest text in tests: written in UTF-8 with "\n", stored as the player reads it.

#include <string>
#include <string_view>

#include "player/values/text.h"

namespace tavrin::testing {

// Quest text as an author writes it: UTF-8 here, Windows-1251 with CR LF on disk.
inline std::string QuestBytes(std::string_view utf8) {
    std::string out;
    for (char c : W(utf8)) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Windows-1251 text of the player as UTF-8 with "\n" line ends.
inline std::string Utf8(std::string_view cp1251) {
    std::string s = Cp1251ToUtf8(cp1251);
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        out += s[i];
    }
    return out;
}

}  // namespace tavrin::testing
