#pragma once
// Windows-1251 text helpers: letter case, collation, UTF-8 conversion, trimming.
// Quest text is kept as Windows-1251 bytes in std::string; every case-insensitive
// comparison in the player goes through these.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tavrin {

unsigned char LowerChar(unsigned char c);
unsigned char UpperChar(unsigned char c);
inline char LowerChar(char c) {
    return static_cast<char>(LowerChar(static_cast<unsigned char>(c)));
}
inline char UpperChar(char c) {
    return static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
}

std::string FoldCase(std::string_view s);  // lower case, Latin and Cyrillic
std::string UpperCase(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);
// Position of needle in hay at or after from, ignoring case; npos when absent.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0);
std::size_t HashNoCase(std::string_view s);

// Collation of text comparisons: other characters, then digits, Latin, Cyrillic
// (Ё between Е and Ж), letter case ignored. Negative, zero or positive.
int CollateCompare(std::string_view a, std::string_view b);
// A character's place in that collation.
unsigned CollateWeight(unsigned char c);

std::string Cp1251ToUtf8(std::string_view s);
// Characters with no Windows-1251 form (and invalid sequences) become "?".
std::string Utf8ToCp1251(std::string_view s);
bool IsValidUtf8(std::string_view s);
bool HasNonAscii(std::string_view s);
// How many bytes two texts have in common at their start, and then at their end (the two
// never overlapping): where an edit changed a text.
std::pair<std::size_t, std::size_t> CommonEnds(std::string_view a, std::string_view b);

// Blanks are spaces only, as the quest language trims.
std::string_view TrimBlanks(std::string_view s);
std::string_view TrimLeftBlanks(std::string_view s);
std::string_view TrimRightBlanks(std::string_view s);

void ReplaceAll(std::string& s, std::string_view from, std::string_view to);
void ReplaceAllNoCase(std::string& s, std::string_view from, std::string_view to);

struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return HashNoCase(s); }
};
struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

// Windows-1251 bytes of a UTF-8 literal, for the player's own Russian texts.
std::string W(std::string_view utf8);

}  // namespace tavrin
