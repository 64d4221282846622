/*
 * Writes strings and numbers as JSON text by hand, without parsing or rounding. JsonNumber keeps a
 * text that fits JSON's number grammar as it is and hands any other to JsonString.
 */
#include "player/cli/json.h"

#include <cctype>

namespace tavrin::cli {

std::string JsonString(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Unsigned, so that bytes from 0x80 up pass through unchanged and do not look like control
        // characters.
        const auto c = static_cast<unsigned char>(s[i]);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                // Skips the LF as well, so the pair yields one "\n"; a lone CR stays "\r".
                if (i + 1 < s.size() && s[i + 1] == '\n') {
                    out += "\\n";
                    ++i;
                } else {
                    out += "\\r";
                }
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

namespace {

// The number grammar of JSON: -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
bool IsJsonNumber(std::string_view t) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        return i - from;
    };
    if (i < t.size() && t[i] == '-') ++i;
    // A leading zero ends the whole part. In "01" the 1 is then left over, the final test fails,
    // and the text becomes a string.
    if (i < t.size() && t[i] == '0') {
        ++i;
    } else if (digits() == 0) {
        return false;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == t.size();
}

}  // namespace

std::string JsonNumber(std::string_view t) {
    if (IsJsonNumber(t)) return std::string(t);
    return JsonString(t);
}

}  // namespace tavrin::cli
