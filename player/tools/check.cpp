#include "player/tools/check.h"

#include <algorithm>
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

bool CheckReport::HasWarnings() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.kind == FindingKind::kWarning; });
}

namespace {

// Where a piece of quest text was written: a file of the checker's list, a 1-based line and
// a 0-based column.
struct Origin {
    int file = 0;
    int line = 1;
    int col = 0;
};

// A line of the combined quest; pieces appended by continuation lines keep their own origin.
struct Piece {
    std::size_t at = 0;
    Origin origin;
    bool continuation = false;  // appended from a "_" line that has text
    bool lost = false;          // already reported as cut away
};

struct Line {
    std::string text;
    std::vector<Piece> pieces;  // pieces[0].at is 0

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
        const Origin first = OriginAt(pos), last = OriginAt(pos + n - 1);
        const bool together = last.file == first.file && last.line == first.line &&
                              last.col == first.col + static_cast<int>(n) - 1;
        return together ? static_cast<int>(n) : 0;
    }
    // Text removal keeps the pieces pointing at what is left of them; the text after the cut
    // becomes a piece of its own, so it keeps its column.
    void Erase(std::size_t pos, std::size_t n) {
        const bool rest = pos + n < text.size();
        const Origin after = rest ? OriginAt(pos + n) : Origin{};
        text.erase(pos, n);
        for (Piece& p : pieces) {
            if (p.at >= pos + n) {
                p.at -= n;
            } else if (p.at > pos) {
                p.at = pos;
            }
        }
        if (rest) {
            const auto place =
                std::upper_bound(pieces.begin(), pieces.end(), pos,
                                 [](std::size_t at, const Piece& p) { return at < p.at; });
            pieces.insert(place, Piece{pos, after});
        }
    }
    void Resize(std::size_t n) {
        text.resize(n);
        for (Piece& p : pieces) p.at = std::min(p.at, n);
    }
};

struct Label {
    std::string key;
    int index;
    Origin origin;
    int length;  // as Line::Together gives it
};

SourceSpot Spot(Origin o) {
    return SourceSpot{o.file, o.line, o.col};
}

std::string U(std::string_view cp1251) { return Cp1251ToUtf8(cp1251); }

std::string Quoted(std::string_view cp1251) { return "\"" + U(cp1251) + "\""; }

bool NotText(unsigned char c) {
    return c == 0x98 || (c < 0x20 && c != '\t' && c != '\r' && c != '\n');
}

class Checker {
  public:
    Checker(const fs::path& quest, const QuestFileReader& read)
        : quest_(quest), folder_(quest.parent_path()), read_(read) {}

    CheckReport Run() {
        CheckReport report;
        const std::optional<std::string> bytes = read_(quest_);
        if (!bytes) {
            report.error = "cannot read " + quest_.string();
            return report;
        }
        std::string text;
        const formats::QuestDecodeResult decoded = formats::DecodeQuestFile(*bytes, quest_.string());
        if (!decoded.ok()) {
            report.error = quest_.string() + ": " + U(decoded.error->description);
            return report;
        }
        const int main_file = AddFile(quest_.string());
        // A modern editor's UTF-8 is recognised before the DOS code page guess.
        const std::string converted = FromUtf8(decoded.text, main_file);
        text = converted != decoded.text ? converted : DosToWinIfNeeded(decoded.text);
        CheckBytes(text, main_file);

        std::vector<Line> lines;
        lines.push_back(Line{"", {Piece{0, Origin{main_file, 1}}}});
        SplicedLines(text, lines);
        const int last = lines.back().pieces.front().origin.line;
        lines.push_back(Line{"", {Piece{0, Origin{main_file, last}}}});

        Build(lines);
        ScanStatements(lines);
        ReportLabels(lines);

        for (const Line& l : lines) report.lines.push_back(l.text);
        report.files = files_;
        std::unordered_map<std::string, std::size_t, NoCaseHash, NoCaseEqual> winner;
        for (const Label& l : labels_) {
            winner[l.key] = report.labels.size();
            report.labels.push_back(LabelDefinition{l.key, Spot(l.origin), l.length, false});
        }
        for (const auto& [key, at] : winner) report.labels[at].wins = true;
        report.uses = std::move(uses_);
        report.variables = std::move(variables_);
        std::stable_sort(findings_.begin(), findings_.end(), [](const Found& a, const Found& b) {
            return a.origin.file != b.origin.file ? a.origin.file < b.origin.file
                                                  : a.origin.line < b.origin.line;
        });
        for (const Found& f : findings_) {
            report.findings.push_back(
                Finding{files_[static_cast<std::size_t>(f.origin.file)], f.origin.line, f.kind,
                        f.text});
        }
        return report;
    }

