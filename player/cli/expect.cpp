/*
 * Compares two JSON transcripts line by line and prints the first difference in two columns.
 * ExpectTranscript reads the stored file, or writes it when there is none, and leaves the
 * comparison to TranscriptDifference. That function walks both texts in step, counts the stops it
 * passes, and at the first unequal line turns both sides into Sections. These are paired by
 * position, not by title, and SideBySide prints them row by row.
 */
#include "player/cli/expect.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

namespace tavrin::cli {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::size_t kColumn = 38;  // characters per side

// The views point into the given text, which must outlive them. A final line break adds no empty
// line, while blank lines between others are kept: "a\n\nb" gives "a", "" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Parses with exceptions off, so a line that is not JSON comes back as nullopt.
std::optional<json> Parse(std::string_view line) {
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// Equal bytes settle it without parsing. Otherwise both lines must parse and their values match,
// so the order of an object's keys does not count; lines that are not JSON have to match byte for
// byte.
bool SameLine(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const std::optional<json> ja = Parse(a), jb = Parse(b);
    return ja && jb && *ja == *jb;
}

bool IsStop(std::string_view line) {
    const std::optional<json> j = Parse(line);
    return j && j->is_object() && j->contains("screen");
}

std::string Text(const json& j) { return j.is_string() ? j.get<std::string>() : j.dump(); }

struct Section {
    std::string title;
    std::vector<std::string> rows;
};

// What a transcript line shows, section by section.
std::vector<Section> Sections(std::optional<std::string_view> line) {
    // An absent line stands for a transcript that is shorter than the other, and still yields a
    // section so that the reader sees which side ended.
    if (!line) return {Section{"", {"(the transcript has ended)"}}};
    const std::optional<json> j = Parse(*line);
    if (!j || !j->is_object()) return {Section{"", {std::string(*line)}}};
    std::vector<Section> out;
    if (j->contains("screen")) {
        Section screen{"screen:", {}};
        // Kept in a local because SplitLines returns views into it.
        const std::string text = Text((*j)["screen"]);
        for (std::string_view l : SplitLines(text)) screen.rows.emplace_back(l);
        out.push_back(std::move(screen));
        for (const char* list : {"buttons", "inventory"}) {
            Section s{std::string(list) + ":", {}};
            // The section is added even when the list is missing or is no array. Dropping it would
            // shift the later sections and pair, say, an inventory with the other side's buttons.
            if (j->contains(list) && (*j)[list].is_array()) {
                for (const json& row : (*j)[list]) s.rows.push_back(Text(row));
            }
            out.push_back(std::move(s));
        }
        out.push_back(Section{"waiting: " + (j->contains("waiting") ? Text((*j)["waiting"]) : ""),
                              {}});
        if (j->contains("vars") && (*j)["vars"].is_object()) {
            Section vars{"vars:", {}};
            for (const auto& [name, value] : (*j)["vars"].items()) {
                vars.rows.push_back(name + " = " + value.dump());
            }
            out.push_back(std::move(vars));
        }
        return out;
    }
    for (const auto& [key, value] : j->items()) {
        Section s{key + ":", {}};
        if (value.is_object()) {
            for (const auto& [k, v] : value.items()) s.rows.push_back(k + ": " + Text(v));
        } else {
            s.rows.push_back(Text(value));
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Lengths and cuts count characters, not bytes.
std::size_t Width(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::vector<std::string> Wrap(const std::string& s) {
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t width = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A continuation byte of UTF-8 never starts a piece, so a character is not torn apart. A
        // text of 80 characters gives pieces of 38, 38 and 4, and an empty text gives one empty
        // piece, which keeps blank rows visible.
        const bool starts_char = (s[i] & 0xC0) != 0x80;
        if (starts_char && width == kColumn) {
            pieces.push_back(std::move(piece));
            piece.clear();
            width = 0;
        }
        piece += s[i];
        if (starts_char) ++width;
    }
    pieces.push_back(std::move(piece));
    return pieces;
}

void SideBySide(std::ostringstream& out, const std::string& left, const std::string& right,
                bool marked = true) {
    const std::vector<std::string> l = Wrap(left), r = Wrap(right);
    // The marker is set for each wrapped piece, so in a long row it points at the part that
    // differs. Wrap keeps pieces within kColumn characters, so the padding cannot go below zero.
    for (std::size_t i = 0; i < std::max(l.size(), r.size()); ++i) {
        const std::string a = i < l.size() ? l[i] : "", b = i < r.size() ? r[i] : "";
        out << (marked && a != b ? "> " : "  ") << a << std::string(kColumn - Width(a), ' ') << " | " << b
            << '\n';
    }
}

}  // namespace

std::string TranscriptDifference(std::string_view expected, std::string_view actual) {
    const std::vector<std::string_view> e = SplitLines(expected), a = SplitLines(actual);
    std::size_t k = 0;
    int stop = 0;  // stops before line k
    for (; k < std::max(e.size(), a.size()); ++k) {
        if (k >= e.size() || k >= a.size() || !SameLine(e[k], a[k])) break;
        // Counted on the expected side alone, since the lines have just been found equal. With two
        // stops passed the message says "stop 3 (after action 2)", and with none "stop 1 (the
        // opening)".
        if (IsStop(e[k])) ++stop;
    }
    if (k == std::max(e.size(), a.size())) return {};
    // One side being a stop is enough, as the other may have ended or hold another kind of line.
    // If neither is, the difference is reported as lying before the coming stop.
    const bool at_stop = (k < e.size() && IsStop(e[k])) || (k < a.size() && IsStop(a[k]));

    std::ostringstream out;
    out << "the transcript differs at line " << (k + 1) << ", ";
    if (!at_stop) out << "before ";
    out << "stop " << (stop + 1)
        << (stop == 0 ? " (the opening)" : " (after action " + std::to_string(stop) + ")");
    out << ":\n";
    SideBySide(out, "expected", "actual", false);
    const std::vector<Section> left =
        Sections(k < e.size() ? std::optional<std::string_view>(e[k]) : std::nullopt);
    const std::vector<Section> right =
        Sections(k < a.size() ? std::optional<std::string_view>(a[k]) : std::nullopt);
    for (std::size_t s = 0; s < std::max(left.size(), right.size()); ++s) {
        // Stands in for the side with fewer sections, so the surplus of the other side is still
        // printed.
        const Section empty;
        const Section& l = s < left.size() ? left[s] : empty;
        const Section& r = s < right.size() ? right[s] : empty;
        if (!l.title.empty() || !r.title.empty()) SideBySide(out, l.title, r.title);
        for (std::size_t i = 0; i < std::max(l.rows.size(), r.rows.size()); ++i) {
            SideBySide(out, i < l.rows.size() ? "  " + l.rows[i] : "",
                       i < r.rows.size() ? "  " + r.rows[i] : "");
        }
    }
    return out.str();
}

int ExpectTranscript(const fs::path& file, std::string_view actual, std::ostream& out,
                     std::ostream& err) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        std::ofstream f(file, std::ios::binary);
        f << actual;
        f.close();
        // Tested after close, because buffered bytes may reach the disk only then and a full disk
        // would show up no earlier.
        if (!f) {
            err << "tavrin-cli: cannot write the transcript " << file.string() << "\n";
            return 2;
        }
        err << "tavrin-cli: wrote the transcript " << file.string() << "\n";
        return 0;
    }
    std::ifstream f(file, std::ios::binary);
    std::ostringstream stored;
    stored << f.rdbuf();
    // The buffer is read directly, so an empty file sets the fail state of "stored" and not of f.
    // It therefore counts as an empty transcript and not as unreadable.
    if (!f || f.bad()) {
        err << "tavrin-cli: cannot read the transcript " << file.string() << "\n";
        return 2;
    }
    const std::string difference = TranscriptDifference(stored.str(), actual);
    if (difference.empty()) return 0;
    out << file.string() << ": " << difference;
    return 1;
}

}  // namespace tavrin::cli
