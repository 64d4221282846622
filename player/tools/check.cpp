/*
 * Checks a quest without playing it: reads it through a caller's reader, splices in its includes,
 * repeats the loader's line pass and scans the statements for labels, variables and media files.
 * Data goes one way in a full check, from bytes to combined lines, from lines to labels, from
 * labels to statements and from there back to what is said of the labels; each step reads tables
 * the step before has filled. Those tables stay in memory, so after a change to one file the
 * entries of the changed lines can be taken out and new ones put in. A change that could reach
 * beyond its own lines makes the whole check run again from nothing.
 */
#include "player/tools/check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

#include "player/formats/quest_file.h"
#include "player/script/grammar.h"
#include "player/script/script.h"
#include "player/script/statements.h"
#include "player/values/codepage.h"
#include "player/values/files.h"
#include "player/values/text.h"

namespace tavrin::tools {

namespace fs = std::filesystem;

// Notes do not count: a report holding notes alone, or no findings at all, gives false.
bool CheckReport::HasWarnings() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.kind == FindingKind::kWarning; });
}

namespace {

// Where a piece of quest text was written: a file of the checker's list, a 1-based line and
// a 0-based column.
struct Origin {
    // Index into the checker's files_ and files_state_, which grow together.
    int file = 0;
    int line = 1;
    int col = 0;
};

// A line of the combined quest; pieces appended by continuation lines keep their own origin.
struct Piece {
    // Offset in the combined line's text where the piece begins; it runs to the next piece's
    // offset or to the end of the text.
    std::size_t at = 0;
    Origin origin;
    bool continuation = false;  // appended from a "_" line that has text
    bool lost = false;          // already reported as cut away
};

// The text as it stands after the edits made so far, with the pieces that tell where its
// characters came from. The pieces are never empty and stay ordered by `at`; OriginAt and Erase
// rely on both.
struct Line {
    std::string text;
    std::vector<Piece> pieces;  // pieces[0].at is 0

