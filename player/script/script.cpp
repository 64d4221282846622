#include "player/script/script.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include "player/script/grammar.h"
#include "player/values/codepage.h"
#include "player/values/files.h"

namespace tavrin {

namespace fs = std::filesystem;

void QuestBuffer::Truncate(std::size_t n) {
    if (pages_) {
        size_ = std::min(size_, n);
    } else if (n < string_.size()) {
        string_.resize(n);
    }
}

std::optional<QuestBuffer> QuestBuffer::Read(const fs::path& path, std::size_t max_bytes) {
    auto plain = [&]() -> std::optional<QuestBuffer> {
        std::optional<std::string> bytes = ReadWholeFile(path, max_bytes);
        if (!bytes) return std::nullopt;
        return QuestBuffer(std::move(*bytes));
    };
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // Pages of its own pay only where a huge page fits.
    if (ec || size < HugePageBuffer::kHugePage || size > max_bytes) return plain();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const FileDescriptor owner(fd);
    QuestBuffer out;
    out.pages_ = HugePageBuffer(size);
    if (!out.pages_) return plain();
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out.pages_.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // A file that grew while it was read is read again the plain way.
    char more;
    ssize_t n;
    while ((n = ::read(fd, &more, 1)) < 0 && errno == EINTR) {
    }
    if (n != 0) return plain();
    out.size_ = got;
    return out;
}

namespace {

// A raw line start carries in its top bits whether the line holds a ";" and whether it
// holds a "*": most lines hold neither, and the pass skips their searches.
constexpr std::uint32_t kSemicolon = std::uint32_t{1} << 31;
constexpr std::uint32_t kStar = std::uint32_t{1} << 30;
constexpr std::uint32_t kMarks = kSemicolon | kStar;
// The largest text: a quest with all its includes, framed. Offsets stay below the mark and
// line numbers fit a label slot.
constexpr std::size_t kMaxScriptBytes = 2 * kMaxQuestBytes + 4;

#ifdef __SSE2__
// Bit k of each set where byte k of the 64 at p is a line feed, a ";", a "*".
struct Found {
    std::uint64_t feeds = 0;
    std::uint64_t semicolons = 0;
    std::uint64_t stars = 0;
};

Found Find64(const char* p) {
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i semicolon = _mm_set1_epi8(';');
    const __m128i star = _mm_set1_epi8('*');
    Found found;
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        auto bits = [&](__m128i c) {
            return std::uint64_t{static_cast<std::uint16_t>(
                       _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c)))}
                   << (16 * k);
        };
        found.feeds |= bits(feed);
        found.semicolons |= bits(semicolon);
        found.stars |= bits(star);
    }
    return found;
}
#endif

