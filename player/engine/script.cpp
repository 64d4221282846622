#include "player/engine/script.h"

#include <bit>
#include <cstring>

#include "player/values/files.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// Whether any byte of the word equals c.
bool HasByte(std::uint64_t word, char c) {
    const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return ((x - kOnes) & ~x & kHighs) != 0;
}

// Whether the n bytes at p hold a ';' or a '*': most lines hold no comment at all.
bool HasCommentMark(const char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (HasByte(word, ';') || HasByte(word, '*')) return true;
    }
    for (; i < n; ++i) {
        if (p[i] == ';' || p[i] == '*') return true;
    }
    return false;
}

// The raw start of each line of text, split at CR LF (a line feed alone stays inside its
// line); with add_frame, of the text framed in line breaks. True when a line begins with
// "include ", the directive of an included file.
bool SplitLines(std::string_view text, bool add_frame, std::vector<std::uint32_t>& starts) {
    const std::size_t total = text.size();
    const char* const base = text.data();
    // Room for the most lines the text can hold, made present only as lines fill it.
    starts.reserve(total / 2 + 4);
    constexpr std::string_view kDirective = "include ";
    bool directive = add_frame && StartsWithNoCase(text, kDirective);
    if (add_frame) starts.push_back(0);
    std::size_t start = 0;
    for (std::size_t from = 0; from < total;) {
        const void* hit = std::memchr(base + from, '\n', total - from);
        if (!hit) break;
        const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
        from = lf + 1;
        if (lf == start || base[lf - 1] != '\r') continue;
        starts.push_back(static_cast<std::uint32_t>(start));
        start = lf + 1;
        if (start < total && (base[start] | 0x20) == 'i' &&
            StartsWithNoCase(text.substr(start), kDirective))
            directive = true;
    }
    starts.push_back(static_cast<std::uint32_t>(start));
    if (add_frame) starts.push_back(static_cast<std::uint32_t>(total));
    return directive;
}

}  // namespace

// Applies comments, continuations and labels to the lines split from a text.
struct LinePass {
    static void Run(std::string text, std::vector<std::uint32_t> starts, bool add_frame,
                    QuestScript& script, LabelTable& labels, LinePassObserver* observer);
};

void BuildScript(std::string text, QuestScript& script, LabelTable& labels, bool add_frame,
                 LinePassObserver* observer) {
    // Offsets are 32-bit; a quest text is bounded far below that.
    if (text.size() > UINT32_MAX - 2) text.resize(UINT32_MAX - 2);
    std::vector<std::uint32_t> starts;
    SplitLines(text, add_frame, starts);
    LinePass::Run(std::move(text), std::move(starts), add_frame, script, labels, observer);
}