    // Takes the last piece that starts at or before pos, so of several pieces at one offset the
    // later one counts. With pieces at 0 (column 0) and at 10 (column 1 of the next line), pos 12
    // gives column 1 + 2 = 3 of that next line.
    Origin OriginAt(std::size_t pos) const {
        const Piece* in = &pieces.front();
        for (const Piece& p : pieces) {
            if (p.at <= pos) in = &p;
        }
        Origin o = in->origin;
        o.col += static_cast<int>(pos - in->at);
        return o;
    }
    // n when the n characters from pos (n > 0) stand together in one line as written, else 0.
    int Together(std::size_t pos, std::size_t n) const {
        // Only the two ends are compared. Five characters starting at column 4 must end at column
        // 8 of the same line; if a removed comment or a line join lies between them, the last
        // column or line differs and the result is 0.
        const Origin first = OriginAt(pos), last = OriginAt(pos + n - 1);
        const bool together = last.file == first.file && last.line == first.line &&
                              last.col == first.col + static_cast<int>(n) - 1;
        return together ? static_cast<int>(n) : 0;
    }
    // Text removal keeps the pieces pointing at what is left of them; the text after the cut
    // becomes a piece of its own, so it keeps its column.
    void Erase(std::size_t pos, std::size_t n) {
        const bool rest = pos + n < text.size();
        // Looked up before the text and the offsets change; afterwards pos + n would point at
        // other characters.
        const Origin after = rest ? OriginAt(pos + n) : Origin{};
        text.erase(pos, n);
        for (Piece& p : pieces) {
            // Erasing 4 characters at 3 moves a piece at 10 to 6 and pulls one at 5, inside the
            // cut, back to 3. A piece that starts at or before 3 keeps its offset.
            if (p.at >= pos + n) {
                p.at -= n;
            } else if (p.at > pos) {
                p.at = pos;
            }
        }
        if (rest) {
            // The new piece goes behind any pieces pulled back to pos, so that OriginAt, which
            // prefers the later of equals, finds the remaining text and not the erased one.
            const auto place =
                std::upper_bound(pieces.begin(), pieces.end(), pos,
                                 [](std::size_t at, const Piece& p) { return at < p.at; });
            pieces.insert(place, Piece{pos, after});
        }
    }
    // Pieces beyond the cut are kept and clamped to n, the new end. ReportLostContinuations
    // recognises dropped text by exactly that offset.
    void Resize(std::size_t n) {
        text.resize(n);
        for (Piece& p : pieces) p.at = std::min(p.at, n);
    }
};

struct Label {
    // The label line without its trailing blanks and with its leading ":", the same form in which
    // uses build their keys.
    std::string key;
    // Index of the label's line in the combined lines; labels_ is ordered by it, which Edit's
    // binary searches need.
    int index;
    Origin origin;
    int length;  // as Line::Together gives it
};

SourceSpot Spot(Origin o) {
    return SourceSpot{o.file, o.line, o.col};
}

// Quest text is Windows-1251 inside the checker while messages are UTF-8, so any name quoted in a
// message has to pass through here.
std::string U(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

std::string Quoted(std::string_view cp1251) { return "\"" + U(cp1251) + "\""; }

// Byte 0x98 has no character in Windows-1251. Of the control characters only tab, CR and LF count
// as text.
bool NotText(unsigned char c) {
    return c == 0x98 || (c < 0x20 && c != '\t' && c != '\r' && c != '\n');
}

// A finding and the stage of the check that made it: on one line, findings come in the order
// of the stages.
struct Found {
    Origin origin;
    FindingKind kind;
    std::string text;
    // Breaks ties between findings on one line when Assemble sorts them.
    int phase = 0;
};
// The numbers are compared in Assemble, so their order is the order of findings on one line; a new
// stage must be given a number that fits its place.
constexpr int kReadPhase = 0, kPassPhase = 1, kStatementPhase = 2, kTwicePhase = 3,
              kUnnamedPhase = 4;

// What the statements of lines name, assign and warn of, each with its line.
struct Tables {
    // Three pairs of parallel vectors: entry k of a list belongs to the line at k of its "_lines"
    // partner. The line numbers are indices of combined lines in ascending order, with repeats,
    // and Remove and Insert search them by halving, so entries may only be added in line order.
    std::vector<LabelUse> uses;
    std::vector<std::uint32_t> use_lines;
    std::vector<Found> found;
    std::vector<std::uint32_t> found_lines;
    std::vector<std::string> assigned;
    std::vector<std::uint32_t> assigned_lines;
};

// Marks of a line: something beyond its own text reaches it (a block comment, a joined line),
// it joins the line above, an html block hides it.
constexpr std::uint8_t kTouched = 1, kJoinsUp = 2, kHtml = 4;

// A line of a file as read, split at CR LF.
struct LineFacts {
    // The facts are kept for each line so that Edit can subtract the old lines from the file's
    // counts and add the new ones without looking at the rest of the file.
    bool invalid = false;    // not UTF-8
    bool non_ascii = false;
    bool lost = false;       // a character without a Windows-1251 form
    int bad = 0;             // bytes that are not text, once converted
    unsigned char first_bad = 0;
    bool feed = false;       // a line feed without a carriage return
    bool alone = true;       // nothing in it reaches other lines
};

// A file the check read, as it read it.
struct FileState {
    // How the stored bytes became quest text. Edit converts changed lines one at a time, which
    // works for the first two modes; a file in the third has no line facts and needs a whole
    // check.
    enum Mode { kAsIs, kUtf8, kFixed } mode = kAsIs;  // kFixed: decoded or converted whole
    // The bytes as the reader gave them, before any conversion; Edit compares the next reading
    // with them to find what changed.
    std::string raw;
    std::vector<Found> own;  // on the file as a whole
    // Offset k is where raw line k begins; the line ends two bytes before the next offset, since
    // the CR LF lies between.
    std::vector<std::size_t> starts;  // of its lines in raw
    std::vector<LineFacts> facts;
    std::vector<int> logical;  // the combined line each line became; -1 for none or several
    struct Counts {
        int invalid = 0, non_ascii = 0, lost = 0, bad = 0, feeds = 0;
    } counts;  // of lines of each fact; of bad bytes
    bool dos = false;  // warned of as DOS code page 866
};

// Holds everything one check has learnt. Full fills it once; Edit then keeps it current. Several
// vectors run in parallel and must change together: files_ with files_state_, lines_ with flags_
// and report_.lines, and labels_ with report_.labels. Findings go wherever sink_ points, so a step
// sets sink_ before it calls Warn or Note.
class Checker {
  public:
    // The reader is kept by reference and used again by each Edit, so it has to outlive the
    // checker.
    Checker(const fs::path& quest, const QuestFileReader& read)
        : quest_(quest), folder_(quest.parent_path()), read_(read) {}

    // Reads and checks the whole quest.
    void Full() {
        // Meant for a freshly made Checker: the tables are appended to and never emptied first, so
        // a second run would double the entries.
        const std::optional<std::string> bytes = read_(quest_);
        if (!bytes) {
            // An error ends the check with no lines and no findings, and makes every later Edit
            // return false.
            report_.error = "cannot read " + quest_.string();
            return;
        }
        std::string text;
        const formats::QuestDecodeResult decoded = formats::DecodeQuestFile(*bytes, quest_.string());
        if (!decoded.ok()) {
            report_.error = quest_.string() + ": " + U(decoded.error->description);
            return;
        }
        const int main_file = AddFile(quest_.string());
        // A modern editor's UTF-8 is recognised before the DOS code page guess.
        const std::string converted = FromUtf8(decoded.text, main_file);
        // FromUtf8 returns its input unchanged when it is not taken as UTF-8, so a difference
        // means it was converted. Only text left unchanged goes on to the DOS guess.
        text = converted != decoded.text ? converted : DosToWinIfNeeded(decoded.text);
        // Good only until the includes are read: AddFile grows files_state_, which may move its
        // elements.
        FileState& main = files_state_[static_cast<std::size_t>(main_file)];
        main.raw = *bytes;
        // The first difference decides. Decoding or a DOS conversion changes the file as a whole,
        // so the raw lines no longer stand for quest lines one by one; UTF-8 can still be
        // converted line by line.
        main.mode = decoded.text != *bytes                 ? FileState::kFixed
                    : converted != decoded.text            ? FileState::kUtf8
                    : text != decoded.text                 ? FileState::kFixed
                                                           : FileState::kAsIs;
        // Still reports to the file's own findings, where AddFile pointed sink_; the next line
        // turns it to the findings of the include walk.
        CheckBytes(text, main_file);
        sink_ = &walk_found_;

        // An empty line is put before and after the quest's own, so three lines become five and
        // the real ones have the indices 1 to 3. MapLines skips both, and the last one lets Edit
        // find a line below a change at the very end.
        lines_.push_back(Line{"", {Piece{0, Origin{main_file, 1}}}});
        SplicedLines(text, lines_);
        const int last = lines_.back().pieces.front().origin.line;
        lines_.push_back(Line{"", {Piece{0, Origin{main_file, last}}}});

        // The order matters. Build fills defined_, which the statement scan asks whether a label
        // exists; the scan fills referenced_, which ReportLabels asks whether a label is named.
        Build(lines_);
        ScanStatements();
        ReportLabels();

        for (const Line& l : lines_) report_.lines.push_back(l.text);
        report_.files = files_;
        std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual> winner;
        for (const Label& l : labels_) {
            // Labels come in file order, so a later definition overwrites the earlier index: for
            // the same key at positions 2 and 5, the one at 5 is marked as winning.
            winner[l.key] = report_.labels.size();
            report_.labels.push_back(LabelDefinition{l.key, Spot(l.origin), l.length, false});
        }
        for (const auto& [key, at] : winner) report_.labels[at].wins = true;
        // The uses are moved, not copied, to the report, while their line numbers stay behind in
        // scan_.use_lines. Edit brings the two together again before it touches them.
        report_.uses = std::move(scan_.uses);
        scan_.uses.clear();
        DeriveVariables();
        for (FileState& f : files_state_) {
            if (f.mode == FileState::kFixed) continue;
            // Files in the other two modes are split and measured line by line, so that Edit can
            // later replace the facts of some lines only.
            SplitRaw(f.raw, 0, f.raw.size(), f.starts);
            for (std::size_t k = 0; k < f.starts.size(); ++k) {
                std::string_view line = RawLine(f, k);
                // The byte-order mark is not quest text: left in, it would count as a non-ASCII
                // character and as one without a Windows-1251 form. Utf8Read looks for it in the
                // raw bytes instead.
                if (k == 0 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
                f.facts.push_back(FactsOf(line, f.mode));
                Count(f.counts, f.facts.back(), 1);
            }
        }
        // Needs the facts of all files, since their number gives the size of each file's map.
        MapLines();
        Assemble();
    }

    // Takes a changed file in: the lines it changed are read, and what they can reach is
    // checked again. False when the change reaches further than the lines (a comment across
    // lines, an include, an html block, a file spliced in twice ...): then only a whole check
    // gives the report.
    bool Edit(int file) {
        // Works in two halves. Up to the note that the change is taken in, it only compares and
        // tests, and any doubt returns false with the tables as they were. After that nothing may
        // fail, since the tables are altered piece by piece.
        if (whole_only_ || !report_.error.empty() || file < 0 ||
            file >= static_cast<int>(files_state_.size()))
            return false;
        FileState& fs = files_state_[static_cast<std::size_t>(file)];
        // The warning of a bare line feed is made by CheckBytes from the whole text, and
        // FileFindings does not make it again, so such a file is always checked whole.
        if (fs.mode == FileState::kFixed || fs.counts.feeds > 0) return false;
        std::optional<std::string> bytes = read_(files_[static_cast<std::size_t>(file)]);
        if (!bytes) return false;
        // Refers into bytes, which is moved into the file's state further down; it must not be
        // used after that.
        const std::string& now = *bytes;
        // The lines [a, b) that changed, and what took their place.
        const std::string& was = fs.raw;
        // The lengths of the common beginning and the common end; what differs lies between them.
        const auto [pre, suf] = CommonEnds(was, now);
        // Same bytes as before: the report already fits, and true is returned without any work.
        if (pre == was.size() && pre == now.size()) return true;
        const std::size_t n_lines = fs.starts.size();
        // The last line that starts at or before the first difference. With starts 0, 10 and 20
        // and a difference at 12, a is 1.
        const std::size_t a = static_cast<std::size_t>(
            std::upper_bound(fs.starts.begin(), fs.starts.end(), pre) - fs.starts.begin() - 1);
        // End of the differing part in the old bytes; b becomes the line after the one that holds
        // it.
        const std::size_t e = was.size() - suf;
        std::size_t b = static_cast<std::size_t>(
            std::upper_bound(fs.starts.begin(), fs.starts.end(), e) - fs.starts.begin());
        // At least one line is replaced. The loop then adds the next line when the change reaches
        // into a line break: with starts 0, 10 and 20 and e at 19, the break at 18 is touched (21
        // > 20), so the line at 20 is taken too. With e at 18 it is not.
        b = std::max(b, a + 1);
        while (b < n_lines && e + 2 > fs.starts[b]) ++b;
        // The head of a file tells how it is read: a byte-order mark, the code page guessed
        // from its first 1000 bytes when it is not UTF-8.
        if (fs.starts[a] < (fs.mode == FileState::kUtf8 ? 3 : 1000)) return false;
        const std::ptrdiff_t shift =
            static_cast<std::ptrdiff_t>(now.size()) - static_cast<std::ptrdiff_t>(was.size());
        const std::size_t from = fs.starts[a];
        // The end of the last old line without its CR LF; the same place in the new bytes is off
        // by the difference in size. Old lines from 10 to 18 in a file that grew by 3 bytes become
        // the range from 10 to 21.
        const std::size_t to = b < n_lines ? fs.starts[b] - 2 : was.size();
        const std::size_t to_now = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(to) + shift);
        std::vector<std::size_t> new_starts;
        SplitRaw(now, from, to_now, new_starts);
        std::vector<LineFacts> new_facts;
        // A copy, so that giving up below leaves the file's counts as they were.
        FileState::Counts counted = fs.counts;
        for (std::size_t k = a; k < b; ++k) Count(counted, fs.facts[k], -1);
        for (std::size_t k = 0; k < new_starts.size(); ++k) {
            const std::size_t end = k + 1 < new_starts.size() ? new_starts[k + 1] - 2 : to_now;
            new_facts.push_back(FactsOf(std::string_view(now).substr(new_starts[k],
                                                                     end - new_starts[k]),
                                        fs.mode));
            // A line with a comment mark, an html tag, an include directive, a leading "_" or a
            // bare line feed can change the meaning of other lines, which this path does not look
            // at.
            if (!new_facts.back().alone) return false;
            Count(counted, new_facts.back(), 1);
        }
        // The reading of the file hangs on all its lines. Deleting the only non-ASCII line of a
        // file without a byte-order mark, or typing one invalid byte, turns the decision for the
        // whole file, so it is made again from the new counts.
        if (counted.feeds > 0 || Utf8Read(fs.raw, counted) != (fs.mode == FileState::kUtf8))
            return false;
        // The old lines, one combined line each, and the line below them, not joined to them.
        const int i0 = fs.logical[a];
        if (i0 < 0) return false;
        for (std::size_t k = a; k < b; ++k) {
            const int i = fs.logical[k];
            // The old lines must lie one after another in the combined quest with nothing spliced
            // between them, and none may have been touched by its neighbours.
            if (i != i0 + static_cast<int>(k - a) || !Plain(i, fs.facts[k])) return false;
        }
        // First combined line after the old ones. If it was joined upwards, part of its text
        // belongs to the last changed line, and replacing that line alone would lose it.
        const std::size_t below = static_cast<std::size_t>(i0) + (b - a);
        if (below >= lines_.size() || (flags_[below] & kJoinsUp)) return false;

        // The new lines through the loader's line pass.
        std::vector<Line> fresh;
        std::string text;
        for (std::size_t k = 0; k < new_starts.size(); ++k) {
            const std::size_t end = k + 1 < new_starts.size() ? new_starts[k + 1] - 2 : to_now;
            std::string line = now.substr(new_starts[k], end - new_starts[k]);
            // Line by line conversion gives the same text as converting the file whole, since a
            // UTF-8 sequence never spans a line break.
            if (fs.mode == FileState::kUtf8) line = Utf8ToCp1251(line);
            if (k > 0) text += "\r\n";
            text += line;
            // The line number is counted from 1: new line k of a change that begins at raw line a
            // is line a + k + 1.
            fresh.push_back(Line{std::move(line),
                                 {Piece{0, Origin{file, static_cast<int>(a + k) + 1}}}});
        }
        std::vector<Label> fresh_labels;
        std::vector<std::uint8_t> fresh_flags;
        {
            // Findings of this pass are dropped: the new lines hold no comment marks and no
            // continuation lines, the two things the pass reports on.
            std::vector<Found> none;
            sink_ = &none;
            // Starting at i0 gives the labels their indices in the combined quest straight away,
            // not within the few new lines.
            FollowLinePass follow(*this, fresh, fresh_labels, fresh_flags, i0);
            // The built script and its label table are thrown away; only the edits told to the
            // observer are wanted.
            QuestScript passed;
            LabelTable index;
            BuildScript(std::move(text), passed, index, false, &follow);
            // The pass meets labels from the bottom up, while labels_ is kept in file order.
            std::reverse(fresh_labels.begin(), fresh_labels.end());
        }
        // The labels whose lines come or go, and those named by the lines.
        KeySet keys;
        const auto first_label = std::lower_bound(
            labels_.begin(), labels_.end(), i0, [](const Label& l, int i) { return l.index < i; });
        auto last_label = first_label;
        while (last_label != labels_.end() && last_label->index < static_cast<int>(below))
            ++last_label;
        for (auto l = first_label; l != last_label; ++l) keys.insert(l->key);
        for (const Label& l : fresh_labels) keys.insert(l.key);
        // HiddenAction looks for such labels by prefix and records no use, so there would be no
        // way to tell which statements to scan again when one comes or goes.
        for (const std::string& k : keys) {
            if (StartsWithNoCase(k, ":use_")) return false;  // hide_use_ names these by prefix
        }

        // From here on the change is taken in.
        const int delta = static_cast<int>(new_starts.size()) - static_cast<int>(b - a);
        const int fresh_end = i0 + static_cast<int>(fresh.size());
        // Puts the uses back beside their line numbers while the tables change. The second swap
        // near the end returns them to the report, so no return may be added between the two.
        std::swap(scan_.uses, report_.uses);
        const Tables old =
            Remove(static_cast<std::uint32_t>(i0), static_cast<std::uint32_t>(below));
        // A label that the old lines named may now be named by nothing.
        for (const LabelUse& u : old.uses) keys.insert(u.key);
        KeySet existence;  // keys that may come to be defined or cease to be
        // Kept as numbers, because erasing from labels_ makes the iterators invalid.
        const std::ptrdiff_t first_at = first_label - labels_.begin();
        const std::ptrdiff_t gone = last_label - first_label;
        for (auto l = first_label; l != last_label; ++l) {
            // A key that drops to zero has to leave the map: HasLabel asks only whether an entry
            // is there, not how large it is.
            if (--defined_[l->key] == 0) {
                defined_.erase(l->key);
                existence.insert(l->key);
            }
        }
        labels_.erase(labels_.begin() + first_at, labels_.begin() + first_at + gone);
        report_.labels.erase(report_.labels.begin() + first_at,
                             report_.labels.begin() + first_at + gone);

        // Lines below move by delta; lines of this file below the change are renumbered.
        const auto moved = [&](std::vector<std::uint32_t>& at) {
            // The entries of the replaced lines are already out of the tables, so whatever is at
            // or past `below` moves.
            for (std::uint32_t& i : at) {
                if (i >= below) i = static_cast<std::uint32_t>(static_cast<int>(i) + delta);
            }
        };
        if (delta != 0) {
            moved(scan_.use_lines);
            moved(scan_.found_lines);
            moved(scan_.assigned_lines);
            for (Label& l : labels_) {
                if (l.index >= static_cast<int>(below)) l.index += delta;
            }
            for (FileState& f : files_state_) {
                // The files share one combined quest, so a longer include shifts the lines of the
                // file that includes it and of those spliced in later.
                for (int& i : f.logical) {
                    if (i >= static_cast<int>(below)) i += delta;
                }
            }
            const int after = static_cast<int>(b);  // 1-based lines past the change
            const auto renumber = [&](int f, int& line) {
                if (f == file && line > after) line += delta;
            };
            for (Line& l : lines_) {
                for (Piece& p : l.pieces) renumber(p.origin.file, p.origin.line);
            }
            for (LabelUse& u : scan_.uses) renumber(u.at.file, u.at.line);
            for (Label& l : labels_) renumber(l.origin.file, l.origin.line);
            for (LabelDefinition& d : report_.labels) renumber(d.at.file, d.at.line);
            // The findings on the file as a whole are not in this list, because FileFindings makes
            // them anew with the right line numbers.
            for (std::vector<Found>* list : {&scan_.found, &walk_found_, &pass_found_}) {
                for (Found& x : *list) renumber(x.origin.file, x.origin.line);
            }
            for (auto& [key, list] : label_found_) {
                for (Found& x : list) renumber(x.origin.file, x.origin.line);
            }
            // A label defined twice is told of with the line of its last definition.
            for (const auto& [key, count] : defined_) {
                // The text of such a finding holds a line number that renumbering the origins does
                // not reach, so it has to be written again.
                if (count > 1) keys.insert(key);
            }
        }

        // The new lines and their labels in place of the old.
        const auto at = [](auto& v, std::ptrdiff_t i) { return v.begin() + i; };
        std::vector<std::string> texts;
        // Copied before the next statement moves the lines away.
        for (const Line& l : fresh) texts.push_back(l.text);
        Replace(lines_, static_cast<std::size_t>(i0), below, std::move(fresh));
        Replace(flags_, static_cast<std::size_t>(i0), below, std::move(fresh_flags));
        Replace(report_.lines, static_cast<std::size_t>(i0), below, std::move(texts));
        for (std::size_t k = 0; k < fresh_labels.size(); ++k) {
            const Label& l = fresh_labels[k];
            // A key that left and came back with the new lines is in the set as well; that costs a
            // needless scan but changes nothing in the report.
            if (++defined_[l.key] == 1) existence.insert(l.key);
            // The mark for the winning definition is set later, in the pass over all labels. That
            // pass is sure to run for a new label, because its key is in keys and can't be the
            // lone label below the change.
            report_.labels.insert(at(report_.labels, first_at + static_cast<std::ptrdiff_t>(k)),
                                  LabelDefinition{l.key, Spot(l.origin), l.length, false});
        }
        labels_.insert(at(labels_, first_at), fresh_labels.begin(), fresh_labels.end());

        // The file's lines as now read.
        for (std::size_t k = b; k < n_lines; ++k)
            fs.starts[k] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(fs.starts[k]) + shift);
        // Taken now, because the vector is moved from in the next statement.
        const std::size_t new_count = new_starts.size();
        Replace(fs.starts, a, b, std::move(new_starts));
        Replace(fs.facts, a, b, std::move(new_facts));
        std::vector<int> numbers(new_count);
        for (std::size_t k = 0; k < new_count; ++k) numbers[k] = i0 + static_cast<int>(k);
        Replace(fs.logical, a, b, std::move(numbers));
        fs.counts = counted;
        fs.raw = std::move(*bytes);
        // Reads the facts and counts just replaced, so it has to follow them.
        FileFindings(file);

        // The new lines' statements, then the lines that name a label that came or went.
        Tables made;
        // The old lines lay outside any html block, and the new ones hold no html tag, so the scan
        // begins and ends outside one.
        bool html = false;
        for (int i = i0; i < fresh_end; ++i) ScanLine(static_cast<std::size_t>(i), html, made);
        for (const LabelUse& u : made.uses) keys.insert(u.key);
        // Compared before Insert, which moves the names out of `made`.
        const bool assigned_same = made.assigned == old.assigned;
        Insert(made);
        if (!existence.empty()) {
            std::vector<std::uint32_t> again;
            for (std::size_t k = 0; k < scan_.uses.size(); ++k) {
                // Statements elsewhere that name a label that came or went need their warning
                // added or taken back. The new lines are left out, having been scanned with the
                // labels as they are now.
                const std::uint32_t i = scan_.use_lines[k];
                if ((i < static_cast<std::uint32_t>(i0) || i >= static_cast<std::uint32_t>(fresh_end)) &&
                    existence.count(scan_.uses[k].key) &&
                    (again.empty() || again.back() != i))
                    again.push_back(i);
            }
            // The list is complete before any line is scanned again, since the loop below takes
            // uses out of the very table searched here.
            std::sort(again.begin(), again.end());
            again.erase(std::unique(again.begin(), again.end()), again.end());
            for (const std::uint32_t i : again) {
                // Remove lowers the counts in referenced_ and the new scan raises them again, so
                // they stay right. What was taken out is dropped.
                Remove(i, i + 1);
                Tables rescanned;
                // Each of these lines was scanned before, so it lies outside an html block. If it
                // opens one, the lines below already carry their marks, and the flag can be
                // discarded.
                bool open = false;
                ScanLine(i, open, rescanned);
                Insert(rescanned);
            }
        }
        // With the same names in the same order on the changed lines, the order of first
        // assignments can't have changed.
        if (!assigned_same) DeriveVariables();

        // What is said of the labels concerned: the label right below the change may now be
        // reached by running on into it.
        const auto next = std::lower_bound(labels_.begin(), labels_.end(), fresh_end,
                                           [](const Label& l, int i) { return l.index < i; });
        // FallsInto judges a label by the nearest text above it, which may be one of the lines
        // just replaced.
        if (next != labels_.end()) keys.insert(next->key);
        std::unordered_map<std::string, std::vector<const Label*>, NoCaseHash, NoCaseEqual> defs;
        // A key of no label line, or of the one below the change alone, needs no search.
        bool search = false;
        for (const std::string& k : keys) {
            const auto count = defined_.find(k);
            if (count == defined_.end()) {
                // An empty list makes KeyFindings remove what was said of a label that is gone.
                defs[k];
            } else if (count->second == 1 && next != labels_.end() && EqualsNoCase(next->key, k)) {
                // A key's only definition, standing below the change, was the last one before too,
                // so its winning mark is already set and labels_ need not be searched.
                defs[k].push_back(&*next);
            } else {
                search = true;
            }
        }
        if (search) defs.clear();
        for (const std::string& k : keys) defs[k];
        // One pass over all labels gathers the definitions of the wanted keys in file order. Each
        // new one takes the winning mark from the one before it, so with definitions at 3 and 8
        // the mark ends at 8.
        for (std::size_t k = 0; search && k < labels_.size(); ++k) {
            const auto d = defs.find(labels_[k].key);
            if (d == defs.end()) continue;
            if (!d->second.empty()) {
                report_.labels[static_cast<std::size_t>(d->second.back() - labels_.data())].wins =
                    false;
            }
            d->second.push_back(&labels_[k]);
            report_.labels[k].wins = true;
        }
        for (const auto& [key, list] : defs) KeyFindings(key, list);
        std::swap(scan_.uses, report_.uses);
        Assemble();
        return true;
    }

    using KeySet = std::unordered_set<std::string, NoCaseHash, NoCaseEqual>;

    // Elements [from, to) of v give way to those of by, the ones in common assigned in place.
    template <class T>
    static void Replace(std::vector<T>& v, std::size_t from, std::size_t to, std::vector<T> by) {
        // Replacing two elements by three assigns two in place and inserts the third behind them;
        // replacing three by one assigns one and erases two. Only the elements behind the range
        // have to move.
        const std::size_t same = std::min(to - from, by.size());
        for (std::size_t k = 0; k < same; ++k) v[from + k] = std::move(by[k]);
        const auto tail = v.begin() + static_cast<std::ptrdiff_t>(from + same);
        if (by.size() > same) {
            v.insert(tail, std::make_move_iterator(by.begin() + static_cast<std::ptrdiff_t>(same)),
                     std::make_move_iterator(by.end()));
        } else {
            v.erase(tail, v.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }

    // Takes the entries of lines [lo, hi) out of the tables, and their uses out of the count
    // of labels named.
    Tables Remove(std::uint32_t lo, std::uint32_t hi) {
        Tables out;
        const auto range = [&](std::vector<std::uint32_t>& lines, auto& values, auto& into,
                               std::vector<std::uint32_t>& into_lines) {
            // Both bounds are found in the line numbers and then applied to the values at the same
            // positions, which works because the two vectors are parallel and sorted.
            const auto from = std::lower_bound(lines.begin(), lines.end(), lo);
            const auto to = std::lower_bound(from, lines.end(), hi);
            const auto i = from - lines.begin(), j = to - lines.begin();
            // The entries are moved out first; the erasing that follows only closes the gap left
            // by the hollow ones.
            into.assign(std::make_move_iterator(values.begin() + i),
                        std::make_move_iterator(values.begin() + j));
            into_lines.assign(from, to);
            values.erase(values.begin() + i, values.begin() + j);
            lines.erase(from, to);
        };
        range(scan_.use_lines, scan_.uses, out.uses, out.use_lines);
        range(scan_.found_lines, scan_.found, out.found, out.found_lines);
        range(scan_.assigned_lines, scan_.assigned, out.assigned, out.assigned_lines);
        for (const LabelUse& u : out.uses) {
            // A name with "#" was never counted by Use, so it must not be subtracted here.
            if (u.dynamic) continue;
            const auto c = referenced_.find(u.key);
            // An entry goes when its count reaches zero, so referenced_ holds no keys that nothing
            // names.
            if (c != referenced_.end() && --c->second == 0) referenced_.erase(c);
        }
        return out;
    }

    // Puts entries of lines in a row, made by scanning them, into the tables.
    void Insert(Tables& t) {
        const auto put = [](std::vector<std::uint32_t>& lines, auto& values,
                            std::vector<std::uint32_t>& more_lines, auto& more) {
            // Besides saving work this keeps front() from being called on an empty list.
            if (more.empty()) return;
            // The whole group goes in at the place of its first line. That keeps the order only if
            // the group's lines are neighbours and their former entries have been removed.
            const auto i = std::lower_bound(lines.begin(), lines.end(), more_lines.front()) -
                           lines.begin();
            lines.insert(lines.begin() + i, more_lines.begin(), more_lines.end());
            values.insert(values.begin() + i, std::make_move_iterator(more.begin()),
                          std::make_move_iterator(more.end()));
        };
        put(scan_.use_lines, scan_.uses, t.use_lines, t.uses);
        put(scan_.found_lines, scan_.found, t.found_lines, t.found);
        put(scan_.assigned_lines, scan_.assigned, t.assigned_lines, t.assigned);
    }

    // The variables as first assigned.
    void DeriveVariables() {
        report_.variables.clear();
        KeySet seen;
        for (const std::string& name : scan_.assigned) {
            // insert tells whether the name is new, letter case ignored, so "Gold" followed by
            // "gold" gives one variable, spelled as first written.
            if (seen.insert(name).second) report_.variables.push_back(name);
        }
    }

    // The raw lines of text[from, to), split at CR LF: their starts.
    static void SplitRaw(std::string_view text, std::size_t from, std::size_t to,
                         std::vector<std::size_t>& starts) {
        // The first start is there even for empty text, so a range always has at least one line.
        // "a\r\nb" gives 0 and 3; text that ends in CR LF has an empty last line.
        starts.push_back(from);
        for (std::size_t p = text.find("\r\n", from); p != std::string_view::npos && p + 2 <= to;
             p = text.find("\r\n", p + 2))
            starts.push_back(p + 2);
    }

    // The line without its CR LF; the last line runs to the end of the bytes.
    static std::string_view RawLine(const FileState& f, std::size_t k) {
        const std::size_t end = k + 1 < f.starts.size() ? f.starts[k + 1] - 2 : f.raw.size();
        return std::string_view(f.raw).substr(f.starts[k], end - f.starts[k]);
    }

    static LineFacts FactsOf(std::string_view raw, FileState::Mode mode) {
        LineFacts f;
        // The line comes without its CR LF, so a line feed still in it is a bare one.
        f.feed = raw.find('\n') != std::string_view::npos;
        f.invalid = !IsValidUtf8(raw);
        f.non_ascii = HasNonAscii(raw);
        std::string converted;
        std::string_view text = raw;
        if (mode == FileState::kUtf8) {
            converted = Utf8ToCp1251(raw);
            // Converted there and back, a line differs when some character had no Windows-1251
            // form.
            f.lost = Cp1251ToUtf8(converted) != raw;
            text = converted;
        }
        for (const char ch : text) {
            const unsigned char c = static_cast<unsigned char>(ch);
            // Counted in the converted text, as CheckBytes does, since in raw UTF-8 the bytes mean
            // something else. Only the first one is remembered, for the message.
            if (NotText(c) && f.bad++ == 0) f.first_bad = c;
        }
        const std::string_view t = TrimLeftBlanks(raw);
        // Stricter than the language needs: a comment mark inside a quoted text also makes the
        // line not alone, which costs a whole check but can't give a wrong report.
        f.alone = raw.find('\n') == std::string_view::npos &&
                  raw.find("/*") == std::string_view::npos &&
                  raw.find("*/") == std::string_view::npos &&
                  FindNoCase(raw, "<html>") == std::string_view::npos &&
                  FindNoCase(raw, "</html>") == std::string_view::npos &&
                  !StartsWithNoCase(raw, kIncludeDirective) && !(t.size() > 0 && t.front() == '_');
        return f;
    }

    // sign is 1 to add a line and -1 to take it off. The flags count as 0 or 1, so their sums are
    // numbers of lines, while bad sums bytes.
    static void Count(FileState::Counts& f, const LineFacts& l, int sign) {
        f.invalid += sign * l.invalid;
        f.non_ascii += sign * l.non_ascii;
        f.lost += sign * l.lost;
        f.bad += sign * l.bad;
        f.feeds += sign * l.feed;
    }

    // Whether a file of these counts is read as UTF-8 (its head unchanged).
    static bool Utf8Read(std::string_view raw, const FileState::Counts& f) {
        // The same decision as in FromUtf8, made from counts: every line must be valid, and
        // without a byte-order mark there must also be some non-ASCII text. A purely ASCII file is
        // read as it is.
        const bool bom = raw.substr(0, 3) == "\xEF\xBB\xBF";
        return f.invalid == 0 && (bom || f.non_ascii > 0);
    }

    // Whether combined line i is the line of one raw line and of nothing else.
    bool Plain(int i, const LineFacts& facts) const {
        if (!facts.alone || (flags_[static_cast<std::size_t>(i)] & (kTouched | kHtml))) return false;
        const Line& l = lines_[static_cast<std::size_t>(i)];
        // Several pieces are fine as long as they come from the same raw line, as they do when
        // something was cut out of its middle.
        for (const Piece& p : l.pieces) {
            if (p.origin.file != l.pieces.front().origin.file ||
                p.origin.line != l.pieces.front().origin.line)
                return false;
        }
        return true;
    }

    // Which combined line each raw line became, where it is one.
    void MapLines() {
        // Two markers serve during the count: -3 for a raw line not met yet and -2 for one met
        // more than once. Both are negative and become -1 at the end.
        for (FileState& f : files_state_) f.logical.assign(f.facts.size(), -3);
        // Starts at 1 and stops one short, to leave out the empty lines added around the quest,
        // which carry line numbers of real lines.
        for (std::size_t i = 1; i + 1 < lines_.size(); ++i) {
            const Origin o = lines_[i].pieces.front().origin;
            FileState& f = files_state_[static_cast<std::size_t>(o.file)];
            const std::size_t k = static_cast<std::size_t>(o.line - 1);
            // A file in the fixed mode has no facts and so an empty map; its lines are passed over
            // here.
            if (k >= f.logical.size()) continue;
            // The first meeting stores the index. A second finds an index in place of -3 and
            // writes -2, and a third leaves it at -2.
            f.logical[k] = f.logical[k] == -3 ? static_cast<int>(i) : -2;
        }
        for (FileState& f : files_state_) {
            for (int& i : f.logical) i = i < 0 ? -1 : i;
        }
    }

    // The findings on a file as a whole, from the facts of its lines.
    void FileFindings(int file) {
        FileState& f = files_state_[static_cast<std::size_t>(file)];
        // The old list is set aside, because one of its findings can't be made again from the
        // facts.
        const std::vector<Found> before = std::move(f.own);
        f.own.clear();
        sink_ = &f.own;
        phase_ = kReadPhase;
        // Gives the number, counted from 1, of the first line that fits, and 0 if there is none;
        // the callers ask only when the file's count says there is one.
        const auto first = [&](auto wanted) {
            for (std::size_t k = 0; k < f.facts.size(); ++k) {
                if (wanted(f.facts[k])) return static_cast<int>(k) + 1;
            }
            return 0;
        };
        if (f.counts.lost > 0) {
            const int lost = f.counts.lost;
            Warn(Origin{file, first([](const LineFacts& l) { return l.lost; })},
                 "characters with no Windows-1251 form become \"?\" (" + std::to_string(lost) +
                     (lost == 1 ? " line)" : " lines)"));
        }
        for (const Found& x : before) {
            // The DOS warning depends on the text as first read, so it is carried over, recognised
            // by its opening words. Whoever rewords the message in Walk::Read has to change them
            // here too, or the warning disappears after an edit.
            if (x.text.starts_with("this file looks like DOS")) f.own.push_back(x);
        }
        if (f.counts.bad > 0) {
            const int line = first([](const LineFacts& l) { return l.bad > 0; });
            const unsigned char c = f.facts[static_cast<std::size_t>(line - 1)].first_bad;
            static const char* const kHex = "0123456789ABCDEF";
            std::string hex = "0x";
            // The two hex digits of the byte: 0x1F gives 1 from the shift and F from the mask.
            hex += kHex[c >> 4];
            hex += kHex[c & 15];
            Warn(Origin{file, line}, "byte " + hex + " is not Windows-1251 text (" +
                                         std::to_string(f.counts.bad) +
                                         " such bytes in this file)");
        }
    }

    const CheckReport& report() const { return report_; }

  private:
    // The findings in the order they are reported: by file and line, and on one line in the
    // order the checker meets them.
    void Assemble() {
        // Sorts pointers, so the messages are copied once, in their final order. The report's list
        // is built anew each time from the separate lists, which stay as they are.
        std::vector<const Found*> all;
        for (const FileState& f : files_state_) {
            for (const Found& x : f.own) all.push_back(&x);
        }
        for (const std::vector<Found>* list : {&walk_found_, &pass_found_, &scan_.found}) {
            for (const Found& x : *list) all.push_back(&x);
        }
        for (const auto& [key, list] : label_found_) {
            for (const Found& x : list) all.push_back(&x);
        }
        // Files are ordered by number, the order in which they were read, not by name. Being
        // stable, the sort leaves findings of the same line and phase in the order they were
        // gathered.
        std::stable_sort(all.begin(), all.end(), [](const Found* a, const Found* b) {
            if (a->origin.file != b->origin.file) return a->origin.file < b->origin.file;
            if (a->origin.line != b->origin.line) return a->origin.line < b->origin.line;
            return a->phase < b->phase;
        });
        report_.findings.clear();
        report_.findings.reserve(all.size());
        for (const Found* f : all) {
            report_.findings.push_back(Finding{files_[static_cast<std::size_t>(f->origin.file)],
                                               f->origin.line, f->kind, f->text});
        }
    }

    void Warn(Origin o, std::string text) {
        // Target list and phase come from the members, not from the arguments, so a caller must
        // have set both for the stage it is in.
        sink_->push_back(Found{o, FindingKind::kWarning, std::move(text), phase_});
    }
    void Note(Origin o, std::string text) {
        sink_->push_back(Found{o, FindingKind::kNote, std::move(text), phase_});
    }

    int AddFile(std::string name) {
        files_.push_back(std::move(name));
        files_state_.emplace_back();
        // Points sink_ at the new file's own findings. Growing files_state_ may move the lists of
        // earlier files, so the pointer is not to be kept across another AddFile.
        sink_ = &files_state_.back().own;
        return static_cast<int>(files_.size()) - 1;
    }

    std::string Where(Origin o) const {
        return files_[static_cast<std::size_t>(o.file)] + ":" + std::to_string(o.line);
    }

    // UTF-8 text (with a byte-order mark, or valid with non-ASCII characters) becomes
    // Windows-1251; characters without a Windows-1251 form become "?" and are reported.
    std::string FromUtf8(const std::string& text, int file) {
        std::string_view body = text;
        const bool bom = body.substr(0, 3) == "\xEF\xBB\xBF";
        if (bom) body.remove_prefix(3);
        // With a byte-order mark valid bytes are enough; without one there must be non-ASCII
        // characters too, as plain ASCII reads the same either way. Returning the text untouched,
        // mark included, is how callers learn that nothing was converted.
        if (!(bom ? IsValidUtf8(body) : (HasNonAscii(body) && IsValidUtf8(body)))) return text;
        std::size_t start = 0;
        int line = 1, lost = 0, first_line = 0;
        // Runs once more when start equals the size, so text without a final line feed has its
        // last line tested too.
        while (start <= body.size()) {
            std::size_t end = body.find('\n', start);
            if (end == std::string_view::npos) end = body.size();
            const std::string_view l = body.substr(start, end - start);
            // The round trip differs as soon as one character was replaced. Lines are counted, not
            // characters, and the first is remembered for the warning.
            if (Cp1251ToUtf8(Utf8ToCp1251(l)) != l) {
                if (lost++ == 0) first_line = line;
            }
            start = end + 1;
            ++line;
        }
        if (lost > 0) {
            Warn(Origin{file, first_line},
                 "characters with no Windows-1251 form become \"?\" (" + std::to_string(lost) +
                     (lost == 1 ? " line)" : " lines)"));
        }
        return Utf8ToCp1251(body);
    }

    // Line ends and bytes that the loader takes differently from an editor.
    void CheckBytes(std::string_view text, int file) {
        int line = 1, bare = 0, bare_line = 0, bad = 0, bad_line = 0;
        unsigned char bad_byte = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == '\n') {
                // A line feed at the very start of the text has nothing before it and is bare as
                // well.
                if (i == 0 || text[i - 1] != '\r') {
                    if (bare++ == 0) bare_line = line;
                }
                // Lines are counted at each line feed, bare or not, so the number agrees with what
                // an editor shows.
                ++line;
            } else if (NotText(c)) {
                if (bad++ == 0) bad_line = line, bad_byte = c;
            }
        }
        // One warning stands for all such lines, placed at the first and giving their number, so a
        // file saved with the wrong line ends does not flood the report.
        if (bare > 0) {
            Warn(Origin{file, bare_line},
                 "line ends with a bare LF (" + std::to_string(bare) +
                     " in this file): the player breaks lines only at CR LF, so these lines run "
                     "together");
        }
        if (bad > 0) {
            static const char* const kHex = "0123456789ABCDEF";
            std::string hex = "0x";
            hex += kHex[bad_byte >> 4];
            hex += kHex[bad_byte & 15];
            Warn(Origin{file, bad_line}, "byte " + hex + " is not Windows-1251 text (" +
                                             std::to_string(bad) + " such bytes in this file)");
        }
    }

    // A name as written, taken exactly: the check that a file is found without any leniency.
    static fs::path ExactPath(const fs::path& base, std::string_view name) {
        fs::path p(Cp1251ToUtf8(name));
        // An absolute name stands for itself; only a relative one is looked for under base.
        return p.is_absolute() ? p : base / p;
    }

    // Reports a file named by the quest that is missing, or found only leniently.
    // Returns the path the player would use, empty when the file is missing.
    fs::path CheckFile(Origin o, const fs::path& base, std::string_view name,
                       std::string_view what) {
        // A file found exactly is returned without a word. Only then is the lenient search tried,
        // which leads to a warning if it succeeds. On an empty result nothing has been reported,
        // and saying that the file is missing is left to the caller.
        if (FileExists(ExactPath(base, name))) return ExactPath(base, name);
        const fs::path resolved = ResolveQuestPath(base, name);
        if (!FileExists(resolved)) return {};
        // True when turning the backslashes is enough to find the file. If the case of a letter
        // differs as well, the warning names the case.
        const bool slash = name.find('\\') != std::string_view::npos &&
                           FileExists(PathFromQuestText(name).is_absolute()
                                          ? PathFromQuestText(name)
                                          : base / PathFromQuestText(name));
        Warn(o, std::string(what) + " " + Quoted(name) + " is found only by " +
                    (slash ? "reading \"\\\" as \"/\"" : "ignoring letter case") + " (as " +
                    resolved.string() + "): not every player finds it");
        return resolved;
    }

    // The quest's lines with its includes spliced as the loader splices them, each with the
    // file and line it was written at.
    void SplicedLines(std::string_view text, std::vector<Line>& out) {
        Walk walk(*this);
        std::vector<OriginRun> runs;
        // Each run tells from which combined line on an origin holds, so a long stretch of one
        // file needs a single entry.
        const std::string spliced = SpliceIncludes(text, folder_, walk, &runs);
        std::size_t start = 0, k = 0, run = 0;
        for (;; ++k) {
            while (run + 1 < runs.size() && runs[run + 1].first <= k) ++run;
            const LineOrigin o = runs[run].origin;
            const Origin origin{o.file, o.line + static_cast<int>(k - runs[run].first)};
            const std::size_t p = spliced.find("\r\n", start);
            // For the last line p is npos and substr takes the rest, so even an empty quest gives
            // one line.
            out.push_back(Line{spliced.substr(start, p == std::string::npos ? p : p - start),
                               {Piece{0, origin}}});
            if (p == std::string::npos) break;
            start = p + 2;
        }
    }

    // Splicing through the checker's reader, each file and each skipped include reported.
    class Walk : public IncludeWalk {
      public:
        explicit Walk(Checker& checker) : c_(checker) {}
        std::string Fetch(const std::string& address, LineOrigin at) override {
            // Set at the start of each callback, because reading a file in between points sink_ at
            // that file's own findings.
            c_.sink_ = &c_.walk_found_;
            c_.Note(At(at), "network include " + Quoted(address) + " is not fetched by the checker");
            return {};
        }
        fs::path Find(const fs::path& folder, std::string_view name, LineOrigin at) override {
            c_.sink_ = &c_.walk_found_;
            // An empty path tells the walk that the file is missing; CheckFile itself warns only
            // of a name found leniently.
            return c_.CheckFile(At(at), folder, name, "included file");
        }
        std::optional<std::string> Read(const fs::path& file, int) override {
            const std::optional<std::string> bytes = c_.read_(file);
            // Returns before AddFile, so a file that can't be read takes no number.
            if (!bytes) return std::nullopt;
            const int id = c_.AddFile(file.string());  // the number the walk gives it
            std::string text = c_.FromUtf8(*bytes, id);
            FileState& state = c_.files_state_.back();
            state.raw = *bytes;
            state.mode = text != *bytes ? FileState::kUtf8 : FileState::kAsIs;
            // Guessed only for text that was not converted from UTF-8. The guess yields a warning
            // and the text itself stays as it is, unlike in the main file.
            if (text == *bytes && DosToWinIfNeeded(text) != text) {
                c_.Warn(Origin{id, 1},
                        "this file looks like DOS code page 866, but included files are not "
                        "converted: save it as Windows-1251");
            }
            c_.CheckBytes(text, id);
            // Turned away from the file's own list, since the next AddFile may move that list in
            // memory.
            c_.sink_ = &c_.walk_found_;
            return text;
        }
        void Skipped(std::string_view name, IncludeSkip why, LineOrigin at) override {
            c_.sink_ = &c_.walk_found_;
            // Whether a bound is reached depends on all the text spliced so far, which an edit of
            // a few lines can't tell, so from now on Edit always gives way to a whole check.
            c_.whole_only_ |= why == IncludeSkip::kTooMany || why == IncludeSkip::kTooLarge;
            const Origin o = At(at);
            switch (why) {
                case IncludeSkip::kTooMany:
                    // Said once for each walk, however many includes are left out after it.
                    if (!too_many_) c_.Warn(o, "too many includes: the player stops splicing here");
                    too_many_ = true;
                    return;
                case IncludeSkip::kTooLarge:
                    return c_.Warn(o, "included file " + Quoted(name) +
                                          " would make the quest larger than 64 MB: the player "
                                          "splices nothing here");
                case IncludeSkip::kMissing:
                    return c_.Warn(o, "included file " + Quoted(name) + " does not exist");
                case IncludeSkip::kCycle:
                    return c_.Warn(o, "included file " + Quoted(name) +
                                          " is already being included here: this include adds "
                                          "nothing");
                case IncludeSkip::kUnreadable:
                    return c_.Warn(o, "included file " + Quoted(name) + " cannot be read");
            }
        }

      private:
        static Origin At(LineOrigin at) { return Origin{at.file, at.line}; }
        Checker& c_;
        bool too_many_ = false;
    };

    // The loader's line pass over the quest, each of its edits repeated on the lines here, so
    // every character keeps where it was written and what the pass drops is reported.
    class FollowLinePass : public LinePassObserver {
      public:
        // Labels go to `labels`, numbered from `first`; what touches a line beyond its own text
        // is marked in `flags`.
        FollowLinePass(Checker& checker, std::vector<Line>& lines, std::vector<Label>& labels,
                       std::vector<std::uint8_t>& flags, int first = 0)
            : c_(checker), lines_(lines), labels_(labels), flags_(flags), first_(first) {
            // One mark byte for each line, zero to begin with; the callbacks index it in step with
            // the lines.
            flags_.assign(lines.size(), 0);
        }
        void Erased(std::size_t i, std::size_t pos, std::size_t n) override {
            // The cut may take the text of a joined line with it, so the lost continuations are
            // looked for right after it.
            lines_[i].Erase(pos, n);
            c_.ReportLostContinuations(lines_[i]);
        }
        void Kept(std::size_t i, std::size_t n) override {
            Line& line = lines_[i];
            if (in_comment_) flags_[i] |= kTouched;
            // Counts the lines with text that an open comment empties, for the message in Finish.
            // This must come before the text is cut.
            if (in_comment_ && n == 0 && !TrimBlanks(line.text).empty()) ++emptied_;
            line.Resize(n);
            c_.ReportLostContinuations(line);
        }
        void CommentEnds(std::size_t i, std::size_t pos) override {
            const Line& line = lines_[i];
            flags_[i] |= kTouched;
            // The pass goes from the last line to the first, so it meets the end of a comment
            // before its beginning. The place is kept in case the beginning never comes.
            opened_ = line.OriginAt(pos);
            emptied_ = TrimBlanks(std::string_view(line.text).substr(0, pos)).empty() ? 0 : 1;
            in_comment_ = true;
        }
        void CommentBegins(std::size_t i) override {
            flags_[i] |= kTouched;
            in_comment_ = false;
        }
        void Joined(std::size_t i) override {
            flags_[i] |= kTouched | kJoinsUp;
            flags_[i - 1] |= kTouched;
            Line& line = lines_[i];
            Line& above = lines_[i - 1];
            // The length of the line above before the text is added: the offset at which the
            // joined text will begin.
            const std::size_t base = above.text.size();
            // Starts at 1 to leave out the "_" itself.
            above.text.append(line.text, 1, std::string::npos);
            // The line's own text ends where a line joined to it from below begins.
            const Origin own = line.pieces.front().origin;
            // Lines are joined from the bottom up, so this one may already carry text from lines
            // below it. Only its own part decides whether it counts as a continuation with text.
            std::size_t own_end = line.text.size();
            for (const Piece& p : line.pieces) {
                if (p.origin.file != own.file || p.origin.line != own.line) {
                    own_end = p.at;
                    break;
                }
            }
            bool first = true;
            for (Piece p : line.pieces) {
                if (first) {
                    p.continuation = !TrimBlanks(std::string_view(line.text).substr(
                                                     1, own_end > 0 ? own_end - 1 : 0))
                                          .empty();
                }
                if (p.at == 0) ++p.origin.col;  // past the "_"
                // The first piece lands at the end of the line above, the others one place earlier
                // than in their own line because the "_" is gone. With "abc" above, the text "_de"
                // gets offset 3 and column 1, and a piece at 3 in it moves to 3 + 2 = 5.
                p.at = first ? base : base + (p.at > 0 ? p.at - 1 : 0);
                first = false;
                above.pieces.push_back(p);
            }
            line.Resize(0);
            // The emptied line stays in the list with one piece, so the indices of the other lines
            // hold and OriginAt still has a piece to answer from.
            line.pieces.resize(1);
        }
        void LabelLine(std::size_t i) override {
            const Line& line = lines_[i];
            // Only trailing blanks are cut, so the key begins at offset 0 of the line, which the
            // two origin lookups below count on.
            const std::string key(TrimRightBlanks(line.text));
            labels_.push_back(Label{key, first_ + static_cast<int>(i), line.OriginAt(0),
                                    line.Together(0, key.size())});
        }
        // A comment that no line begins empties the quest above it.
        void Finish() {
            // Still being inside a comment after the topmost line means that its beginning was
            // never met.
            if (!in_comment_) return;
            c_.Warn(opened_, "\"*/\" has no \"/*\" before it: every line above it, to the start "
                             "of the quest, is dropped (" +
                                 std::to_string(emptied_) + " with text)");
        }

      private:
        Checker& c_;
        std::vector<Line>& lines_;
        std::vector<Label>& labels_;
        std::vector<std::uint8_t>& flags_;
        int first_;
        bool in_comment_ = false;
        Origin opened_{};  // the "*/" that ended the current comment
        int emptied_ = 0;
    };

    void Build(std::vector<Line>& lines) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Joined with CR LF, the only break the loader knows, so the line numbers the pass
            // reports are the indices of lines.
            if (i > 0) text += "\r\n";
            text += lines[i].text;
        }
        phase_ = kPassPhase;
        sink_ = &pass_found_;
        FollowLinePass follow(*this, lines, labels_, flags_);
        QuestScript passed;
        LabelTable index;
        BuildScript(std::move(text), passed, index, false, &follow);
        // After the pass and before sink_ changes, so that its warning joins the findings of the
        // pass.
        follow.Finish();
        std::reverse(labels_.begin(), labels_.end());
        // Counts label lines for each key, which lets Edit see when the last definition of a label
        // goes.
        for (const Label& l : labels_) ++defined_[l.key];
    }

    void ReportLostContinuations(Line& line) {
        for (Piece& p : line.pieces) {
            // An offset at or past the end of the text means that nothing of the piece is left.
            // The mark keeps later cuts of the same line from reporting it a second time.
            if (p.continuation && !p.lost && p.at >= line.text.size()) {
                p.lost = true;
                Warn(p.origin,
                     "continuation line (\"_\") after a comment: it is appended to the line "
                     "above and dropped with that line's comment");
            }
        }
    }

    bool HasLabel(std::string_view name) const {
        // Keys carry the ":" and statements don't, so it is added here. Letter case is ignored by
        // the map.
        return defined_.count(":" + std::string(TrimBlanks(name))) > 0;
    }

    // ---------------------------------------------------------------- statements

    void ScanStatements() {
        phase_ = kStatementPhase;
        // Lives across all lines, since an html block opened on one is closed on another.
        bool html = false;
        for (std::size_t i = 0; i < lines_.size(); ++i) ScanLine(i, html, scan_);
    }

    // Scans line i into the tables; html tells whether an html block is open.
    void ScanLine(std::size_t i, bool& html, Tables& into) {
        const Line& line = lines_[i];
        if (html) {
            // Lines inside the block are marked and not scanned, the one that closes it included,
            // so a statement behind the closing tag is not looked at.
            flags_[i] |= kHtml;
            if (FindNoCase(line.text, "</html>") != std::string::npos) html = false;
            return;
        }
        if (line.text.empty()) return;
        into_ = &into;
        sink_ = &into.found;
        scan_line_ = static_cast<std::uint32_t>(i);
        // Offsets handed down through the statement methods refer to this line; Use and Statement
        // turn them into places through it.
        current_ = &line;
        ScanBlock(line.text, 0, html);
        into.found_lines.resize(into.found.size(), scan_line_);
    }

    // Splits at "&" as the run loop does; `at` is the block's offset in its line.
    void ScanBlock(std::string_view block, std::size_t at, bool& html) {
        // Also called for the branches of an "if" and for the action of an xbtn, so statements
        // nest to any depth, with `at` still counted from the start of the line.
        StatementSplitter split(block);
        std::string_view statement;
        std::size_t offset = 0;
        while (split.Next(statement, offset)) Statement(statement, at + offset, html);
    }

    void Statement(std::string_view s, std::size_t at, bool& html) {
        const Origin o = current_->OriginAt(at);
        if (StartsWithNoCase(s, "if ")) {
            const IfParts parts = ParseIf(s.substr(2));
            // A branch's offset in the line: the parts are views into s.
            auto scan = [&](std::string_view branch) {
                const std::string_view t = TrimLeftBlanks(branch);
                if (t.empty()) return;
                // The pointer difference gives the offset within s; it holds because trimming and
                // parsing only narrow views and copy no text.
                ScanBlock(t, at + static_cast<std::size_t>(t.data() - s.data()), html);
            };
            if (!parts.condition.empty()) scan(parts.then_part);
            if (!parts.else_part.empty()) scan(parts.else_part);
            // The statements of an "if" have all been scanned through its branches, so it is not
            // classified itself.
            return;
        }
        // The blank is added for the classifier, and the argument is a view into this string, so
        // st has to live until the handler returns. The argument therefore ends in a blank that
        // the quest does not have.
        const std::string st = std::string(s) + " ";
        const int entry = ClassifyStatement(st);
        if (entry < 0) return;
        const std::string_view arg = ArgumentOf(entry, st);
        // The table counts argument positions from 1, hence the subtraction.
        const std::size_t arg_at = at + kStatements[entry].arg - 1;
        switch (kStatements[entry].kind) {
            case StatementKind::Btn:
                return Button(arg, false, arg_at, o, html);
            case StatementKind::Xbtn:
                return Button(arg, true, arg_at, o, html);
            case StatementKind::Instr:
                // Takes the added blank off again, because instr keeps its value as written and
                // would otherwise seem to store one blank more.
                return Instr(arg.substr(0, arg.size() - 1), o);
            case StatementKind::HtmlBlock:
                html = true;
                return;
            case StatementKind::Input:
            case StatementKind::InputBox:
                return Assigned(arg);
            case StatementKind::Assign:
                return Assignment(st, at, o);
            case StatementKind::Goto:
                return Jump(arg, arg_at, "goto", o);
            case StatementKind::Proc:
                return Jump(arg, arg_at, "proc", o);
            case StatementKind::Play: {
                std::string name(TrimBlanks(arg));
                // "0" and an empty name ask for no file, and a name with "#" is known only when
                // the quest runs.
                if (name == "0" || name.empty() || Dynamic(name)) return;
                // A name without "." gets the extension for sounds: "step" is looked for as
                // "step.wav".
                if (name.find('.') == std::string::npos) name += ".wav";
                return Media(o, name, "sound");
            }
            default:
                return;
        }
    }

    // "#" marks text filled in when the quest runs, so neither a label nor a file can be checked
    // from it.
    static bool Dynamic(std::string_view text) { return text.find('#') != std::string_view::npos; }

    // A label named as written at `at` of the current line.
    void Use(LabelUseKind kind, std::string_view name, std::size_t at, std::string key) {
        LabelUse use;
        use.kind = kind;
        use.name = std::string(name);
        use.key = std::move(key);
        use.at = Spot(current_->OriginAt(at));
        use.length = current_->Together(at, name.size());
        use.dynamic = Dynamic(name);
        // Names with "#" are listed in the report but not counted, as it can't be told which label
        // they reach; Remove leaves them out in the same way.
        if (!use.dynamic) ++referenced_[use.key];
        into_->uses.push_back(std::move(use));
        into_->use_lines.push_back(scan_line_);
    }

    // The name of a variable a statement stores into.
    void Assigned(std::string_view name) {
        name = TrimBlanks(name);
        // A computed name can't be listed as a variable, nor can an empty one.
        if (name.empty() || Dynamic(name)) return;
        into_->assigned.emplace_back(name);
        into_->assigned_lines.push_back(scan_line_);
    }

    void Jump(std::string_view arg, std::size_t at, std::string_view what, Origin o) {
        const std::string_view name = TrimBlanks(arg);
        if (name.empty()) return;
        // Recorded even when the label does not exist or the name is computed, so the report lists
        // every named jump; only the warning depends on the label.
        Use(what == "goto" ? LabelUseKind::kGoto : LabelUseKind::kProc, name,
            at + static_cast<std::size_t>(name.data() - arg.data()), ":" + std::string(name));
        if (Dynamic(name)) return;
        if (!HasLabel(name)) {
            Warn(o, std::string(what) + " names the label " + Quoted(name) +
                        ", which does not exist: the " +
                        (what == "goto" ? "jump" : "call") + " does nothing");
        }
    }

    void Button(std::string_view arg, bool x, std::size_t at, Origin o, bool& html) {
        const std::size_t lead = arg.size() - TrimLeftBlanks(arg).size();
        // Leading blanks are cut from the argument and added to the offset, so the place of the
        // target in the line stays exact.
        arg.remove_prefix(lead);
        at += lead;
        const std::string_view what = x ? "xbtn" : "btn";
        const std::size_t c1 = arg.find(',');
        // Without a comma no target can be told from the caption, so no use is recorded either.
        if (c1 == std::string_view::npos) {
            Warn(o, std::string(what) + " has no comma before its caption: the button leads "
                                        "nowhere");
            return;
        }
        if (x) {
            const std::size_t c2 = arg.find(',', c1 + 1);
            const std::size_t close = arg.find('}');
            // The comma behind the closing brace, or the first comma when there are no braces,
            // which then counts as none found.
            const std::size_t h =
                close == std::string_view::npos ? c1 : arg.find(',', close);
            // The later of the two commas ends the action, so that commas inside braces belong to
            // it. In "lab,{a,b},Go" the commas stand at 3, 6 and 9 and the brace closes at 8: c2
            // is 6, h is 9, and the action is "{a,b}".
            const std::size_t f = std::max(c2 == std::string_view::npos ? 0 : c2,
                                           h == std::string_view::npos ? 0 : h);
            if (c2 == std::string_view::npos && (h == std::string_view::npos || h == c1)) {
                Warn(o, "xbtn has no comma after its action: the statement is skipped");
                return;
            }
            std::string_view action = arg.substr(c1 + 1, f - c1 - 1);
            std::size_t action_at = at + c1 + 1;
            const std::size_t skip = action.size() - TrimLeftBlanks(action).size();
            action.remove_prefix(skip);
            action_at += skip;
            if (!action.empty() && action.front() == '{') {
                action = TrimRightBlanks(action);
                // Drops the first and last characters, the braces; the size test keeps a lone "{"
                // from giving a negative length. The offset moves on by one for the opening brace.
                action = action.size() >= 2 ? action.substr(1, action.size() - 2)
                                            : std::string_view();
                ++action_at;
            }
            // The action may hold several statements, each of them scanned as if it stood in the
            // line itself.
            if (!action.empty()) ScanBlock(action, action_at, html);
        }
        const std::string_view target = TrimRightBlanks(arg.substr(0, c1));
        if (target.empty()) return;
        Use(x ? LabelUseKind::kXbtn : LabelUseKind::kBtn, target, at, ":" + std::string(target));
        if (Dynamic(target)) return;
        if (!HasLabel(target)) {
            Warn(o, std::string(what) + " leads to the label " + Quoted(TrimBlanks(target)) +
                        ", which does not exist: the button is a phantom");
        }
    }

    // A quoted text literal's contents, when the whole value is one.
    static std::optional<std::string> TextLiteral(std::string_view v) {
        v = TrimBlanks(v);
        if (v.size() < 2 || v.front() != '"' || v.back() != '"') return std::nullopt;
        v = v.substr(1, v.size() - 2);
        // A quote inside means an expression such as "a" + "b", whose value is not known here, and
        // so does "#". An empty pair of quotes is a literal with empty contents.
        if (v.find('"') != std::string_view::npos || Dynamic(v)) return std::nullopt;
        return std::string(v);
    }

    // `at` is the statement's offset in its line.
    void Assignment(std::string_view st, std::size_t at, Origin o) {
        const std::size_t eq = st.find('=');
        if (eq == std::string_view::npos) {
            // If only one of the two signs occurs, the other search gives npos, the largest value,
            // so the smaller result is the one that was found: "gold++" stores into "gold".
            const std::size_t step = std::min(st.find("++"), st.find("--"));
            return Assigned(st.substr(0, step));
        }
        if (eq == 0) return;
        const char before = st[eq - 1];
        // Compound forms: in "gold += 5" the sign stands just before the "=", so the name ends one
        // character earlier.
        if (before == '+' || before == '-' || before == '*' || before == '/') {
            return Assigned(st.substr(0, eq - 1));
        }
        // These are comparisons, which store nothing.
        if (before == '<' || before == '>' || before == '!') return;
        const std::string_view name = TrimBlanks(st.substr(0, eq));
        const std::string_view value = TrimBlanks(st.substr(eq + 1));
        Assigned(name);
        if (EqualsNoCase(name, "Common")) {
            std::string c;
            std::string_view written = value;  // the text naming the label
            if (auto text = TextLiteral(value)) {
                c = *text;
                written = value.substr(1, value.size() - 2);
            } else if (!value.empty() && std::all_of(value.begin(), value.end(), [](char ch) {
                           return ch >= '0' && ch <= '9';
                       })) {
                c = std::string(value);
                // Leading zeros go, as they would in a number: "007" becomes "7". For "000" no
                // other digit is found, and the bound of size - 1 leaves a single "0".
                c.erase(0, std::min(c.find_first_not_of('0'), c.size() - 1));
            } else {
                // Any other value is computed when the quest runs, so its label can't be known.
                return;
            }
            if (EqualsNoCase(c, "0")) return;
            const std::string label = "Common_" + c;
            // The place reported is that of the value as written, without its quotes, since
            // "Common_" itself does not occur in the quest text.
            Use(LabelUseKind::kCommon, written,
                at + static_cast<std::size_t>(written.data() - st.data()), ":" + label);
            if (!HasLabel(label)) {
                Warn(o, "Common is set to " + Quoted(c) + ", but the label " +
                            Quoted(":" + label) +
                            " does not exist: buttons run no common location");
            }
            return;
        }
        // The prefix is 9 characters long, and a name of nothing but the prefix hides no item in
        // particular, so it is not looked up.
        if (StartsWithNoCase(name, "hide_use_") && name.size() > 9 && !Dynamic(name)) {
            return HiddenAction(name.substr(9), o);
        }
        const std::optional<std::string> text = TextLiteral(value);
        // Only a plain literal can be checked for a file; an empty text or "0" names none.
        if (!text || text->empty() || *text == "0") return;
        if (EqualsNoCase(name, "music")) {
            std::string m = *text;
            // As with sounds, a name without "." gets an extension: "theme" is looked for as
            // "theme.mid".
            if (m.find('.') == std::string::npos) m = std::string(TrimBlanks(m + ".mid"));
            return Media(o, m, "music");
        }
        // Comes before the general test for picture variables, because this name is checked as
        // written, without trying extensions.
        if (EqualsNoCase(name, kBackgroundPicture)) return Media(o, *text, "picture");
        if (IsPictureVariable(name)) return Picture(o, std::string(TrimBlanks(*text)));
    }

    // "hide_use_ITEM" and "hide_use_ITEM_ACTION" name the inventory actions of the labels
    // ":use_ITEM" and ":use_ITEM_ACTION".
    void HiddenAction(std::string_view action, Origin o) {
        const std::string key = ":use_" + std::string(action);
        for (const Label& l : labels_) {
            // The label itself or one with "_" behind the key will do: hide_use_sword is satisfied
            // by ":use_sword" and by ":use_sword_drop", but not by ":use_swordfish".
            if (EqualsNoCase(l.key, key) ||
                (StartsWithNoCase(l.key, key) && l.key.size() > key.size() &&
                 l.key[key.size()] == '_')) {
                return;
            }
        }
        Warn(o, "hide_use_" + U(action) + " names the inventory action of the label " +
                    Quoted(key) + ", which does not exist");
    }

    // instr stores the text as written: a picture named so is shown at the next refresh.
    void Instr(std::string_view arg, Origin o) {
        const std::size_t eq = arg.find('=');
        if (eq == std::string_view::npos) return;
        const std::string_view name = TrimBlanks(arg.substr(0, eq));
        Assigned(name);
        std::string_view value = arg.substr(eq + 1);
        // A single blank after "=" is dropped and any further ones belong to the value, unlike in
        // a plain assignment, where the value is trimmed.
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (value.empty() || value == "0" || Dynamic(value) || !IsPictureVariable(name)) return;
        if (EqualsNoCase(name, kBackgroundPicture)) return Media(o, std::string(value), "picture");
        Picture(o, std::string(TrimBlanks(value)));
    }

    void Media(Origin o, const std::string& name, std::string_view what) {
        // Names are taken from the folder of the main quest even when the statement stands in an
        // included file. An empty path means CheckFile found nothing and has reported nothing.
        if (CheckFile(o, folder_, name, what).empty()) {
            Warn(o, std::string(what) + " " + Quoted(name) + " does not exist beside the quest");
        }
    }

    // A picture without "." gets the extension ImageType chooses when it is shown.
    void Picture(Origin o, const std::string& name) {
        if (name.find('.') != std::string::npos) return Media(o, name, "picture");
        static constexpr const char* kExtensions[] = {".bmp", ".ico", ".rle", ".wmf",
                                                      ".emf", ".gif", ".jpg"};
        for (const char* ext : kExtensions) {
            // All extensions are tried with the exact name first, so an exact ".jpg" ends the
            // search in silence even if a ".bmp" could be found by ignoring case.
            if (FileExists(ExactPath(folder_, name + ext))) return;
        }
        for (const char* ext : kExtensions) {
            if (FileExists(ResolveQuestPath(folder_, name + ext))) {
                // Called for its warning; that the file exists is already known.
                CheckFile(o, folder_, name + ext, "picture");
                return;
            }
        }
        Warn(o, "picture " + Quoted(name) +
                    " does not exist beside the quest with any extension ImageType gives");
    }

    // ---------------------------------------------------------------- labels

    void ReportLabels() {
        std::unordered_map<std::string, std::vector<const Label*>, NoCaseHash, NoCaseEqual> keys;
        // labels_ is in file order, so the last pointer of each list is the definition that jumps
        // go to.
        for (const Label& l : labels_) keys[l.key].push_back(&l);
        for (const auto& [key, defs] : keys) KeyFindings(key, defs);
    }

    // What is said of the labels of one key: every line but the last is never reached by a
    // jump, and the last may be named by nothing.
    void KeyFindings(const std::string& key, const std::vector<const Label*>& defs) {
        // What was said of the key before is dropped first, so calling this again replaces the
        // findings, and calling it with no definitions removes them.
        label_found_.erase(key);
        if (defs.empty()) return;
        std::vector<Found> found;
        sink_ = &found;
        const Label* w = defs.back();
        phase_ = kTwicePhase;
        for (const Label* l : defs) {
            if (l == w) continue;
            Warn(l->origin, "label " + Quoted(l->key) + " is defined again at " + Where(w->origin) +
                                ", and jumps go to the last one: this one is never reached by a "
                                "jump");
        }
        phase_ = kUnnamedPhase;
        const auto named = referenced_.find(key);
        // Some labels are reached without a goto, proc or button: those that begin with ":common"
        // or ":use_", ":image_click", and any label that the lines above run on into. No note is
        // made for these.
        if (!((named != referenced_.end() && named->second > 0) ||
              StartsWithNoCase(w->key, ":common") || StartsWithNoCase(w->key, ":use_") ||
              EqualsNoCase(w->key, ":image_click") || FallsInto(lines_, w->index))) {
            Note(w->origin, "label " + Quoted(w->key) +
                                " is not named by any goto, proc or button (a #...$ reference "
                                "may still reach it)");
        }
        // Only keys with something to report get an entry, so the map stays as small as the list
        // of findings.
        if (!found.empty()) label_found_[key] = std::move(found);
    }

    // Whether the run reaches the label line by running on from the lines above it.
    static bool FallsInto(const std::vector<Line>& lines, int index) {
        for (int i = index - 1; i >= 0; --i) {
            std::string_view t = TrimRightBlanks(lines[static_cast<std::size_t>(i)].text);
            if (t.empty()) continue;
            // An "if" may not hold, and then the run goes on to the label, whatever the branch
            // does.
            if (StartsWithNoCase(t, "if ")) return true;
            const std::size_t amp = t.rfind('&');
            // Only the last statement of the line decides: after "p Hello & goto shop" the run
            // never arrives at the label below, while "goto shop & p Hello" is taken to run on.
            if (amp != std::string_view::npos) t = TrimBlanks(t.substr(amp + 1));
            return !(EqualsNoCase(t, "end") || EqualsNoCase(t, "quit") ||
                     StartsWithNoCase(t, "goto "));
        }
        return true;  // the first label: the quest starts above it
    }

    using KeyCount = std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual>;

    fs::path quest_;
    fs::path folder_;
    // Belongs to the caller; see the constructor.
    const QuestFileReader& read_;
    CheckReport report_;
    // Names by file number, as they appear in findings. Edit reads a file again under the name
    // kept here.
    std::vector<std::string> files_;
    std::vector<FileState> files_state_;
    std::vector<Line> lines_;
    std::vector<std::uint8_t> flags_;  // of lines_
    // Kept apart from the statement findings because an edit leaves them in place and only
    // renumbers them.
    std::vector<Found> walk_found_, pass_found_;
    // Held by key so that KeyFindings can replace what is said of one label without touching the
    // others.
    std::unordered_map<std::string, std::vector<Found>, NoCaseHash, NoCaseEqual> label_found_;
    // The list that Warn and Note add to. It changes with each stage and may point into a file's
    // state, so it is set anew before use rather than relied on.
    std::vector<Found>* sink_ = &walk_found_;
    int phase_ = kReadPhase;
    std::vector<Label> labels_;  // file order
    KeyCount defined_;     // label lines of each key
    KeyCount referenced_;  // uses naming each key, #...$ aside
    Tables scan_;          // its uses live in report_.uses between edits
    // The tables that Use and Assigned fill: scan_ during a full check, a small set of its own for
    // lines scanned again in an edit.
    Tables* into_ = &scan_;
    std::uint32_t scan_line_ = 0;
    // Points into lines_ and means something only while ScanLine runs.
    const Line* current_ = nullptr;
    bool whole_only_ = false;  // a bound of splicing was reached: only a whole check is exact
};

}  // namespace

