/*
 * Converts quest text between single-byte code pages byte for byte, so its length never changes,
 * and guesses from counts of one letter whether a text needs it.
 */
#include "player/values/codepage.h"

#include <algorithm>

#include "player/values/codepage_tables.h"

namespace tavrin {

namespace {

void Cp866ToCp1251InPlace(std::string& text) {
    for (char& ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // ASCII is common to both pages, so the table starts at 0x80.
        if (c >= 0x80) ch = static_cast<char>(tables::kCp866ToCp1251[c - 0x80]);
    }
}

}  // namespace

std::string Cp866ToCp1251(std::string_view s) {
    std::string out(s);
    Cp866ToCp1251InPlace(out);
    return out;
}

std::string DosToWinIfNeeded(std::string text) {
    // 0xAE is "о" in code page 866 but "®" in Windows-1251; 0xEE is "о" in Windows-1251.
    const std::size_t n = std::min<std::size_t>(text.size(), 1000);
    std::size_t dos = 0, win = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0xAE) ++dos;
        if (c == 0xEE) ++win;
    }
    // A tie, such as 0 to 0 in pure ASCII, leaves the text alone.
    if (dos > win) Cp866ToCp1251InPlace(text);
    return text;
}

}  // namespace tavrin
