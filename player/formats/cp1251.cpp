/*
 * Converts text between Windows-1251 and UTF-8 and searches it without regard to letter case. Both
 * conversions go through code points, and what has no counterpart in Windows-1251 becomes a
 * question mark. The searches compare single folded bytes, so they need Windows-1251 text, not
 * UTF-8. The prefix test, the count and the removal all rest on FindNoCase.
 */
#include "player/formats/cp1251.h"

namespace tavrin::formats {

static_assert(FoldByte('Q') == 'q');
static_assert(Cp1251("Я").view() == "\xDF");
static_assert(FoldByte('\xDF') == '\xFF');
static_assert(FoldByte('\xA8') == '\xB8');  // the letter Yo

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        char32_t cp = CodePointOf(static_cast<unsigned char>(c));
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // The letter U+042F splits into 0x10 and 0x2F, giving the bytes D0 AF.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80             ? 1
                          : (b & 0xE0) == 0xC0 ? 2
                          : (b & 0xF0) == 0xE0 ? 3
                          : (b & 0xF8) == 0xF0 ? 4
                                               : 0;
        // A stray continuation byte or a sequence cut off by the end costs one question mark per
        // byte.
        if (len == 0 || i + len > text.size()) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four.
        char32_t cp = len == 1 ? b : b & (0x7F >> len);
        bool ok = true;
        for (std::size_t k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        int byte = ok ? Cp1251ByteOf(cp) : -1;
        out += byte < 0 ? '?' : static_cast<char>(byte);
        // After a malformed sequence only one byte is skipped, so a good character right behind it
        // is not swallowed.
        i += ok ? len : 1;
    }
    return out;
}

std::size_t FindNoCase(std::string_view text, std::string_view pattern, std::size_t from) {
    if (pattern.empty()) return from <= text.size() ? from : std::string_view::npos;
    if (pattern.size() > text.size()) return std::string_view::npos;
    const char first = FoldByte(pattern[0]);
    for (std::size_t i = from; i + pattern.size() <= text.size(); ++i) {
        if (FoldByte(text[i]) != first) continue;
        std::size_t k = 1;
        while (k < pattern.size() && FoldByte(text[i + k]) == FoldByte(pattern[k])) ++k;
        if (k == pattern.size()) return i;
    }
    return std::string_view::npos;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // Cutting the text to the prefix's length leaves position 0 as the only possible match.
    return text.size() >= prefix.size() && FindNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

std::size_t CountNoCase(std::string_view text, std::string_view pattern) {
    // An empty pattern matches everywhere without moving on, so the loop below would never end.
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
    for (std::size_t at = FindNoCase(text, pattern); at != std::string_view::npos;
         at = FindNoCase(text, pattern, pos)) {
        out.append(text.substr(pos, at - pos));
        // Text that closes up is not searched again: taking "ab" out of "aabb" leaves "ab".
        pos = at + pattern.size();
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace tavrin::formats
