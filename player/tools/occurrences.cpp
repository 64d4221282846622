/*
 * Counts or removes matches by stepping FindNoCase along the text, resuming after each match.
 */
#include "player/tools/occurrences.h"

#include "player/values/cp1251.h"

namespace tavrin::tools {

static_assert(Cp1251("Я").view() == "\xDF");

std::size_t CountNoCase(std::string_view text, std::string_view pattern) {
    // An empty pattern would move the scan forward by nothing, so it is answered here.
    if (pattern.empty()) return 0;
    std::size_t count = 0;
    for (std::size_t at = FindNoCase(text, pattern); at != std::string_view::npos;
         at = FindNoCase(text, pattern, at + pattern.size())) {
        ++count;
    }
    return count;
}

std::string RemoveAllNoCase(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // Joined remainders are not searched again: removing "ab" from "aabb" leaves "ab".
    for (std::size_t at = FindNoCase(text, pattern); at != std::string_view::npos;
         at = FindNoCase(text, pattern, pos)) {
        out.append(text.substr(pos, at - pos));
        pos = at + pattern.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace tavrin::tools