void LinePass::Run(std::string text, std::vector<std::uint32_t> starts, bool add_frame,
                   QuestScript& script, LabelTable& labels, LinePassObserver* observer) {
    script.lines.clear();
    labels.Clear();
    const std::size_t total = text.size();
    char* const base = text.data();
    const std::size_t count = starts.size();
    // The break between line k and line k + 1: none where the frame meets the text.
    auto gap = [&](std::size_t k) -> std::size_t {
        return add_frame && (k == 0 || k + 2 == count) ? 0 : 2;
    };
    // Lines are visited from the last, each start going from raw to final as the pass goes
    // by. Every edit only shortens a line or moves its text to the left, within the room
    // its own raw text and that of the lines joined to it took; a finished line then moves
    // right against the lines after it, so the lines end up end to end at the end of the
    // buffer, all in place.
    bool in_comment = false;
    std::vector<std::uint32_t>& label_lines = labels.list.lines_;
    std::vector<std::uint32_t> label_hashes;
    std::size_t end = total;     // the end of line i's text, the text joined to it included
    std::size_t packed = total;  // where the lines after line i begin once moved
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t raw = starts[i];
        const std::size_t end_above = i > 0 ? raw - gap(i - 1) : 0;
        char* p = base + raw;
        std::size_t size = end - raw;
        end = end_above;
        const bool marks = HasCommentMark(p, size);
        // Block comments, seen from the end of the file.
        if (in_comment) {
            const std::size_t open =
                marks ? std::string_view(p, size).find("/*") : std::string_view::npos;
            if (open != std::string_view::npos) {
                if (observer) observer->CommentBegins(i);
                size = open;
                in_comment = false;
            } else {
                size = 0;
            }
            if (observer) observer->Kept(i, size);
        } else if (marks) {
            std::size_t close;
            while ((close = std::string_view(p, size).find("*/")) != std::string_view::npos) {
                // The opener lies within the text up to the closer's "*": "/*/" is a whole
                // comment.
                const std::size_t open = std::string_view(p, close + 1).rfind("/*");
                if (open != std::string_view::npos) {
                    // Whichever side of the comment is shorter moves over it.
                    const std::size_t cut = close + 2 - open;
                    if (observer) observer->Erased(i, open, cut);
                    if (open <= size - close - 2) {
                        std::memmove(p + cut, p, open);
                        p += cut;
                    } else {
                        std::memmove(p + open, p + close + 2, size - close - 2);
                    }
                    size -= cut;
                } else {
                    if (observer) {
                        observer->CommentEnds(i, close);
                        observer->Erased(i, 0, close + 2);
                    }
                    p += close + 2;
                    size -= close + 2;
                    in_comment = true;
                }
            }
        }
        if (const void* semi = marks ? std::memchr(p, ';', size) : nullptr) {
            size = static_cast<std::size_t>(static_cast<const char*>(semi) - p);
            if (observer) observer->Kept(i, size);
        }
        std::size_t blanks = 0;
        while (blanks < size && (p[blanks] == ' ' || p[blanks] == '\t')) ++blanks;
        if (blanks > 0) {
            if (observer) observer->Erased(i, 0, blanks);
            p += blanks;
            size -= blanks;
        }
        if (size > 0 && *p == '_' && i > 0) {
            if (observer) observer->Joined(i);
            std::memmove(base + end, p + 1, size - 1);
            end += size - 1;
            size = 0;
        } else if (size > 0 && *p == ':') {
            if (observer) observer->LabelLine(i);
            label_lines.push_back(static_cast<std::uint32_t>(i));
            // Hashed while the line is at hand.
            label_hashes.push_back(static_cast<std::uint32_t>(
                HashNoCase(TrimRightBlanks(std::string_view(p, size)))));
        }
        packed -= size;
        if (base + packed != p) std::memmove(base + packed, p, size);
        starts[i] = static_cast<std::uint32_t>(packed);
    }
    starts.push_back(static_cast<std::uint32_t>(total));
    auto made = std::make_shared<ScriptText>();
    made->buffer = std::move(text);
    made->starts = std::move(starts);
    script.lines.text_ = made;
    labels.list.text_ = std::move(made);
    labels.Index(label_hashes);
}

std::optional<int> LabelTable::Find(std::string_view key) const {
    if (slots_.empty()) return std::nullopt;
    const auto hash = static_cast<std::uint32_t>(HashNoCase(key));
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
        const std::uint64_t slot = slots_[k];
        if (slot == 0) return std::nullopt;
        const auto line = static_cast<std::uint32_t>(slot) - 1;
        if (slot >> 32 == hash && EqualsNoCase(list.Key(line), key)) return static_cast<int>(line);
    }
}

void LabelTable::Index(const std::vector<std::uint32_t>& hashes) {
    const std::vector<std::uint32_t>& lines = list.lines_;
    if (lines.empty()) return;
    // At most two slots in three taken, so a search ends soon at a free one.
    slots_.assign(std::bit_ceil(lines.size() + lines.size() / 2 + 1), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::uint32_t hash = hashes[n];
        std::size_t k = hash & mask;
        for (; slots_[k] != 0; k = (k + 1) & mask) {
            const std::uint64_t slot = slots_[k];
            if (slot >> 32 == hash && EqualsNoCase(list.Key(static_cast<std::uint32_t>(slot) - 1),
                                                   list.Key(lines[n])))
                break;
        }
        if (slots_[k] == 0) slots_[k] = std::uint64_t{hash} << 32 | (lines[n] + 1);
    }
}

