#pragma once
// The loaded quest: logical lines and labels, and the preprocessing that makes them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/values/files.h"
#include "player/values/text.h"

namespace tavrin {

struct LabelTable {
    // ":name" (trailing blanks removed) -> line index of its last occurrence.
    std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> index;
    // Every label key, from the last label line of the file to the first.
    std::vector<std::string> list;

    void Clear() {
        index.clear();
        list.clear();
    }
    std::optional<int> Find(std::string_view key) const {
        auto it = index.find(key);
        if (it == index.end()) return std::nullopt;
        return it->second;
    }
};

struct QuestScript;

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

// The logical lines of a quest: its whole text in one buffer and, per line, where the
// line's text lies in it, so a line costs eight bytes beside its text.
class ScriptLines {
  public:
    // Enough of an iterator for range-for and the standard algorithms that read once.
    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        const_iterator(const ScriptLines* lines, std::size_t i) : lines_(lines), i_(i) {}
        std::string_view operator*() const { return (*lines_)[i_]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { return {lines_, i_++}; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.i_ == b.i_; }

      private:
        const ScriptLines* lines_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string_view;
    using size_type = std::size_t;

    std::size_t size() const { return spans_.size(); }
    bool empty() const { return spans_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const Span s = spans_[i];
        return {text_.data() + s.offset, s.size};
    }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, spans_.size()}; }
    // Gives the memory back as well.
    void clear() {
        text_ = std::string();
        spans_ = std::vector<Span>();
    }

    friend bool operator==(const ScriptLines& a, const std::vector<std::string>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

  private:
    friend void BuildScript(std::string text, QuestScript& script, LabelTable& labels,
                            bool add_frame, LinePassObserver* observer);
    struct Span {
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::string text_;
    std::vector<Span> spans_;
};

struct QuestScript {
    ScriptLines lines;
    std::filesystem::path path;
    std::filesystem::path folder;
    bool loaded = false;
};

// Splits at CR LF and applies comments, continuations and labels; the script keeps the
// text as its buffer and edits it in place. With add_frame the script is that of the text
// framed in line breaks ("\r\n" + text + "\r\n"), which a quest's text is. An observer
// is told every edit.
void BuildScript(std::string text, QuestScript& script, LabelTable& labels, bool add_frame = false,
                 LinePassObserver* observer = nullptr);

// The largest quest, included file or saved game read, and the largest quest text with all
// its includes spliced in: a file past it is refused, an include past it splices nothing.
inline constexpr std::size_t kMaxQuestBytes = std::size_t{64} << 20;

// Text of a modern editor (valid UTF-8 with non-ASCII characters, with or without
// a byte-order mark) becomes Windows-1251; other text stays as it is.
std::string Utf8QuestToCp1251(std::string text);

struct IncludeSource {
    // Fetches a network include ("http://", "https://"); empty when declined or failed.
    std::function<std::string(const std::string& address)> fetch;
};

// Replaces every line-initial "include NAME" by the named file's text.
// Cycles are cut (a file being spliced splices nothing) and the total is bounded.
std::string SpliceIncludes(std::string text, const std::filesystem::path& folder,
                           const IncludeSource& source);

// A quest's whole text (not framed) as its script: framed in line breaks, includes spliced.
void BuildQuestScript(std::string text, const std::filesystem::path& folder,
                      const IncludeSource& source, QuestScript& script, LabelTable& labels);

}  // namespace tavrin