  private:
    struct Found {
        Origin origin;
        FindingKind kind;
        std::string text;
    };

    void Warn(Origin o, std::string text) {
        findings_.push_back(Found{o, FindingKind::kWarning, std::move(text)});
    }
    void Note(Origin o, std::string text) {
        findings_.push_back(Found{o, FindingKind::kNote, std::move(text)});
    }

    int AddFile(std::string name) {
        files_.push_back(std::move(name));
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
        if (!(bom ? IsValidUtf8(body) : (HasNonAscii(body) && IsValidUtf8(body)))) return text;
        std::size_t start = 0;
        int line = 1, lost = 0, first_line = 0;
        while (start <= body.size()) {
            std::size_t end = body.find('\n', start);
            if (end == std::string_view::npos) end = body.size();
            const std::string_view l = body.substr(start, end - start);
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
                if (i == 0 || text[i - 1] != '\r') {
                    if (bare++ == 0) bare_line = line;
                }
                ++line;
            } else if (NotText(c)) {
                if (bad++ == 0) bad_line = line, bad_byte = c;
            }
        }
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
        return p.is_absolute() ? p : base / p;
    }

    // Reports a file named by the quest that is missing, or found only leniently.
    // Returns the path the player would use, empty when the file is missing.
    fs::path CheckFile(Origin o, const fs::path& base, std::string_view name,
                       std::string_view what) {
        if (FileExists(ExactPath(base, name))) return ExactPath(base, name);
        const fs::path resolved = ResolveQuestPath(base, name);
        if (!FileExists(resolved)) return {};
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
        const std::string spliced = SpliceIncludes(text, folder_, walk, &runs);
        std::size_t start = 0, k = 0, run = 0;
        for (;; ++k) {
            while (run + 1 < runs.size() && runs[run + 1].first <= k) ++run;
            const LineOrigin o = runs[run].origin;
            const Origin origin{o.file, o.line + static_cast<int>(k - runs[run].first)};
            const std::size_t p = spliced.find("\r\n", start);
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
            c_.Note(At(at), "network include " + Quoted(address) + " is not fetched by the checker");
            return {};
        }
        fs::path Find(const fs::path& folder, std::string_view name, LineOrigin at) override {
            return c_.CheckFile(At(at), folder, name, "included file");
        }
        std::optional<std::string> Read(const fs::path& file, int) override {
            const std::optional<std::string> bytes = c_.read_(file);
            if (!bytes) return std::nullopt;
            const int id = c_.AddFile(file.string());  // the number the walk gives it
            std::string text = c_.FromUtf8(*bytes, id);
            if (text == *bytes && DosToWinIfNeeded(text) != text) {
                c_.Warn(Origin{id, 1},
                        "this file looks like DOS code page 866, but included files are not "
                        "converted: save it as Windows-1251");
            }
            c_.CheckBytes(text, id);
            return text;
        }
        void Skipped(std::string_view name, IncludeSkip why, LineOrigin at) override {
            const Origin o = At(at);
            switch (why) {
                case IncludeSkip::kTooMany:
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
        FollowLinePass(Checker& checker, std::vector<Line>& lines) : c_(checker), lines_(lines) {}
        void Erased(std::size_t i, std::size_t pos, std::size_t n) override {
            lines_[i].Erase(pos, n);
            c_.ReportLostContinuations(lines_[i]);
        }
        void Kept(std::size_t i, std::size_t n) override {
            Line& line = lines_[i];
            if (in_comment_ && n == 0 && !TrimBlanks(line.text).empty()) ++emptied_;
            line.Resize(n);
            c_.ReportLostContinuations(line);
        }
        void CommentEnds(std::size_t i, std::size_t pos) override {
            const Line& line = lines_[i];
            opened_ = line.OriginAt(pos);
            emptied_ = TrimBlanks(std::string_view(line.text).substr(0, pos)).empty() ? 0 : 1;
            in_comment_ = true;
        }
        void CommentBegins(std::size_t) override { in_comment_ = false; }
        void Joined(std::size_t i) override {
            Line& line = lines_[i];
            Line& above = lines_[i - 1];
            const std::size_t base = above.text.size();
            above.text.append(line.text, 1, std::string::npos);
            // The line's own text ends where a line joined to it from below begins.
            const Origin own = line.pieces.front().origin;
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
                p.at = first ? base : base + (p.at > 0 ? p.at - 1 : 0);
                first = false;
                above.pieces.push_back(p);
            }
            line.Resize(0);
            line.pieces.resize(1);
        }
        void LabelLine(std::size_t i) override {
            const Line& line = lines_[i];
            const std::string key(TrimRightBlanks(line.text));
            c_.labels_.push_back(Label{key, static_cast<int>(i), line.OriginAt(0),
                                                line.Together(0, key.size())});
        }
        // A comment that no line begins empties the quest above it.
        void Finish() {
            if (!in_comment_) return;
            c_.Warn(opened_, "\"*/\" has no \"/*\" before it: every line above it, to the start "
                             "of the quest, is dropped (" +
                                 std::to_string(emptied_) + " with text)");
        }

      private:
        Checker& c_;
        std::vector<Line>& lines_;
        bool in_comment_ = false;
        Origin opened_{};  // the "*/" that ended the current comment
        int emptied_ = 0;
    };

    void Build(std::vector<Line>& lines) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) text += "\r\n";
            text += lines[i].text;
        }
        FollowLinePass follow(*this, lines);
        BuildScript(std::move(text), passed_, index_, false, &follow);
        follow.Finish();
        std::reverse(labels_.begin(), labels_.end());
    }

    void ReportLostContinuations(Line& line) {
        for (Piece& p : line.pieces) {
            if (p.continuation && !p.lost && p.at >= line.text.size()) {
                p.lost = true;
                Warn(p.origin,
                     "continuation line (\"_\") after a comment: it is appended to the line "
                     "above and dropped with that line's comment");
            }
        }
    }

    bool HasLabel(std::string_view name) const {
        return index_.Find(":" + std::string(TrimBlanks(name))).has_value();
    }

    void Refer(std::string_view name) {
        referenced_.insert(FoldCase(":" + std::string(TrimBlanks(name))));
    }

    // ---------------------------------------------------------------- statements

    void ScanStatements(const std::vector<Line>& lines) {
        bool html = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            if (html) {
                if (FindNoCase(line.text, "</html>") != std::string::npos) html = false;
                continue;
            }
            if (line.text.empty()) continue;
            current_ = &line;
            ScanBlock(line.text, 0, html);
        }
    }

    // Splits at "&" as the run loop does; `at` is the block's offset in its line.
    void ScanBlock(std::string_view block, std::size_t at, bool& html) {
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
                ScanBlock(t, at + static_cast<std::size_t>(t.data() - s.data()), html);
            };
            if (!parts.condition.empty()) scan(parts.then_part);
            if (!parts.else_part.empty()) scan(parts.else_part);
            return;
        }
        const std::string st = std::string(s) + " ";
        const int entry = ClassifyStatement(st);
        if (entry < 0) return;
        const std::string_view arg = ArgumentOf(entry, st);
        const std::size_t arg_at = at + kStatements[entry].arg - 1;
        switch (kStatements[entry].kind) {
            case StatementKind::Btn:
                return Button(arg, false, arg_at, o, html);
            case StatementKind::Xbtn:
                return Button(arg, true, arg_at, o, html);
            case StatementKind::Instr:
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
                if (name == "0" || name.empty() || Dynamic(name)) return;
                if (name.find('.') == std::string::npos) name += ".wav";
                return Media(o, name, "sound");
            }
            default:
                return;
        }
    }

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
        uses_.push_back(std::move(use));
    }

    // The name of a variable a statement stores into.
    void Assigned(std::string_view name) {
        name = TrimBlanks(name);
        if (name.empty() || Dynamic(name)) return;
        if (assigned_.insert(std::string(name)).second) variables_.emplace_back(name);
    }

    void Jump(std::string_view arg, std::size_t at, std::string_view what, Origin o) {
        const std::string_view name = TrimBlanks(arg);
        if (name.empty()) return;
        Use(what == "goto" ? LabelUseKind::kGoto : LabelUseKind::kProc, name,
            at + static_cast<std::size_t>(name.data() - arg.data()), ":" + std::string(name));
        if (Dynamic(name)) return;
        Refer(name);
        if (!HasLabel(name)) {
            Warn(o, std::string(what) + " names the label " + Quoted(name) +
                        ", which does not exist: the " +
                        (what == "goto" ? "jump" : "call") + " does nothing");
        }
    }

    void Button(std::string_view arg, bool x, std::size_t at, Origin o, bool& html) {
        const std::size_t lead = arg.size() - TrimLeftBlanks(arg).size();
        arg.remove_prefix(lead);
        at += lead;
        const std::string_view what = x ? "xbtn" : "btn";
        const std::size_t c1 = arg.find(',');
        if (c1 == std::string_view::npos) {
            Warn(o, std::string(what) + " has no comma before its caption: the button leads "
                                        "nowhere");
            return;
        }
        if (x) {
            const std::size_t c2 = arg.find(',', c1 + 1);
            const std::size_t close = arg.find('}');
            const std::size_t h =
                close == std::string_view::npos ? c1 : arg.find(',', close);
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
                action = action.size() >= 2 ? action.substr(1, action.size() - 2)
                                            : std::string_view();
                ++action_at;
            }
            if (!action.empty()) ScanBlock(action, action_at, html);
        }
        const std::string_view target = TrimRightBlanks(arg.substr(0, c1));
        if (target.empty()) return;
        Use(x ? LabelUseKind::kXbtn : LabelUseKind::kBtn, target, at, ":" + std::string(target));
        if (Dynamic(target)) return;
        Refer(target);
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
        if (v.find('"') != std::string_view::npos || Dynamic(v)) return std::nullopt;
        return std::string(v);
    }

    // `at` is the statement's offset in its line.
    void Assignment(std::string_view st, std::size_t at, Origin o) {
        const std::size_t eq = st.find('=');
        if (eq == std::string_view::npos) {
            const std::size_t step = std::min(st.find("++"), st.find("--"));
            return Assigned(st.substr(0, step));
        }
        if (eq == 0) return;
        const char before = st[eq - 1];
        if (before == '+' || before == '-' || before == '*' || before == '/') {
            return Assigned(st.substr(0, eq - 1));
        }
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
                c.erase(0, std::min(c.find_first_not_of('0'), c.size() - 1));
            } else {
                return;
            }
            if (EqualsNoCase(c, "0")) return;
            const std::string label = "Common_" + c;
            Use(LabelUseKind::kCommon, written,
                at + static_cast<std::size_t>(written.data() - st.data()), ":" + label);
            Refer(label);
            if (!HasLabel(label)) {
                Warn(o, "Common is set to " + Quoted(c) + ", but the label " +
                            Quoted(":" + label) +
                            " does not exist: buttons run no common location");
            }
            return;
        }
        if (StartsWithNoCase(name, "hide_use_") && name.size() > 9 && !Dynamic(name)) {
            return HiddenAction(name.substr(9), o);
        }
        const std::optional<std::string> text = TextLiteral(value);
        if (!text || text->empty() || *text == "0") return;
        if (EqualsNoCase(name, "music")) {
            std::string m = *text;
            if (m.find('.') == std::string::npos) m = std::string(TrimBlanks(m + ".mid"));
            return Media(o, m, "music");
        }
        if (EqualsNoCase(name, kBackgroundPicture)) return Media(o, *text, "picture");
        if (IsPictureVariable(name)) return Picture(o, std::string(TrimBlanks(*text)));
    }

    // "hide_use_ITEM" and "hide_use_ITEM_ACTION" name the inventory actions of the labels
    // ":use_ITEM" and ":use_ITEM_ACTION".
    void HiddenAction(std::string_view action, Origin o) {
        const std::string key = ":use_" + std::string(action);
        for (const Label& l : labels_) {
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
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (value.empty() || value == "0" || Dynamic(value) || !IsPictureVariable(name)) return;
        if (EqualsNoCase(name, kBackgroundPicture)) return Media(o, std::string(value), "picture");
        Picture(o, std::string(TrimBlanks(value)));
    }

    void Media(Origin o, const std::string& name, std::string_view what) {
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
            if (FileExists(ExactPath(folder_, name + ext))) return;
        }
        for (const char* ext : kExtensions) {
            if (FileExists(ResolveQuestPath(folder_, name + ext))) {
                CheckFile(o, folder_, name + ext, "picture");
                return;
            }
        }
        Warn(o, "picture " + Quoted(name) +
                    " does not exist beside the quest with any extension ImageType gives");
    }

    // ---------------------------------------------------------------- labels

    void ReportLabels(const std::vector<Line>& lines) {
        std::unordered_map<std::string, const Label*> winner;
        for (const Label& l : labels_) winner[FoldCase(l.key)] = &l;  // file order: last wins
        for (const Label& l : labels_) {
            const Label* w = winner[FoldCase(l.key)];
            if (w != &l) {
                Warn(l.origin, "label " + Quoted(l.key) + " is defined again at " +
                                   Where(w->origin) +
                                   ", and jumps go to the last one: this one is never reached "
                                   "by a jump");
            }
        }
        for (const auto& [folded, l] : winner) {
            if (referenced_.count(folded) || StartsWithNoCase(l->key, ":common") ||
                StartsWithNoCase(l->key, ":use_") || EqualsNoCase(l->key, ":image_click") ||
                FallsInto(lines, l->index)) {
                continue;
            }
            Note(l->origin, "label " + Quoted(l->key) +
                                " is not named by any goto, proc or button (a #...$ reference "
                                "may still reach it)");
        }
    }

    // Whether the run reaches the label line by running on from the lines above it.
    static bool FallsInto(const std::vector<Line>& lines, int index) {
        for (int i = index - 1; i >= 0; --i) {
            std::string_view t = TrimRightBlanks(lines[static_cast<std::size_t>(i)].text);
            if (t.empty()) continue;
            if (StartsWithNoCase(t, "if ")) return true;
            const std::size_t amp = t.rfind('&');
            if (amp != std::string_view::npos) t = TrimBlanks(t.substr(amp + 1));
            return !(EqualsNoCase(t, "end") || EqualsNoCase(t, "quit") ||
                     StartsWithNoCase(t, "goto "));
        }
        return true;  // the first label: the quest starts above it
    }

    fs::path quest_;
    fs::path folder_;
    std::vector<std::string> files_;
    std::vector<Found> findings_;
    std::vector<Label> labels_;  // file order
    // The quest as the loader's line pass leaves it, and its labels.
    QuestScript passed_;
    LabelTable index_;
    std::unordered_set<std::string> referenced_;  // folded label keys
    const Line* current_ = nullptr;
    const QuestFileReader& read_;
    std::vector<LabelUse> uses_;
    std::vector<std::string> variables_;
    std::unordered_set<std::string, NoCaseHash, NoCaseEqual> assigned_;
};

}  // namespace

const char* KindName(FindingKind k) { return k == FindingKind::kWarning ? "warning" : "note"; }

CheckReport CheckQuest(const fs::path& quest, const QuestFileReader& read) {
    return Checker(quest, read).Run();
}

CheckReport CheckQuest(const fs::path& quest) {
    return CheckQuest(quest,
                      [](const fs::path& file) { return ReadWholeFile(file, kMaxQuestBytes); });
}

std::string FindingsText(const CheckReport& report) {
    std::string out;
    for (const Finding& f : report.findings) {
        out += f.file + ":" + std::to_string(f.line) + ": " + KindName(f.kind) + ": " + f.text +
               "\n";
    }
    return out;
}

}  // namespace tavrin::tools