void BuildQuestScript(std::string text, const fs::path& folder, const IncludeSource& source,
                      QuestScript& script, LabelTable& labels) {
    if (text.size() > UINT32_MAX - 4) text.resize(UINT32_MAX - 4);
    // Most quests include nothing: their text becomes the script where it lies.
    {
        std::vector<std::uint32_t> starts;
        if (!SplitLines(text, true, starts)) {
            LinePass::Run(std::move(text), std::move(starts), true, script, labels, nullptr);
            return;
        }
    }
    std::string framed;
    framed.reserve(text.size() + 4);
    framed += "\r\n";
    framed += text;
    framed += "\r\n";
    text = std::string();
    BuildScript(SpliceIncludes(std::move(framed), folder, source), script, labels);
}

std::string Utf8QuestToCp1251(std::string text) {
    std::string_view body = text;
    const bool bom = body.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom) body.remove_prefix(3);
    if (bom ? IsValidUtf8(body) : (HasNonAscii(body) && IsValidUtf8(body)))
        return Utf8ToCp1251(body);
    return text;
}

namespace {

// Bounds on splicing: a quest that includes itself in a diamond can still grow fast.
constexpr int kMaxIncludes = 10000;

struct Splicer {
    const fs::path& folder;
    const IncludeSource& source;
    std::vector<fs::path> active;
    int count = 0;
    std::size_t total = 0;

    std::string Included(std::string_view arg) {
        if (StartsWithNoCase(arg, "http://") || StartsWithNoCase(arg, "https://")) {
            return source.fetch ? source.fetch(std::string(arg)) : std::string();
        }
        fs::path file = ResolveQuestPath(folder, arg);
        if (!FileExists(file)) file = ResolveQuestPath(fs::current_path(), arg);
        if (!FileExists(file)) return {};
        std::error_code ec;
        const fs::path key = fs::weakly_canonical(file, ec);
        for (const fs::path& a : active) {
            if (a == key) return {};  // already being spliced
        }
        std::optional<std::string> bytes = ReadWholeFile(file, kMaxQuestBytes);
        if (!bytes) return {};
        active.push_back(key);
        std::string text = Splice("\r\n" + Utf8QuestToCp1251(std::move(*bytes)) + "\r\n");
        active.pop_back();
        // Splice wrapped the text in line breaks; the caller adds its own.
        return text.substr(2, text.size() - 4);
    }

    std::string Splice(const std::string& text) {
        static constexpr std::string_view kDirective = "\r\ninclude ";
        std::string out;
        std::size_t pos = 0;
        for (;;) {
            const std::size_t d = FindNoCase(text, kDirective, pos);
            const std::size_t end =
                d == std::string::npos ? d : text.find("\r\n", d + kDirective.size());
            if (end == std::string::npos) {
                out.append(text, pos, std::string::npos);
                return out;
            }
            out.append(text, pos, d - pos);
            std::string_view arg = TrimBlanks(
                std::string_view(text).substr(d + kDirective.size(), end - d - kDirective.size()));
            if (!arg.empty() && arg.front() == '"') {
                arg = arg.size() >= 2 ? arg.substr(1, arg.size() - 2) : std::string_view();
            }
            std::string included;
            if (count < kMaxIncludes && total < kMaxQuestBytes) {
                ++count;
                included = Included(arg);
                total += included.size();
                if (total > kMaxQuestBytes) included.clear();
            }
            out += "\r\n";
            out += included;
            out += "\r\n";
            pos = end;
        }
    }
};

}  // namespace

std::string SpliceIncludes(std::string text, const fs::path& folder, const IncludeSource& source) {
    // Most quests include nothing: their text stays where it is.
    if (FindNoCase(text, "\r\ninclude ") == std::string::npos) return text;
    Splicer s{folder, source, {}, 0, 0};
    return s.Splice(text);
}

}  // namespace tavrin