const char* KindName(FindingKind k) { return k == FindingKind::kWarning ? "warning" : "note"; }

// Keeps the reader and the path beside the checker, so that a whole check can be repeated at any
// time.
struct QuestCheck::State {
    // Declared before the checker, which refers to it, and so destroyed after it.
    QuestFileReader read;
    fs::path quest;
    std::unique_ptr<Checker> checker;

    void Whole() {
        // A new checker for each whole check, because Full adds to its tables and expects them
        // empty.
        checker = std::make_unique<Checker>(quest, read);
        checker->Full();
    }
};

QuestCheck::QuestCheck(const fs::path& quest, QuestFileReader read)
    : state_(new State{std::move(read), quest, nullptr}) {
    // The check runs at once, so a report is there as soon as the object exists.
    state_->Whole();
}

// Defined here, where State is a complete type, because destroying or moving its owner needs to
// know it.
QuestCheck::~QuestCheck() = default;
QuestCheck::QuestCheck(QuestCheck&&) noexcept = default;
QuestCheck& QuestCheck::operator=(QuestCheck&&) noexcept = default;

// The reference points into the current checker. A whole check replaces that checker, so the
// reference must be fetched again after Recheck or after FileChanged returns false.
const CheckReport& QuestCheck::report() const { return state_->checker->report(); }

// The report is up to date on return either way. True means that the lines were replaced in place
// and file numbers still hold; false means that everything was read again, so numbers from the
// former report may name other files.
bool QuestCheck::FileChanged(int file) {
    if (state_->checker->Edit(file)) return true;
    state_->Whole();
    return false;
}

void QuestCheck::Recheck() { state_->Whole(); }

CheckReport CheckQuest(const fs::path& quest, const QuestFileReader& read) {
    // A single check with nothing kept for later edits; the report is copied out before the
    // checker goes.
    Checker checker(quest, read);
    checker.Full();
    return checker.report();
}

CheckReport CheckQuest(const fs::path& quest) {
    // Reads from disk, with a bound on the size of each file.
    return CheckQuest(quest,
                      [](const fs::path& file) { return ReadWholeFile(file, kMaxQuestBytes); });
}

std::string FindingsText(const CheckReport& report) {
    std::string out;
    for (const Finding& f : report.findings) {
        // One line for each finding, in the order of the report, such as "quest.qst:12: warning:
        // ..."; no findings give an empty string.
        out += f.file + ":" + std::to_string(f.line) + ": " + KindName(f.kind) + ": " + f.text +
               "\n";
    }
    return out;
}

}  // namespace tavrin::tools
