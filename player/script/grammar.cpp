/*
 * Splits quest lines into statements, an if into its parts and include lines into file names, and
 * recognises picture variables, all without copying: results are views that live only as long as
 * the caller's line. StatementSplitter calls StatementEnd on what is left of the line until that
 * returns npos.
 */
#include "grammar.h"

#include "player/values/text.h"

namespace tavrin {

std::size_t StatementEnd(std::string_view rest) {
    std::size_t c = rest.find('&');
    if (c == std::string_view::npos || StartsWithNoCase(rest, "IF ")) return std::string_view::npos;
    if (StartsWithNoCase(rest, "XBTN") && rest.find('{') != std::string_view::npos) {
        const std::size_t close = rest.find('}');
        // In "XBTN a{b&c}&d" the "&" at 8 lies before the "}" at 10, so the split moves to the one
        // at 11.
        if (close != std::string_view::npos && c < close) c = rest.find('&', close);
    }
    return c;
}

bool StatementSplitter::Next(std::string_view& statement, std::size_t& offset) {
    if (done_) return false;
    const std::size_t c = StatementEnd(rest_);
    offset = at_;
    // The last statement may be empty: "a&" gives "a" at offset 0, then "" at 2.
    if (c == std::string_view::npos) {
        statement = rest_;
        done_ = true;
        return true;
    }
    statement = rest_.substr(0, c);
    const std::string_view after = TrimLeftBlanks(rest_.substr(c + 1));
    at_ += rest_.size() - after.size();
    rest_ = after;
    return true;
}

IfParts ParseIf(std::string_view text) {
    IfParts parts;
    const std::string_view t = TrimBlanks(text);
    const std::size_t a = FindNoCase(t, " THEN ");
    // Without THEN the condition is empty (false) and the then part starts at 6.
    const std::size_t b = a == std::string_view::npos ? 5 : a + 6;
    if (a != std::string_view::npos) parts.condition = t.substr(0, a + 1);
    // The search takes the first ELSE after THEN, so in nested ifs it goes to the outer one. The
    // bound on b matters because substr throws past the end.
    const std::size_t e = b <= t.size() ? FindNoCase(t, "ELSE ", b) : std::string_view::npos;
    if (e == std::string_view::npos) {
        if (b <= t.size()) parts.then_part = t.substr(b);
        return parts;
    }
    // In "x THEN ELSE y" both b and e are 7, and the length e - b - 1 would wrap around.
    parts.then_fails = e < b + 1;
    if (!parts.then_fails) parts.then_part = TrimLeftBlanks(t.substr(b, e - b - 1));
    parts.else_part = TrimLeftBlanks(t.substr(e + 5));
    return parts;
}

std::optional<std::string_view> IncludedName(std::string_view line) {
    if (!StartsWithNoCase(line, kIncludeDirective)) return std::nullopt;
    return IncludeArgument(line.substr(kIncludeDirective.size()));
}

std::string_view IncludeArgument(std::string_view after_directive) {
    const std::string_view name = TrimBlanks(after_directive);
    if (name.empty() || name.front() != '"') return name;
    // A lone quote gives an empty name, since size - 2 would wrap.
    return name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string_view();
}

bool IsNetworkIncludeName(std::string_view name) {
    return StartsWithNoCase(name, "http://") || StartsWithNoCase(name, "https://");
}

bool IsPictureVariable(std::string_view name) {
    if (EqualsNoCase(name, kBackgroundPicture) || EqualsNoCase(name, kMainPicture)) return true;
    if (!StartsWithNoCase(name, kMainPicture)) return false;
    const std::string_view n = name.substr(kMainPicture.size());
    // Three digits at most keep k within 999, so it cannot overflow.
    if (n.empty() || n.size() > 3 || n.front() == '0') return false;
    int k = 0;
    for (const char ch : n) {
        if (ch < '0' || ch > '9') return false;
        k = k * 10 + (ch - '0');
    }
    return k >= kFirstOverlayPicture && k <= kLastOverlayPicture;
}

}  // namespace tavrin