// How many line feeds the text holds.
std::size_t CountLineFeeds(std::string_view text) {
    std::size_t count = 0;
    std::size_t at = 0;
#ifdef __SSE2__
    const __m128i feed = _mm_set1_epi8('\n');
    while (at + 16 <= text.size()) {
        // Each byte of the sums counts up to 255 line feeds before it is added up.
        __m128i sums = _mm_setzero_si128();
        for (int k = 0; k < 255 && at + 16 <= text.size(); ++k, at += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            sums = _mm_sub_epi8(sums, _mm_cmpeq_epi8(bytes, feed));
        }
        const __m128i halves = _mm_sad_epu8(sums, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(halves)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
    }
#endif
    for (; at < text.size(); ++at) count += text[at] == '\n';
    return count;
}

// The raw start of each line of text, split at CR LF (a line feed alone stays inside its
// line), marked as above; with add_frame, of the text framed in line breaks. True when a
// line begins with "include ", the directive of an included file.
bool SplitLines(std::string_view text, bool add_frame, std::vector<std::uint32_t>& starts) {
    const std::size_t total = text.size();
    const char* const base = text.data();
    // The lines the text's first piece promises for the whole text are made present at
    // once, with room reserved for twice as many: a text that breaks more often further on
    // takes the pages it fills, and memory follows the lines it holds.
    constexpr std::size_t kSample = 64 * 1024;
    const std::size_t promised =
        total <= kSample ? CountLineFeeds(text) + 4
                         : CountLineFeeds(text.substr(0, kSample)) * (total / kSample) + 1024;
    starts.reserve(total <= kSample ? promised : 2 * promised);
    Prefault(starts.data(), promised * sizeof(std::uint32_t));
    constexpr std::string_view kDirective = kIncludeDirective;
    bool directive = add_frame && StartsWithNoCase(text, kDirective);
    if (add_frame) starts.push_back(0);
    std::size_t start = 0;
    std::size_t semicolon_end = 0;  // just past the last ";" seen
    std::size_t star_end = 0;       // just past the last "*" seen
    auto line_start = [&] {
        return static_cast<std::uint32_t>(start) | (semicolon_end > start ? kSemicolon : 0) |
               (star_end > start ? kStar : 0);
    };
    auto line_feed = [&](std::size_t lf) {
        if (lf == start || base[lf - 1] != '\r') return;
        starts.push_back(line_start());
        start = lf + 1;
        if (start < total && (base[start] | 0x20) == 'i' &&
            StartsWithNoCase(text.substr(start), kDirective))
            directive = true;
    };
    std::size_t at = 0;
#ifdef __SSE2__
    // Just past the last of the bits set in `bits` of the 64 bytes at `at`.
    auto past_last = [&](std::uint64_t bits) {
        return at + 64 - static_cast<std::size_t>(std::countl_zero(bits));
    };
    for (; at + 64 <= total; at += 64) {
        const Found found = Find64(base + at);
        std::uint64_t feeds = found.feeds;
        if ((found.semicolons | found.stars) == 0) {
            for (; feeds != 0; feeds &= feeds - 1) line_feed(at + std::countr_zero(feeds));
            continue;
        }
        for (; feeds != 0; feeds &= feeds - 1) {
            const int bit = std::countr_zero(feeds);
            const std::uint64_t before = (std::uint64_t{1} << bit) - 1;
            if (found.semicolons & before) semicolon_end = past_last(found.semicolons & before);
            if (found.stars & before) star_end = past_last(found.stars & before);
            line_feed(at + bit);
        }
        if (found.semicolons != 0) semicolon_end = past_last(found.semicolons);
        if (found.stars != 0) star_end = past_last(found.stars);
    }
#endif
    for (; at < total; ++at) {
        if (base[at] == ';') {
            semicolon_end = at + 1;
        } else if (base[at] == '*') {
            star_end = at + 1;
        } else if (base[at] == '\n') {
            line_feed(at);
        }
    }
    starts.push_back(line_start());
    if (add_frame) starts.push_back(static_cast<std::uint32_t>(total));
    return directive;
}

}  // namespace

namespace {

// Moves n bytes that may overlap their new place; a line is short, so most moves are a few
// loads and as many stores, every load before any store.
inline void MoveLine(char* to, const char* from, std::size_t n) {
    struct Block {
        std::uint64_t a, b;
    };
    // Two words, from the start and to the end, overlapping where n is less than both.
    auto move = [&]<class Word>(Word head, Word tail) {
        std::memcpy(&head, from, sizeof(Word));
        std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
        std::memcpy(to, &head, sizeof(Word));
        std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
    };
    if (n > 64) {
        std::memmove(to, from, n);
    } else if (n > 32) {
        Block b[4];
        std::memcpy(&b[0], from, 16);
        std::memcpy(&b[1], from + 16, 16);
        std::memcpy(&b[2], from + n - 32, 16);
        std::memcpy(&b[3], from + n - 16, 16);
        std::memcpy(to, &b[0], 16);
        std::memcpy(to + 16, &b[1], 16);
        std::memcpy(to + n - 32, &b[2], 16);
        std::memcpy(to + n - 16, &b[3], 16);
    } else if (n >= 16) {
        move(Block{}, Block{});
    } else if (n >= 8) {
        move(std::uint64_t{}, std::uint64_t{});
    } else if (n >= 4) {
        move(std::uint32_t{}, std::uint32_t{});
    } else if (n > 0) {
        const char first = from[0];
        const char middle = from[n / 2];
        const char last = from[n - 1];
        to[0] = first;
        to[n / 2] = middle;
        to[n - 1] = last;
    }
}

// Where the last "/*" that ends at or before `end` begins; npos when none does.
inline std::size_t LastOpener(const char* p, std::size_t end) {
    for (std::size_t k = end; k-- > 0;) {
        if (p[k] == '/' && p[k + 1] == '*') return k;
    }
    return std::string_view::npos;
}

}  // namespace

// Applies comments, continuations and labels to the lines split from a text.
struct LinePass {
    static void Run(QuestBuffer text, std::vector<std::uint32_t> starts, bool add_frame,
                    QuestScript& script, LabelTable& labels, LinePassObserver* observer);
};

void BuildScript(std::string text, QuestScript& script, LabelTable& labels, bool add_frame,
                 LinePassObserver* observer) {
    if (text.size() > kMaxScriptBytes) text.resize(kMaxScriptBytes);
    std::vector<std::uint32_t> starts;
    SplitLines(text, add_frame, starts);
    LinePass::Run(QuestBuffer(std::move(text)), std::move(starts), add_frame, script, labels,
                  observer);
}

