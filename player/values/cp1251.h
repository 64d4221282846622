#pragma once
// Windows-1251 strings made at compile time from UTF-8 literals of our own sources, over
// the one table of the code page.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/text/cp1251.h"
#include "common/text/utf8.h"

namespace tavrin {

using common::text::Cp1251ByteOf;
using common::text::kCp1251ToUnicode;

template <std::size_t N>
struct Cp1251Literal {
    std::array<char, N> bytes{};
    std::size_t size = 0;
    constexpr std::string_view view() const { return {bytes.data(), size}; }
    std::string str() const { return std::string(view()); }
    constexpr operator std::string_view() const { return view(); }
};

// Cp1251("Привет"): the Windows-1251 bytes of a UTF-8 literal, checked at compile time.
template <std::size_t N>
consteval Cp1251Literal<N> Cp1251(const char (&utf8)[N]) {
    Cp1251Literal<N> out;
    const std::string_view text(utf8, N - 1);
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = common::text::DecodeUtf8(text, i, cp);
        const int byte = len ? Cp1251ByteOf(cp) : -1;
        if (byte < 0) throw "literal has a character outside Windows-1251";
        out.bytes[out.size++] = static_cast<char>(byte);
        i += len;
    }
    return out;
}

}  // namespace tavrin
