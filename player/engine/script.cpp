#include "player/engine/script.h"

#include <cstring>

#include "player/values/files.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// How many line feeds the text holds, eight bytes at a time.
std::size_t CountLineFeeds(const char* p, std::size_t size) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0Aull;
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        const std::uint64_t x = word ^ kLineFeeds;  // a zero byte for each line feed
        // The high bit of each byte is set where the byte is not zero.
        const std::uint64_t nonzero = ((x & kLow7) + kLow7) | x;
        // One bit per line feed, at the bottom of its byte, summed into the top byte.
        const std::uint64_t bits = (~nonzero & ~kLow7) >> 7;
        count += static_cast<std::size_t>((bits * 0x0101010101010101ull) >> 56);
    }
    for (; i < size; ++i) count += p[i] == '\n';
    return count;
}

}  // namespace

void BuildScript(std::string text, QuestScript& script, LabelTable& labels, bool add_frame,
                 LinePassObserver* observer) {
    ScriptLines& lines = script.lines;
    lines.clear();
    labels.Clear();
    // Offsets are 32-bit; a quest text is bounded far below that.
    if (text.size() > UINT32_MAX - 2) text.resize(UINT32_MAX - 2);
    const std::size_t total = text.size();
    char* const base = text.data();
    std::vector<ScriptLines::Span>& spans = lines.spans_;
    // Lines end at CR LF; a line feed alone stays inside its line.
    spans.reserve(CountLineFeeds(base, total) + 3);
    // The frame's first line is empty; a continuation joined to it moves to offset 0.
    if (add_frame) spans.push_back({0, 0});
    std::size_t start = 0;
    for (std::size_t from = 0; from < total;) {
        const void* hit = std::memchr(base + from, '\n', total - from);
        if (!hit) break;
        const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
        from = lf + 1;
        if (lf == start || base[lf - 1] != '\r') continue;
        spans.push_back(
            {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(lf - 1 - start)});
        start = lf + 1;
    }
    spans.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(total - start)});
    if (add_frame) spans.push_back({static_cast<std::uint32_t>(total), 0});
    // Line feeds alone made the guess too large.
    if (spans.capacity() > 2 * spans.size() + 16) spans.shrink_to_fit();
    // Every edit only shortens a line or moves its text to the left, within the room its
    // own raw text and that of the lines joined to it took, so the buffer is edited in place.
    bool in_comment = false;
    std::vector<int> label_lines;
    for (std::size_t i = spans.size(); i-- > 0;) {
        char* p = base + spans[i].offset;
        std::size_t size = spans[i].size;
        // Block comments, seen from the end of the file.
        if (in_comment) {
            const std::size_t open = std::string_view(p, size).find("/*");
            if (open != std::string_view::npos) {
                if (observer) observer->CommentBegins(i);
                size = open;
                in_comment = false;
            } else {
                size = 0;
            }
            if (observer) observer->Kept(i, size);
        } else {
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
        if (const void* semi = std::memchr(p, ';', size)) {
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
        spans[i].offset = static_cast<std::uint32_t>(p - base);
        spans[i].size = static_cast<std::uint32_t>(size);
        if (size > 0 && *p == '_' && i > 0) {
            if (observer) observer->Joined(i);
            ScriptLines::Span& prev = spans[i - 1];
            std::memmove(base + prev.offset + prev.size, p + 1, size - 1);
            prev.size += static_cast<std::uint32_t>(size - 1);
            spans[i].size = 0;
            continue;
        }
        if (size > 0 && *p == ':') {
            if (observer) observer->LabelLine(i);
            labels.list.emplace_back(TrimRightBlanks(std::string_view(p, size)));
            label_lines.push_back(static_cast<int>(i));
        }
    }
    // The index is sized once; the first key in (the last line in the file) wins.
    labels.index.reserve(labels.list.size());
    for (std::size_t k = 0; k < labels.list.size(); ++k)
        labels.index.try_emplace(labels.list[k], label_lines[k]);
    lines.text_ = std::move(text);
}

void BuildQuestScript(std::string text, const fs::path& folder, const IncludeSource& source,
                      QuestScript& script, LabelTable& labels) {
    // Most quests include nothing: their text becomes the script where it lies.
    if (!StartsWithNoCase(text, "include ") &&
        FindNoCase(text, "\r\ninclude ") == std::string::npos) {
        BuildScript(std::move(text), script, labels, true);
        return;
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
