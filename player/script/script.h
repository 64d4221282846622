#pragma once
// The loaded quest: logical lines and labels, and the preprocessing that makes them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/values/files.h"
#include "player/values/text.h"

namespace tavrin {

struct QuestScript;
class LabelTable;
struct LinePass;

// What the line pass does to the lines, told as it goes, so that a reader keeping a copy of
// the lines of its own (the checker, which follows each character back to where the author
// wrote it) repeats each edit on that copy. Lines are visited from the last to the first;
// positions count in the line as it stands at that moment.
class LinePassObserver {
  public:
    virtual ~LinePassObserver() = default;
    // Characters [pos, pos + n) of line i went: a block comment, or blanks at its start.
    virtual void Erased(std::size_t i, std::size_t pos, std::size_t n) = 0;
    // Line i keeps its first n characters: a ";" comment, a block comment that begins
    // there, or a line wholly inside a block comment (n = 0).
    virtual void Kept(std::size_t i, std::size_t n) = 0;
    // A "*/" at pos of line i with no "/*" before it: a block comment from an earlier line
    // ends there (the text up to it goes next).
    virtual void CommentEnds(std::size_t i, std::size_t pos) { (void)i, (void)pos; }
    // The "/*" that begins such a comment is on line i (the line keeps what stands before
    // it next). Not told for a comment no line begins.
    virtual void CommentBegins(std::size_t i) { (void)i; }
    // Line i began with "_": the rest of it is appended to line i - 1, and line i is empty.
    virtual void Joined(std::size_t i) = 0;
    // Line i is a label line.
    virtual void LabelLine(std::size_t i) { (void)i; }
};

// A quest's text in memory of its own. A large one starts on a huge page boundary and asks
// for huge pages where whole ones fit, as a fault for each small page costs more than
// filling it; a small one, or one made elsewhere, is a string.
class QuestBuffer {
  public:
    QuestBuffer() = default;
    explicit QuestBuffer(std::string text) : string_(std::move(text)) {}

    char* data() { return pages_ ? pages_.data() : string_.data(); }
    const char* data() const { return pages_ ? pages_.data() : string_.data(); }
    std::size_t size() const { return pages_ ? size_ : string_.size(); }
    std::string_view view() const { return {data(), size()}; }
    // Keeps the first n bytes.
    void Truncate(std::size_t n);

    // A whole file's bytes, with the limit and the errors of ReadWholeFile.
    static std::optional<QuestBuffer> Read(const std::filesystem::path& path,
                                           std::size_t max_bytes);

  private:
    std::string string_;
    HugePageBuffer pages_;
    std::size_t size_ = 0;  // of pages_
};

// The text of a quest after the line pass, shared by its lines and its labels: the lines
// lie end to end in one buffer, line i from starts[i] to starts[i + 1], so a line costs
// four bytes beside its text.
struct ScriptText {
    QuestBuffer buffer;
    const char* base = nullptr;  // buffer's bytes
    std::vector<std::uint32_t> starts;

    std::size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
    std::string_view Line(std::size_t i) const {
        return {base + starts[i], starts[i + 1] - starts[i]};
    }
};

// Enough of an iterator over a sequence read by index for range-for, reverse iteration and
// the standard algorithms that read.
template <class Sequence>
class IndexIterator {
  public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    IndexIterator() = default;
    IndexIterator(const Sequence* sequence, std::size_t i) : sequence_(sequence), i_(i) {}
    std::string_view operator*() const { return (*sequence_)[i_]; }
    IndexIterator& operator++() { return ++i_, *this; }
    IndexIterator operator++(int) { return {sequence_, i_++}; }
    IndexIterator& operator--() { return --i_, *this; }
    IndexIterator operator--(int) { return {sequence_, i_--}; }
    friend bool operator==(IndexIterator a, IndexIterator b) { return a.i_ == b.i_; }