void LinePass::Run(QuestBuffer text, std::vector<std::uint32_t> starts, bool add_frame,
                   QuestScript& script, LabelTable& labels, LinePassObserver* observer) {
    script.lines.clear();
    labels.Clear();
    const std::size_t total = text.size();
    char* const base = text.data();
    const std::size_t count = starts.size();
    // The break above line i: none where the frame meets the text, below its first line
    // and above its last.
    const std::size_t frame_top = add_frame ? 1 : count;
    const std::size_t frame_bottom = add_frame ? count - 1 : count;
    // Lines are visited from the last, each start going from raw to final as the pass goes
    // by. Every edit only shortens a line or moves its text to the left, within the room
    // its own raw text and that of the lines joined to it took; a finished line then moves
    // right against the lines after it, so the lines end up end to end at the end of the
    // buffer, all in place.
    bool in_comment = false;
    std::vector<std::uint32_t>& label_lines = labels.list.lines_;
    std::size_t end = total;     // the end of line i's text, the text joined to it included
    std::size_t packed = total;  // where the lines after line i begin once moved
    bool joined = false;         // whether text was joined to line i
    for (std::size_t i = count; i-- > 0;) {
        const std::size_t raw = starts[i] & ~kMarks;
        // Text joined to the line may hold either.
        const std::uint32_t marks = joined ? kMarks : starts[i] & kMarks;
        const std::size_t end_above =
            i == 0 ? 0 : i == frame_top || i == frame_bottom ? raw : raw - 2;
        char* p = base + raw;
        std::size_t size = end - raw;
        end = end_above;
        joined = false;
        // Block comments, seen from the end of the file.
        if (in_comment) {
            const std::size_t open =
                marks & kStar ? std::string_view(p, size).find("/*") : std::string_view::npos;
            if (open != std::string_view::npos) {
                if (observer) observer->CommentBegins(i);
                size = open;
                in_comment = false;
            } else {
                size = 0;
            }
            if (observer) observer->Kept(i, size);
        } else if (marks & kStar) {
            std::size_t close;
            while ((close = std::string_view(p, size).find("*/")) != std::string_view::npos) {
                // The opener lies within the text up to the closer's "*": "/*/" is a whole
                // comment.
                const std::size_t open = LastOpener(p, close);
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
        if (const void* semi = marks & kSemicolon ? std::memchr(p, ';', size) : nullptr) {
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
            joined = size > 1;
            size = 0;
        } else if (size > 0 && *p == ':') {
            if (observer) observer->LabelLine(i);
            label_lines.push_back(static_cast<std::uint32_t>(i));
        }
        packed -= size;
        if (base + packed != p) MoveLine(base + packed, p, size);
        starts[i] = static_cast<std::uint32_t>(packed);
    }
    starts.push_back(static_cast<std::uint32_t>(total));
    auto made = std::make_shared<ScriptText>();
    made->buffer = std::move(text);
    made->base = made->buffer.data();
    made->starts = std::move(starts);
    script.lines.text_ = made;
    labels.list.text_ = std::move(made);
    labels.Index();
}

namespace {

// A label slot: the label line + 1 in the low bits, and above them the top bits of the key's
// hash, which spare most comparisons of keys.
constexpr int kSlotLineBits = 27;
static_assert(kMaxScriptBytes / 2 + 4 < (std::size_t{1} << kSlotLineBits));
constexpr std::uint32_t kSlotLine = (std::uint32_t{1} << kSlotLineBits) - 1;

std::uint32_t SlotTag(std::size_t hash) {
    return static_cast<std::uint32_t>(hash >> (8 * sizeof hash - (32 - kSlotLineBits)))
           << kSlotLineBits;
}

}  // namespace

std::optional<int> LabelTable::Find(std::string_view key) const {
    if (slots_.empty()) return std::nullopt;
    const std::size_t hash = HashNoCase(key);
    const std::uint32_t tag = SlotTag(hash);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t k = hash & mask;; k = (k + 1) & mask) {
        const std::uint32_t slot = slots_[k];
        if (slot == 0) return std::nullopt;
        const std::uint32_t line = (slot & kSlotLine) - 1;
        if ((slot & ~kSlotLine) == tag && EqualsNoCase(list.Key(line), key))
            return static_cast<int>(line);
    }
}

void LabelTable::Index() {
    const std::vector<std::uint32_t>& lines = list.lines_;
    if (lines.empty()) return;
    // At most two slots in three taken, so a search ends soon at a free one.
    slots_.assign(std::bit_ceil(lines.size() + lines.size() / 2 + 1), 0);
    const std::size_t mask = slots_.size() - 1;
    for (const std::uint32_t line : lines) {
        const std::string_view key = list.Key(line);
        const std::size_t hash = HashNoCase(key);
        const std::uint32_t tag = SlotTag(hash);
        std::size_t k = hash & mask;
        for (; slots_[k] != 0; k = (k + 1) & mask) {
            const std::uint32_t slot = slots_[k];
            if ((slot & ~kSlotLine) == tag && EqualsNoCase(list.Key((slot & kSlotLine) - 1), key))
                break;
        }
        if (slots_[k] == 0) slots_[k] = tag | (line + 1);
    }
}

std::string IncludeWalk::Fetch(const std::string&, LineOrigin) { return {}; }

fs::path IncludeWalk::Find(const fs::path& folder, std::string_view name, LineOrigin) {
    fs::path file = ResolveQuestPath(folder, name);
    return FileExists(file) ? file : fs::path();
}

std::optional<std::string> IncludeWalk::Read(const fs::path& file, int) {
    std::optional<std::string> bytes = ReadWholeFile(file, kMaxQuestBytes);
    if (bytes) *bytes = Utf8QuestToCp1251(std::move(*bytes));
    return bytes;
}

namespace {

// The loader's walk: network includes come from the source.
class SourceWalk : public IncludeWalk {
  public:
    explicit SourceWalk(const IncludeSource& source) : source_(source) {}
    std::string Fetch(const std::string& address, LineOrigin) override {
        return source_.fetch ? source_.fetch(address) : std::string();
    }

  private:
    const IncludeSource& source_;
};

// How many CR LF line breaks text holds.
std::size_t CountLineBreaks(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string_view::npos; at += 2)
        ++count;
    return count;
}

// Splices into one growing text: each directive line gives way to a line break, the included
// text and a line break, and an included text is spliced where it lands. Lines are counted,
// for the walk and the origins, only when origins are kept.
struct Splicer {
    Splicer(const fs::path& f, IncludeWalk& w, std::vector<OriginRun>* o)
        : folder(f), walk(w), origins(o) {}

    const fs::path& folder;
    IncludeWalk& walk;
    std::vector<OriginRun>* origins;
    std::string out;
    std::vector<fs::path> active;
    int count = 0;          // include lines spliced
    std::size_t total = 0;  // bytes spliced
    int files = 1;          // texts spliced in, the quest first
    std::size_t counted = 0, out_lines = 0;  // out's line breaks before `counted`

    // The line of out that its end is on.
    std::size_t OutLine() {
        // A break may straddle the last count's end.
        out_lines += CountLineBreaks(std::string_view(out).substr(counted > 0 ? counted - 1 : 0));
        counted = out.size();
        return out_lines;
    }
    void Run(LineOrigin origin) {
        if (origins) origins->push_back(OriginRun{OutLine(), origin});
    }

    // Appends text spliced, file number `file`. Lined, it reads as if a line break stood
    // before and after it, as an included text does (the break before lets its first line be
    // a directive).
    void Splice(std::string_view text, bool lined, int file) {
        static constexpr std::string_view kDirective = "\r\ninclude ";
        std::size_t pos = 0;
        int line = 1;  // of pos, when origins are kept
        std::size_t d = std::string_view::npos;  // the directive's line break
        std::size_t arg = 0;                      // where its file name begins
        if (lined && StartsWithNoCase(text, kDirective.substr(2))) {
            arg = kDirective.size() - 2;
        } else {
            d = FindNoCase(text, kDirective);
            arg = d == std::string_view::npos ? 0 : d + kDirective.size();
        }
        while (arg > 0) {
            std::size_t end = text.find("\r\n", arg);
            if (end == std::string_view::npos) {
                if (!lined) break;
                end = text.size();
            }
            if (d != std::string_view::npos) {
                out.append(text.substr(pos, d - pos));
                out += "\r\n";
                if (origins) line += static_cast<int>(CountLineBreaks(text.substr(pos, d + 2 - pos)));
            }
            const LineOrigin at{file, line};
            Include(IncludeArgument(text.substr(arg, end - arg)), at);
            out += "\r\n";
            Run(at);
            pos = end;
            d = FindNoCase(text, kDirective, pos);
            arg = d == std::string_view::npos ? 0 : d + kDirective.size();
        }
        out.append(text.substr(pos));
    }

    // Appends the file's text, spliced, unless a bound is reached.
    void Include(std::string_view arg, LineOrigin at) {
        if (count >= kMaxIncludes || total >= kMaxQuestBytes)
            return walk.Skipped(arg, IncludeSkip::kTooMany, at);
        ++count;
        const std::size_t before = out.size();
        const std::size_t runs = origins ? origins->size() : 0;
        const std::size_t counted_before = counted, lines_before = out_lines;
        Append(arg, at);
        total += out.size() - before;
        if (total > kMaxQuestBytes) {
            out.resize(before);
            if (origins) origins->resize(runs);
            counted = counted_before;
            out_lines = lines_before;
            walk.Skipped(arg, IncludeSkip::kTooLarge, at);
        }
    }

    void Append(std::string_view arg, LineOrigin at) {
        if (IsNetworkIncludeName(arg)) {
            const std::string text = walk.Fetch(std::string(arg), at);
            if (text.empty()) return;
            Run(LineOrigin{files++, 1});
            out += text;
            return;
        }
        fs::path file = walk.Find(folder, arg, at);
        if (file.empty()) file = walk.Find(fs::current_path(), arg, at);
        if (file.empty()) return walk.Skipped(arg, IncludeSkip::kMissing, at);
        std::error_code ec;
        const fs::path key = fs::weakly_canonical(file, ec);
        for (const fs::path& a : active) {
            if (a == key) return walk.Skipped(arg, IncludeSkip::kCycle, at);
        }
        const std::optional<std::string> text = walk.Read(file, files);
        if (!text) return walk.Skipped(arg, IncludeSkip::kUnreadable, at);
        const int number = files++;
        Run(LineOrigin{number, 1});
        active.push_back(key);
        Splice(*text, true, number);
        active.pop_back();
    }
};

}  // namespace

