/*
 * Handles quest text as Windows-1251 bytes: letter case, searching, collation, conversion to and
 * from UTF-8, trimming and replacing. Case folding, comparison, search and hashing share the
 * lower-case table behind LowerChar, so they agree on which letters are equal. Collation and the
 * conversion from Unicode use tables built once at program start and only read afterwards.
 * Conversion into Windows-1251 puts "?" for what it cannot represent, so a round trip through it
 * may lose characters.
 */
#include "player/values/text.h"

#include <array>
#include <cstring>

#include "player/values/codepage_tables.h"
#include "player/values/cp1251.h"

namespace tavrin {

// The table is indexed by an unsigned byte; a plain char from 0x80 up may be negative and has to
// go through the char overload.
unsigned char LowerChar(unsigned char c) {
    return tables::kLower1251[c];
}
unsigned char UpperChar(unsigned char c) {
    return tables::kUpper1251[c];
}

std::string FoldCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = LowerChar(c);
    return out;
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperChar(c);
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Equal bytes skip the two table lookups, which is the usual case for names written alike.
        if (a[i] != b[i] && LowerChar(a[i]) != LowerChar(b[i])) return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    // An empty needle is found at from itself, as std::string::find does, including the position
    // just past the end.
    if (needle.empty()) return from <= hay.size() ? from : std::string_view::npos;
    if (hay.size() < needle.size()) return std::string_view::npos;
    const char first = LowerChar(needle[0]);
    // The last position where the needle still fits; the size test above keeps this subtraction
    // from wrapping.
    const std::size_t last = hay.size() - needle.size();
    const auto f = static_cast<unsigned char>(needle[0]);
    // Setting bit 0x20 turns an ASCII capital into its small letter, so one range test covers both
    // cases. Bytes from 0x80 up may be letters and take the slower loop.
    if (f < 0x80 && !((f | 0x20) >= 'a' && (f | 0x20) <= 'z')) {
        // A first character without a case pair is found at memchr's speed.
        for (std::size_t i = from; i <= last; ++i) {
            const void* hit = std::memchr(hay.data() + i, f, last + 1 - i);
            if (!hit) break;
            // Jumps to the hit; if the rest does not match, the loop's increment resumes one byte
            // after it.
            i = static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data());
            if (EqualsNoCase(hay.substr(i + 1, needle.size() - 1), needle.substr(1))) return i;
        }
        return std::string_view::npos;
    }
    for (std::size_t i = from; i <= last; ++i) {
        if (LowerChar(hay[i]) != first) continue;
        if (EqualsNoCase(hay.substr(i + 1, needle.size() - 1), needle.substr(1))) return i;
    }
    return std::string_view::npos;
}

std::size_t HashNoCase(std::string_view s) {
    std::size_t h = 1469598103934665603ull;
    for (char c : s) {
        // Hashes the lowered byte, so that names equal under EqualsNoCase get equal hashes, as a
        // hash table using NoCaseHash with NoCaseEqual requires.
        h ^= LowerChar(static_cast<unsigned char>(c));
        h *= 1099511628211ull;
    }
    return h;
}

namespace {

// Sort weights: everything else by code, then digits, Latin, Cyrillic.
std::array<unsigned short, 256> MakeWeights() {
    std::array<unsigned short, 256> w{};
    for (int c = 0; c < 256; ++c) w[c] = static_cast<unsigned short>(c);
    const unsigned short digits = 1000, latin = 2000, cyr = 3000;
    for (int c = '0'; c <= '9'; ++c) w[c] = digits + (c - '0');
    for (int c = 'A'; c <= 'Z'; ++c) {
        // Both cases of a letter share a weight, so CollateCompare returns 0 for texts that differ
        // only in case.
        w[c] = latin + (c - 'A');
        w[c + 32] = latin + (c - 'A');
    }
    // А..Я is 0xC0..0xDF, а..я 0xE0..0xFF; Ё sits between Е (index 5) and Ж (index 6).
    for (int i = 0; i < 32; ++i) {
        // Even steps leave a gap for Ё: Е gets 3010, Ё 3011 and Ж 3014.
        unsigned short weight = cyr + (i <= 5 ? i * 2 : i * 2 + 2);
        w[0xC0 + i] = weight;
        w[0xE0 + i] = weight;
    }
    w[0xA8] = w[0xB8] = cyr + 11;
    // The other Cyrillic letters follow the Russian alphabet, paired by case.
    for (int c = 0x80; c < 0xC0; ++c) {
        unsigned char lo = tables::kLower1251[c];
        unsigned char up = tables::kUpper1251[c];
        if (c == 0xA8 || c == 0xB8) continue;
        // A byte whose lower and upper forms differ is a letter. Weighing it by its lower form
        // gives the pair one place above 4000, past the Russian letters, which end at 3064.
        if (lo != up) {
            w[c] = static_cast<unsigned short>(4000 + lo);
        }
    }
    return w;
}

const std::array<unsigned short, 256> kWeights = MakeWeights();

}  // namespace

