// The language server's transport and coordinates: messages framed by a Content-Length
// header, file URIs, and positions in UTF-16 units of editor lines.
#pragma once

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::cli::lsp {

struct Incoming {
    enum Kind { kMessage, kBadHeader, kEnd } kind = kEnd;
    std::string body;     // kMessage: the message's bytes
    std::string problem;  // kBadHeader: what was wrong
};

// Reads framed messages from a stream. A header block that cannot be read is skipped up to
// the next "Content-Length" header, so one broken message does not lose the ones after it.
class MessageReader {
  public:
    explicit MessageReader(std::istream& in) : in_(in) {}
    Incoming Next();
    // True when more bytes are already at hand, so a reply can wait for them.
    bool MoreAtHand() const;

  private:
    std::optional<std::string> HeaderLine();
    std::istream& in_;
};

void WriteMessage(std::ostream& out, std::string_view body);

// "file:" URIs only; nullopt for anything else.
std::optional<std::filesystem::path> PathOfUri(std::string_view uri);
std::string UriOfPath(const std::filesystem::path& path);

// A position as the protocol counts it.
struct Position {
    int line = 0;       // 0-based, lines ending at LF
    int character = 0;  // UTF-16 units from the line's start
};

// A file's text as the checker read it, for turning its lines and character columns into
// editor positions and back. UTF-8 text (with a byte-order mark, or valid with non-ASCII
// characters) counts characters as code points; any other text is one character a byte.
// The checker's lines end at CR LF; an editor's at LF.
class SourceText {
  public:
    SourceText() = default;
    explicit SourceText(std::string text);
    // The file now reads `text`: only the lines that changed are looked at again.
    void Update(std::string text);

    // line: 1-based, ending at CR LF; column: characters. Past the end is clamped.
    Position ToPosition(int line, int column) const;
    // The checker's line (1-based) and column of an editor position.
    std::pair<int, int> FromPosition(Position p) const;
    // An editor line without its line end; empty past the end.
    std::string_view EditorLine(int line) const;
    int EditorLines() const { return static_cast<int>(lf_starts_.size()); }
    // UTF-16 units of an editor line.
    int Utf16Length(int line) const;
    bool utf8() const { return utf8_; }

  private:
    std::size_t Advance(std::size_t from, int characters, std::size_t end) const;
    std::string text_;
    bool utf8_ = false;
    std::vector<std::size_t> crlf_starts_{0};
    std::vector<std::size_t> lf_starts_{0};
};

// The byte offset of UTF-8 text reached after `units` UTF-16 units of it.
std::size_t Utf8OffsetOfUtf16(std::string_view utf8, int units);

}  // namespace tavrin::cli::lsp