std::string SpliceIncludes(std::string_view text, const fs::path& folder, IncludeWalk& walk,
                           std::vector<OriginRun>* origins) {
    Splicer s{folder, walk, origins};
    s.out.reserve(text.size());
    if (origins) origins->assign(1, OriginRun{});
    s.Splice(text, true, 0);
    return std::move(s.out);
}

void BuildQuestScript(QuestBuffer text, const fs::path& folder, const IncludeSource& source,
                      QuestScript& script, LabelTable& labels) {
    if (text.size() > kMaxScriptBytes) text.Truncate(kMaxScriptBytes);
    // Most quests include nothing: their text becomes the script where it lies.
    {
        std::vector<std::uint32_t> starts;
        if (!SplitLines(text.view(), true, starts)) {
            LinePass::Run(std::move(text), std::move(starts), true, script, labels, nullptr);
            return;
        }
    }
    SourceWalk walk(source);
    Splicer s{folder, walk, nullptr};
    s.out.reserve(text.size() + 4);
    s.out += "\r\n";
    s.Splice(text.view(), true, 0);
    s.out += "\r\n";
    text = QuestBuffer();
    BuildScript(std::move(s.out), script, labels);
}

void DosToWinIfNeeded(QuestBuffer& text) {
    const std::string head(text.view().substr(0, 1000));
    if (DosToWinIfNeeded(head) != head) text = QuestBuffer(Cp866ToCp1251(text.view()));
}

