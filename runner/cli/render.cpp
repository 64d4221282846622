/*
 * Turns stretches of the console model into UTF-8 strings for three kinds of output. The text and
 * ANSI renderers take a range, so a caller can ask for just the newest part, while the HTML
 * renderer walks all paragraphs and builds a complete page. Both styled renderers go through the
 * model's runs and write the attributes of each run in full, so no run depends on the one before
 * it. Colours hold red in the lowest byte, then green, then blue, and are taken apart by the small
 * helpers here. Nothing is kept between calls.
 */
#include "runner/cli/render.h"

#include <algorithm>
#include <cstdio>

#include "runner/core/text.h"

namespace orvane::cli {

namespace {

constexpr uint32_t kDefaultBackground = 0xE1FFFF;  // pale yellow

int red(uint32_t c) {
    return c & 0xFF;
}
int green(uint32_t c) {
    return (c >> 8) & 0xFF;
}
int blue(uint32_t c) {
    return (c >> 16) & 0xFF;
}

// Keeps the size within 1 to 1638 points, so a size of 0 or below still gives visible text.
int displaySize(int points) {
    return std::clamp(points, 1, 1638);
}

// The lowest byte comes first, so 0xE1FFFF gives "#ffffe1". The buffer fits exactly: the sign, six
// digits and the closing null.
std::string hexColor(uint32_t c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", red(c), green(c), blue(c));
    return buf;
}

// Nearest of the six palette levels 0, 95, 135, 175, 215 and 255, split about halfway between
// neighbours: 114 gives 1, 115 gives 2, and 255 gives 220 / 40 = 5.
int cube(int v) {
    return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40;
}

std::string sgrColor(bool background, uint32_t c, const AnsiOptions& o) {
    std::string base = background ? "48" : "38";
    if (o.trueColor)
        return ";" + base + ";2;" + std::to_string(red(c)) + ";" + std::to_string(green(c)) + ";" +
               std::to_string(blue(c));
    // The 6 by 6 by 6 colour cube begins at index 16; pure red gives 16 + 36 * 5 = 196.
    int index = 16 + 36 * cube(red(c)) + 6 * cube(green(c)) + cube(blue(c));
    return ";" + base + ";5;" + std::to_string(index);
}

// Working byte by byte is enough, as the bytes of a multi-byte UTF-8 character never equal one of
// these ASCII signs.
std::string escapeHtml(std::u16string_view text) {
    std::string s = utf16ToUtf8(text), out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::string renderText(const ConsoleModel& model, int from, int to) {
    return utf16ToUtf8(model.text(from, to));
}

std::string renderAnsi(const ConsoleModel& model, int from, int to, const AnsiOptions& options) {
    std::string out;
    auto background = model.background();
    for (const auto& run : model.runs(from, to)) {
        const CharAttrs& a = run.attrs;
        // Each run starts with a reset, so styles of the run before cannot leak in; a bold run of
        // pure red in 24-bit colour opens with "0;1;38;2;255;0;0".
        std::string sgr = "\x1b[0";
        if (a.bold) sgr += ";1";
        if (a.italic) sgr += ";3";
        if (a.underline || a.link) sgr += ";4";
        // Black is the console's default text colour: on a terminal it is the terminal's
        // own, unless the game chose a background of its own.
        if (background || a.color != 0) sgr += sgrColor(false, a.color, options);
        if (background) sgr += sgrColor(true, *background, options);
        out += sgr + "m";
        out += utf16ToUtf8(model.text(run.start, run.end));
    }
    // An empty range stays an empty string, without a stray reset.
    if (!out.empty()) out += "\x1b[0m";
    return out;
}

std::string renderHtml(const ConsoleModel& model, const std::string& title) {
    std::string out =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" +
        escapeHtml(utf8ToUtf16(title)) +
        "</title>\n<style>\n"
        "body { background: " +
        hexColor(model.background().value_or(kDefaultBackground)) +
        "; color: #000000; margin: 8px;"
        " font-family: \"Times New Roman\", \"Liberation Serif\", serif; font-size: 12pt; }\n"
        "p { margin: 0; white-space: pre-wrap; }\n"
        ".link { cursor: pointer; }\n"
        "</style>\n</head>\n<body>\n";
    // Left alignment is the browser's default and gets no style. Blanks need no special care, as
    // pre-wrap keeps them.
    for (const auto& p : model.paragraphs()) {
        out += "<p";
        if (p.align == Align::Center) out += " style=\"text-align: center\"";
        if (p.align == Align::Right) out += " style=\"text-align: right\"";
        out += ">";
        for (const auto& run : model.runs(p.start, p.end)) {
            const CharAttrs& a = run.attrs;
            out += "<span";
            if (a.link) out += " class=\"link\"";
            out += " style=\"color: " + hexColor(a.color) +
                   "; font-size: " + std::to_string(displaySize(a.size)) + "pt";
            if (a.bold) out += "; font-weight: bold";
            if (a.italic) out += "; font-style: italic";
            if (a.underline || a.link) out += "; text-decoration: underline";
            out += "\">" + escapeHtml(model.text(run.start, run.end)) + "</span>";
        }
        // A paragraph without text has no height in a browser; the break keeps the empty line
        // visible.
        if (p.start == p.end) out += "<br>";
        out += "</p>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace orvane::cli
