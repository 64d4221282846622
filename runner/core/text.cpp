/*
 * Converts a game's text between its bytes and the console's UTF-16, and lower-cases it.
 * detectEncoding judges the bytes, and the encoding it returns decides which pair of converters
 * decodeGameText and encodeGameText use. Input that cannot be converted does not stop the work:
 * U+FFFD or '?' takes its place, so a round trip can lose it. The functions share no state;
 * toLowerText alone keeps a cached locale.
 */
#include "runner/core/text.h"

#include <locale.h>

#include <clocale>
#include <cwctype>

#include "common/text/cp1251.h"
#include "common/text/utf8.h"

namespace orvane {

namespace {

using common::text::AppendUtf8;
using common::text::DecodeUtf8;

// The unassigned byte 0x98 stands for U+0098, so that it survives a round trip.
constexpr unsigned char kUnassigned = 0x98;

char16_t cp1251Char(unsigned char b) {
    if (b < 0x80) return b;
    if (b == kUnassigned) return kUnassigned;
    return common::text::kCp1251ToUnicode[b - 0x80];
}

// Negative when the code page lacks the character; utf16ToCp1251 writes '?' for that.
int cp1251Byte(char16_t c) {
    if (c == kUnassigned) return kUnassigned;
    return common::text::Cp1251ByteOf(c);
}

// A high surrogate at text[i] followed by a low one.
bool surrogatePairAt(std::u16string_view text, size_t i) {
    return text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
           text[i + 1] <= 0xDFFF;
}

// Serves toLowerText when the locale could not be created. Capitals lie at fixed distances from
// their small letters: U+0410 + 32 gives U+0430, and U+0401 + 80 gives U+0451.
char16_t lowerFallback(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c + 32;
    if (c >= 0x0410 && c <= 0x042F) return c + 32;
    if (c >= 0x0400 && c <= 0x040F) return c + 80;
    if (c == 0x0490) return 0x0491;
    return c;
}

}  // namespace

bool isUtf8WithNonAscii(std::string_view bytes) {
    bool nonAscii = false;
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        size_t len = DecodeUtf8(bytes, i, cp);
        // One malformed sequence rejects the whole text: in CF F0 the lead byte CF lacks its
        // continuation, so the game is read as Windows-1251.
        if (len == 0) return false;
        nonAscii |= len > 1;
        i += len;
    }
    return nonAscii;
}

GameEncoding detectEncoding(std::string_view bytes) {
    return isUtf8WithNonAscii(bytes) ? GameEncoding::Utf8 : GameEncoding::Cp1251;
}

std::u16string cp1251ToUtf16(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = cp1251Char(static_cast<unsigned char>(bytes[i]));
    return out;
}

std::string utf16ToCp1251(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (surrogatePairAt(text, i)) ++i;  // one character outside the code page, one '?'
        int b = cp1251Byte(c);
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        size_t len = DecodeUtf8(bytes, i, cp);
        if (len == 0) {
            out += u'\uFFFD';
            // Stepping a single byte lets decoding pick up a valid character right behind the bad
            // one.
            ++i;
            continue;
        }
        i += len;
        // Beyond U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, whose upper bits 0x3D
        // give D83D and lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (surrogatePairAt(text, i)) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A lone surrogate has no valid UTF-8 form.
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string decodeGameText(std::string_view bytes, GameEncoding enc) {
    return enc == GameEncoding::Utf8 ? utf8ToUtf16(bytes) : cp1251ToUtf16(bytes);
}

std::string encodeGameText(std::u16string_view text, GameEncoding enc) {
    return enc == GameEncoding::Utf8 ? utf16ToUtf8(text) : utf16ToCp1251(text);
}

std::string gameTextToUtf8(std::string_view bytes, GameEncoding enc) {
    // The detour through UTF-16 replaces malformed bytes, so the result is valid UTF-8 even if the
    // game's text is not.
    if (enc == GameEncoding::Utf8) return utf16ToUtf8(utf8ToUtf16(bytes));
    return utf16ToUtf8(cp1251ToUtf16(bytes));
}

std::u16string toLowerText(std::u16string_view text) {
    // The C.UTF-8 locale carries the Unicode case tables; created once, never changed.
    static const locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        if (utf8Locale != locale_t(0)) {
            wint_t l = towlower_l(wint_t(c), utf8Locale);
            // A result that needs more than one unit is dropped, which keeps the output as long as
            // the input and positions in both equal.
            if (l <= 0xFFFF && !(l >= 0xD800 && l <= 0xDFFF)) c = char16_t(l);
        } else {
            c = lowerFallback(c);
        }
    }
    return out;
}

}  // namespace orvane