unsigned CollateWeight(unsigned char c) { return kWeights[c]; }

int CollateCompare(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int wa = kWeights[static_cast<unsigned char>(a[i])];
        int wb = kWeights[static_cast<unsigned char>(b[i])];
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // When one text begins the other, the shorter sorts first.
    return a.size() < b.size() ? -1 : 1;
}

namespace {

using common::text::AppendUtf8;
using common::text::DecodeUtf8;

struct UnicodeTo1251 {
    // Sorted pairs would do; a small direct table over the few blocks used is simpler.
    std::array<unsigned char, 0x500> cyr{};    // U+0000..U+04FF
    // In both tables 0 means that no Windows-1251 byte exists; the bytes stored are 0x80 or more,
    // so the two cannot be confused.
    std::array<unsigned char, 0x130> punct{};  // U+2000..U+212F
    UnicodeTo1251() {
        for (int b = 0; b < 128; ++b) {
            char16_t u = kCp1251ToUnicode[b];
            if (u < 0x500)
                cyr[u] = static_cast<unsigned char>(0x80 + b);
            else if (u >= 0x2000 && u < 0x2130)
                punct[u - 0x2000] = static_cast<unsigned char>(0x80 + b);
        }
    }
    // Returns the byte for a code point or -1. ASCII maps to itself without a table.
    int Find(char32_t cp) const {
        if (cp < 0x80) return static_cast<int>(cp);
        if (cp < 0x500) return cyr[cp] ? cyr[cp] : -1;
        if (cp >= 0x2000 && cp < 0x2130) return punct[cp - 0x2000] ? punct[cp - 0x2000] : -1;
        return -1;
    }
};

const UnicodeTo1251 kFromUnicode;

}  // namespace

std::string Cp1251ToUtf8(std::string_view s) {
    std::string out;
    // Russian letters take two bytes in UTF-8. Characters that take three can still make the
    // string grow.
    out.reserve(s.size() * 2);
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            AppendUtf8(out, kCp1251ToUnicode[c - 0x80]);
        }
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        std::size_t len = DecodeUtf8(s, i, cp);
        if (len == 0) {
            out += '?';
            // An invalid sequence moves on by a single byte, so decoding picks up again at the
            // next valid character and each bad byte gives its own "?".
            ++i;
            continue;
        }
        int b = kFromUnicode.Find(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp;
        std::size_t len = DecodeUtf8(s, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::pair<std::size_t, std::size_t> CommonEnds(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    // Blocks first: memcmp runs far faster than a byte loop.
    constexpr std::size_t kBlock = 4096;
    std::size_t pre = 0;
    while (pre + kBlock <= n && std::memcmp(a.data() + pre, b.data() + pre, kBlock) == 0)
        pre += kBlock;
    while (pre < n && a[pre] == b[pre]) ++pre;
    std::size_t suf = 0;
    // The suffix may use only what the prefix left of the shorter text. For "aa" and "aaa" the
    // prefix is 2 and the suffix 0, not 2 as well.
    const std::size_t room = n - pre;
    while (suf + kBlock <= room && std::memcmp(a.data() + a.size() - suf - kBlock,
                                               b.data() + b.size() - suf - kBlock, kBlock) == 0)
        suf += kBlock;
    while (suf < room && a[a.size() - 1 - suf] == b[b.size() - 1 - suf]) ++suf;
    return {pre, suf};
}

bool HasNonAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

std::string_view TrimLeftBlanks(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}

std::string_view TrimRightBlanks(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return s.substr(0, e);
}

std::string_view TrimBlanks(std::string_view s) {
    return TrimRightBlanks(TrimLeftBlanks(s));
}

namespace {

// Replaces every occurrence that find (text, pattern, from) reports, left to right.
template <typename Find>
void ReplaceEach(std::string& s, std::string_view from, std::string_view to, Find find) {
    if (from.empty()) return;
    std::size_t pos = find(s, from, 0);
    if (pos == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    while (pos != std::string::npos) {
        out.append(s, start, pos - start);
        out.append(to);
        // The search resumes after the match in the old text, so the replacement is not searched:
        // "aa" with "a" turned into "ab" gives "abab".
        start = pos + from.size();
        pos = find(s, from, start);
    }
    out.append(s, start, std::string::npos);
    s.swap(out);
}

}  // namespace

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    ReplaceEach(s, from, to, [](std::string_view t, std::string_view p, std::size_t at) {
        return t.find(p, at);
    });
}

void ReplaceAllNoCase(std::string& s, std::string_view from, std::string_view to) {
    ReplaceEach(s, from, to, [](std::string_view t, std::string_view p, std::size_t at) {
        return FindNoCase(t, p, at);
    });
}

std::string W(std::string_view utf8) {
    return Utf8ToCp1251(utf8);
}

}  // namespace tavrin
