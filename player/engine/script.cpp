#include "player/engine/script.h"

#include "player/values/files.h"

namespace tavrin {

namespace fs = std::filesystem;

void BuildScript(std::string_view text, QuestScript& script, LabelTable& labels) {
    std::vector<std::string>& lines = script.lines;
    lines.clear();
    labels.Clear();
    std::size_t count = 1;
    for (std::size_t p = text.find("\r\n"); p != std::string_view::npos; p = text.find("\r\n", p + 2))
        ++count;
    lines.reserve(count);
    std::size_t start = 0;
    for (;;) {
        const std::size_t p = text.find("\r\n", start);
        if (p == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, p - start));
        start = p + 2;
    }
    bool in_comment = false;
    for (std::size_t i = lines.size(); i-- > 0;) {
        std::string& line = lines[i];
        // Block comments, seen from the end of the file.
        if (in_comment) {
            const std::size_t open = line.find("/*");
            if (open != std::string::npos) {
                line.resize(open);
                in_comment = false;
            } else {
                line.clear();
            }
        } else {
            std::size_t close;
            while ((close = line.find("*/")) != std::string::npos) {
                const std::size_t open =
                    close >= 2 ? line.rfind("/*", close - 2) : std::string::npos;
                if (open != std::string::npos) {
                    line.erase(open, close + 2 - open);
                } else {
                    line.erase(0, close + 2);
                    in_comment = true;
                }
            }
        }
        const std::size_t semi = line.find(';');
        if (semi != std::string::npos) line.resize(semi);
        while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            std::size_t n = 1;
            while (n < line.size() && line[n] == ' ') ++n;
            line.erase(0, n);
        }
        if (!line.empty() && line[0] == '_' && i > 0) {
            lines[i - 1].append(line, 1, std::string::npos);
            line.clear();
            continue;
        }
        if (!line.empty() && line[0] == ':') {
            std::string key(TrimRightBlanks(line));
            labels.index.try_emplace(key, static_cast<int>(i));
            labels.list.push_back(std::move(key));
        }
    }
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