  private:
    const Sequence* sequence_ = nullptr;
    std::size_t i_ = 0;
};

// The logical lines of a quest.
class ScriptLines {
  public:
    using const_iterator = IndexIterator<ScriptLines>;
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    std::size_t size() const { return text_ ? text_->size() : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t i) const { return text_->Line(i); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    // Gives the memory back as well, once the labels let go of it too.
    void clear() { text_.reset(); }

    friend bool operator==(const ScriptLines& a, const std::vector<std::string>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    friend struct LinePass;
    std::shared_ptr<const ScriptText> text_;
};

// The labels of a quest, read from its lines: a label line's key is the line with the
// blanks at its end removed.
class LabelTable {
  public:
    // Every label key, from the last label line of the file to the first.
    class List {
      public:
        using const_iterator = IndexIterator<List>;
        using iterator = const_iterator;
        using value_type = std::string_view;
        using size_type = std::size_t;

        std::size_t size() const { return lines_.size(); }
        bool empty() const { return lines_.empty(); }
        std::string_view operator[](std::size_t k) const { return Key(lines_[k]); }
        const_iterator begin() const { return {this, 0}; }
        const_iterator end() const { return {this, size()}; }
        std::reverse_iterator<const_iterator> rbegin() const {
            return std::reverse_iterator(end());
        }
        std::reverse_iterator<const_iterator> rend() const {
            return std::reverse_iterator(begin());
        }
        // Empties the list; the labels stay found.
        void clear() { lines_ = std::vector<std::uint32_t>(); }

        friend bool operator==(const List& a, const std::vector<std::string>& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end());
        }
        friend bool operator==(const List& a, const List& b) {
            return std::equal(a.begin(), a.end(), b.begin(), b.end());
        }

      private:
        friend class LabelTable;
        friend struct LinePass;
        std::string_view Key(std::uint32_t line) const {
            return TrimRightBlanks(text_->Line(line));
        }
        // Shared with the table, which still finds labels once the list is emptied.
        std::shared_ptr<const ScriptText> text_;
        std::vector<std::uint32_t> lines_;
    };

    List list;

    void Clear() {
        list = List();
        slots_ = std::vector<std::uint32_t>();
    }
    // The line of the key's last label line (case-blind), if any.
    std::optional<int> Find(std::string_view key) const;

  private:
    friend struct LinePass;
    // Indexes the listed labels; the first of a key listed wins.
    void Index();
    // Open addressing by the key's case-blind hash: a label line with a part of its key's
    // hash, or 0 for a free slot.
    std::vector<std::uint32_t> slots_;
};

struct QuestScript {
    ScriptLines lines;
    std::filesystem::path path;
    std::filesystem::path folder;
    bool loaded = false;
};

// Splits at CR LF and applies comments, continuations and labels; the script keeps the
// text as its buffer, edited in place. With add_frame the script is that of the text
// framed in line breaks ("\r\n" + text + "\r\n"), which a quest's text is. An observer
// is told every edit.
void BuildScript(std::string text, QuestScript& script, LabelTable& labels, bool add_frame = false,
                 LinePassObserver* observer = nullptr);

// The largest quest, included file or saved game read, and the largest quest text with all
// its includes spliced in: a file past it is refused, an include past it splices nothing.
inline constexpr std::size_t kMaxQuestBytes = std::size_t{64} << 20;
// The most include lines spliced: a quest that includes itself in a diamond can still grow
// fast.
inline constexpr int kMaxIncludes = 10000;

// Text of a modern editor (valid UTF-8 with non-ASCII characters, with or without
// a byte-order mark) becomes Windows-1251; other text stays as it is.
std::string Utf8QuestToCp1251(std::string text);

struct IncludeSource {
    // Fetches a network include ("http://", "https://"); empty when declined or failed.
    std::function<std::string(const std::string& address)> fetch;
};

// Where a line of a spliced text was written: a 1-based line of a file of the walk, the quest
// being file 0 and each text spliced in (a file read, a network include fetched) the next.
struct LineOrigin {
    int file = 0;
    int line = 1;
};

// The spliced text's lines (split at CR LF, counted from 0) from `first` on were written at
// `origin` and the lines after it, up to the next run.
struct OriginRun {
    std::size_t first = 0;
    LineOrigin origin;
};

// Why an include line splices nothing.
enum class IncludeSkip {
    kTooMany,     // past kMaxIncludes include lines, or kMaxQuestBytes spliced
    kTooLarge,    // its text, spliced, takes the quest past kMaxQuestBytes
    kMissing,     // no such file beside the quest or in the current folder
    kCycle,       // the file is being spliced already
    kUnreadable,  // the file cannot be read
};

// What splicing asks of the world, and what it tells of the include lines it skips; `at` is
// where the include line was written. The loader splices with these defaults; the checker
// reads an editor's unsaved texts and reports on each file and skip.
class IncludeWalk {
  public:
    virtual ~IncludeWalk() = default;
    // A network include's text; empty when declined or failed.
    virtual std::string Fetch(const std::string& address, LineOrigin at);
    // The file an include names, looked for in folder; empty when there is none.
    virtual std::filesystem::path Find(const std::filesystem::path& folder, std::string_view name,
                                       LineOrigin at);
    // An included file's text in Windows-1251 (see Utf8QuestToCp1251), or nullopt when it
    // cannot be read; read, it becomes file number `file`.
    virtual std::optional<std::string> Read(const std::filesystem::path& file, int file_number);
    virtual void Skipped(std::string_view name, IncludeSkip why, LineOrigin at) {
        (void)name, (void)why, (void)at;
    }
};

// Replaces every line-initial "include NAME" of a quest's text (its first line included) by
// the line break, the named file's text, spliced alike, and a line break, looking for the
// file beside the quest and then in the current folder. Cycles are cut (a file being spliced
// splices nothing) and the total is bounded. With origins, where each line was written.
std::string SpliceIncludes(std::string_view text, const std::filesystem::path& folder,
                           IncludeWalk& walk, std::vector<OriginRun>* origins = nullptr);

// A quest's whole text (not framed) as its script: framed in line breaks, includes spliced.
void BuildQuestScript(QuestBuffer text, const std::filesystem::path& folder,
                      const IncludeSource& source, QuestScript& script, LabelTable& labels);

// A quest in the DOS code page (by its first 1000 bytes) becomes Windows-1251.
void DosToWinIfNeeded(QuestBuffer& text);
// A quest in UTF-8 (as Utf8QuestToCp1251 tells) becomes Windows-1251 where it lies.
void Utf8QuestToCp1251(QuestBuffer& text);

}  // namespace tavrin