namespace {

// The size of a quest text at p once the rule above is applied where it lies: UTF-8 only
// shrinks as it becomes Windows-1251. It is converted a piece at a time, each ending at the
// end of a character, and each piece put back at the end of what went before.
std::size_t Utf8QuestToCp1251InPlace(char* p, std::size_t size) {
    std::string_view body(p, size);
    const bool bom = body.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom) body.remove_prefix(3);
    if (!(bom ? IsValidUtf8(body) : (HasNonAscii(body) && IsValidUtf8(body)))) return size;
    constexpr std::size_t kPiece = 64 * 1024;
    std::size_t in = bom ? 3 : 0;
    std::size_t out = 0;
    while (in < size) {
        std::size_t end = std::min(size, in + kPiece);
        while (end < size && (static_cast<unsigned char>(p[end]) & 0xC0) == 0x80) --end;
        const std::string piece = Utf8ToCp1251(std::string_view(p + in, end - in));
        std::memcpy(p + out, piece.data(), piece.size());
        out += piece.size();
        in = end;
    }
    return out;
}

}  // namespace

std::string Utf8QuestToCp1251(std::string text) {
    text.resize(Utf8QuestToCp1251InPlace(text.data(), text.size()));
    return text;
}

void Utf8QuestToCp1251(QuestBuffer& text) {
    text.Truncate(Utf8QuestToCp1251InPlace(text.data(), text.size()));
}

}  // namespace tavrin
