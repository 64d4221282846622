/*
 * Turns a byte stream into message bodies and back, and translates between file paths and URIs,
 * and between checker and editor positions. MessageReader::Next takes a header block line by line,
 * then exactly the announced number of body bytes; it works on the stream's buffer directly, so a
 * broken block is reported and the next call carries on from where reading stopped. SourceText
 * keeps one text with two sorted tables of line starts, one for LF and one for CR LF. Conversions
 * go through a byte offset in that text: one table and a column give the offset, and a binary
 * search in the other gives the resulting line. Text and tables must therefore change together,
 * which the constructor and Update see to.
 */
#include "player/cli/lsp_protocol.h"

#include <algorithm>
#include <charconv>

#include "player/values/text.h"

namespace tavrin::cli::lsp {

namespace {

// HeaderLine cuts at twice this size: a line reaching 16384 bytes loses its first 8192, so memory
// stays bounded and at least the last 8192 bytes survive.
constexpr std::size_t kMaxHeaderLine = 8192;
// A quest with its includes is at most 64 MB of Windows-1251, twice that in UTF-8, and
// JSON escapes add to it.
constexpr std::size_t kMaxBody = 512u << 20;

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Counts lead bytes only. A lead byte from 0xF0 up starts a four-byte character, which lies above
// U+FFFF and takes a surrogate pair in UTF-16, hence 2; shorter sequences take 1.
int Utf16Units(std::string_view utf8) {
    int units = 0;
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!Continuation(c)) units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Returns a line without its LF or CR LF, or nullopt when the input ends first, even if part of a
// line was read. Reading from the buffer leaves the stream's state flags untouched, so the end
// shows only in the returned value.
std::optional<std::string> MessageReader::HeaderLine() {
    std::streambuf* in = in_.rdbuf();
    std::string line;
    for (;;) {
        const int c = in->sbumpc();
        if (c == std::char_traits<char>::eof()) return std::nullopt;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line += static_cast<char>(c);
        // Only a line's end matters for finding a header after the remains of a broken
        // message, so an endless line keeps just its tail.
        if (line.size() >= 2 * kMaxHeaderLine) line.erase(0, kMaxHeaderLine);
    }
}

// Returns kEnd when the input ends, even in the middle of a body, and the partial body is dropped.
// After kBadHeader the header block is consumed but no body is: whatever follows is read as header
// lines by the next call.
Incoming MessageReader::Next() {
    std::size_t length = 0;
    bool have_length = false;
    std::string problem;
    bool any = false;
    for (;;) {
        const std::optional<std::string> line = HeaderLine();
        if (!line) return Incoming{};
        if (line->empty()) {
            if (any) break;
            continue;  // blank lines between messages
        }
        any = true;
        std::string_view header = *line;
        const std::size_t found = FindNoCase(header, "Content-Length:");
        // For example, "}Content-Length: 20" gives found = 1: the leading brace is dropped, and an
        // earlier complaint about the block with it. At found = 0 there is nothing to cut.
        if (found != std::string_view::npos && found > 0) {
            // A message starts after the remains of one that could not be read.
            header.remove_prefix(found);
            problem.clear();
        }
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            problem = "a header line without a name and a colon";
            continue;
        }
        if (!EqualsNoCase(header.substr(0, colon), "Content-Length")) continue;
        std::string_view value = header.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        std::size_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // from_chars stops at the first character that is no digit, so "12x" parses as 12 and only
        // the end check rejects it. A number too large for size_t comes back in ec. The limit is
        // tested here, before a byte of the body is read.
        if (value.empty() || ec != std::errc() || end != value.data() + value.size() ||
            n > kMaxBody) {
            problem = "Content-Length is not a length up to " + std::to_string(kMaxBody);
            have_length = false;
        } else {
            length = n;
            have_length = true;
        }
    }
    if (!problem.empty() || !have_length) {
        return Incoming{Incoming::kBadHeader, "",
                        problem.empty() ? "no Content-Length header" : problem};
    }
    Incoming message{Incoming::kMessage, "", ""};
    std::size_t got = 0;
    char chunk[65536];
    // The body grows with the bytes that arrive, so a large announced length reserves no memory by
    // itself. Asking for no more than length - got keeps the next message's header in the stream.
    while (got < length) {
        const auto want = static_cast<std::streamsize>(std::min(sizeof chunk, length - got));
        const std::streamsize n = in_.rdbuf()->sgetn(chunk, want);
        if (n <= 0) return Incoming{};
        message.body.append(chunk, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
    }
    return message;
}

bool MessageReader::MoreAtHand() const {
    // in_avail gives 0 or -1 when nothing is known to be ready, so false does not mean that the
    // input has ended.
    return in_.rdbuf()->in_avail() > 0;
}

// The length counts bytes, not characters. The flush is needed because the client may be waiting
// for this message before it sends another.
void WriteMessage(std::ostream& out, std::string_view body) {
    out << "Content-Length: " << body.size() << "\r\n\r\n";
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    out.flush();
}

std::optional<std::filesystem::path> PathOfUri(std::string_view uri) {
    if (!StartsWithNoCase(uri, "file://")) return std::nullopt;
    uri.remove_prefix(7);
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = uri.substr(0, slash);
    if (!host.empty() && !EqualsNoCase(host, "localhost")) return std::nullopt;
    uri.remove_prefix(slash);
    // The query and fragment are cut before decoding, so an escaped "%3F" or "%23" remains part of
    // the file name.
    uri = uri.substr(0, uri.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        // A percent sign without two hex digits after it is kept as it stands rather than failing
        // the whole URI.
        if (uri[i] == '%' && i + 2 < uri.size() && HexDigit(uri[i + 1]) >= 0 &&
            HexDigit(uri[i + 2]) >= 0) {
            path += static_cast<char>(HexDigit(uri[i + 1]) * 16 + HexDigit(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    // A "%00" would put a zero byte in the path, where system calls taking C strings would end the
    // name early.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return std::filesystem::path(path).lexically_normal();
}

// Escapes byte by byte, so a space becomes "%20" and a two-byte UTF-8 letter becomes two escapes.
// An absolute path brings the third slash itself; a relative one would have its first part read as
// the host.
std::string UriOfPath(const std::filesystem::path& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char ch : path.string()) {
        // Unsigned, so that c >> 4 is an index from 0 to 15 for bytes above 127 too.
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

std::size_t Utf8OffsetOfUtf16(std::string_view utf8, int units) {
    std::size_t i = 0;
    while (i < utf8.size() && units > 0) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const int width = c >= 0xF0 ? 2 : 1;
        // A position between the halves of a surrogate pair stops before the character, so the
        // offset never splits it. Zero or negative units give 0.
        if (width > units) break;
        units -= width;
        ++i;
        while (i < utf8.size() && Continuation(static_cast<unsigned char>(utf8[i]))) ++i;
    }
    return i;
}

SourceText::SourceText(std::string text) : text_(std::move(text)) {
    // The rule by which the checker takes a file for UTF-8; its byte-order mark is no
    // character of the first line.
    const bool bom = std::string_view(text_).substr(0, 3) == "\xEF\xBB\xBF";
    const std::string_view body = std::string_view(text_).substr(bom ? 3 : 0);
    // Pure ASCII without a mark leaves utf8_ false, which changes no count, since each character
    // is one byte and one UTF-16 unit either way.
    utf8_ = bom ? IsValidUtf8(body) : HasNonAscii(body) && IsValidUtf8(body);
    if (bom && utf8_) text_.erase(0, 3);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] != '\n') continue;
        // The tables already hold 0 for the first line, so a text with n line feeds has n + 1
        // editor lines, the last one possibly empty.
        lf_starts_.push_back(i + 1);
        if (i > 0 && text_[i - 1] == '\r') crlf_starts_.push_back(i + 1);
    }
}

void SourceText::Update(std::string text) {
    const bool bom = std::string_view(text).substr(0, 3) == "\xEF\xBB\xBF";
    // Text not held as UTF-8 may become UTF-8 through one edit, as when ASCII gains its first
    // accented letter, and a byte-order mark has to be stripped. Both need the whole text judged
    // anew.
    if (!utf8_ || bom) {
        *this = SourceText(std::move(text));
        return;
    }
    const auto [pre, suf] = CommonEnds(text_, text);
    // The changed lines: from the start of the first to past the line feed of the last.
    const std::size_t nl = pre == 0 ? std::string::npos : text_.rfind('\n', pre - 1);
    // Widening to whole lines also keeps characters whole: the common ends may stop inside a
    // multi-byte character, but a line feed byte is never part of one. The validity check below
    // relies on this.
    const std::size_t from = nl == std::string::npos ? 0 : nl + 1;
    const auto line_end = [](const std::string& t, std::size_t at) {
        const std::size_t lf = t.find('\n', at);
        return lf == std::string::npos ? t.size() : lf + 1;
    };
    const std::size_t old_to = line_end(text_, text_.size() - suf);
    const std::size_t new_to = line_end(text, text.size() - suf);
    const std::string_view was = std::string_view(text_).substr(from, old_to - from);
    const std::string_view now = std::string_view(text).substr(from, new_to - from);
    // The unchanged lines are known to be valid, so only the new ones are checked. If the edit
    // removed the last non-ASCII character, the text may no longer count as UTF-8 and is judged
    // from the start.
    if (!IsValidUtf8(now) || (HasNonAscii(was) && !HasNonAscii(now) && !HasNonAscii(text))) {
        *this = SourceText(std::move(text));
        return;
    }
    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(text_.size());
    // Line starts within (from, old_to] give way to those of the new lines; later ones move.
    const auto patch = [&](std::vector<std::size_t>& starts, bool crlf) {
        std::vector<std::size_t> made;
        for (std::size_t i = from; i < new_to; ++i) {
            if (text[i] == '\n' && (!crlf || (i > 0 && text[i - 1] == '\r'))) made.push_back(i + 1);
        }
        // The start equal to from lies in the common part and stays. Changing "a\nb\nc" to
        // "a\nbb\nc" with pre 3 and suf 2 gives from 2, old_to 4 and new_to 5: in {0, 2, 4} the 4
        // is replaced by 5.
        const auto first = std::upper_bound(starts.begin(), starts.end(), from);
        const auto last = std::upper_bound(first, starts.end(), old_to);
        for (auto it = last; it != starts.end(); ++it) {
            *it = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*it) + shift);
        }
        const std::ptrdiff_t at = first - starts.begin();
        // Overwriting the entries both sides have means that an edit which keeps the number of
        // lines moves no elements.
        const std::size_t same = std::min<std::size_t>(static_cast<std::size_t>(last - first), made.size());
        std::copy(made.begin(), made.begin() + static_cast<std::ptrdiff_t>(same), starts.begin() + at);
        if (made.size() > same) {
            starts.insert(starts.begin() + at + static_cast<std::ptrdiff_t>(same),
                          made.begin() + static_cast<std::ptrdiff_t>(same), made.end());
        } else {
            starts.erase(starts.begin() + at + static_cast<std::ptrdiff_t>(same), last);
        }
    };
    patch(lf_starts_, false);
    patch(crlf_starts_, true);
    text_ = std::move(text);
}

// Steps over code points in UTF-8 and bytes otherwise, never past end. characters must not be
// negative, as the byte branch would turn it into a huge unsigned count; ToPosition clamps it
// first.
std::size_t SourceText::Advance(std::size_t from, int characters, std::size_t end) const {
    if (!utf8_)
        return from + std::min<std::size_t>(static_cast<std::size_t>(characters), end - from);
    std::size_t i = from;
    while (i < end && characters > 0) {
        ++i;
        while (i < end && Continuation(static_cast<unsigned char>(text_[i]))) ++i;
        --characters;
    }
    return i;
}

Position SourceText::ToPosition(int line, int column) const {
    const std::size_t l =
        static_cast<std::size_t>(std::clamp(line, 1, static_cast<int>(crlf_starts_.size())));
    const std::size_t start = crlf_starts_[l - 1];
    // Minus 2 leaves out the CR LF, so a column past the end lands right after the line's last
    // character.
    const std::size_t end = l < crlf_starts_.size() ? crlf_starts_[l] - 2 : text_.size();
    const std::size_t at = Advance(start, std::max(column, 0), end);
    const auto lf = std::upper_bound(lf_starts_.begin(), lf_starts_.end(), at) - 1;
    const std::string_view before = std::string_view(text_).substr(*lf, at - *lf);
    return Position{static_cast<int>(lf - lf_starts_.begin()),
                    utf8_ ? Utf16Units(before) : static_cast<int>(before.size())};
}

std::pair<int, int> SourceText::FromPosition(Position p) const {
    const std::string_view line = EditorLine(p.line);
    // This works because EditorLine returns a view into text_ even for a line out of range, where
    // the empty view sits at the end of the text.
    const std::size_t start = line.data() - text_.data();
    const std::size_t at =
        start + (utf8_ ? Utf8OffsetOfUtf16(line, p.character)
                       : std::min<std::size_t>(static_cast<std::size_t>(std::max(p.character, 0)),
                                               line.size()));
    const auto crlf = std::upper_bound(crlf_starts_.begin(), crlf_starts_.end(), at) - 1;
    const std::string_view before = std::string_view(text_).substr(*crlf, at - *crlf);
    int column = static_cast<int>(before.size());
    if (utf8_) {
        // The checker counts code points, so a character of two UTF-16 units adds one to the
        // column here.
        column = static_cast<int>(std::count_if(before.begin(), before.end(), [](char c) {
            return !Continuation(static_cast<unsigned char>(c));
        }));
    }
    return {static_cast<int>(crlf - crlf_starts_.begin()) + 1, column};
}

std::string_view SourceText::EditorLine(int line) const {
    if (line < 0 || line >= EditorLines()) return std::string_view(text_).substr(text_.size());
    const std::size_t l = static_cast<std::size_t>(line);
    const std::size_t start = lf_starts_[l];
    std::size_t end = l + 1 < lf_starts_.size() ? lf_starts_[l + 1] - 1 : text_.size();
    // Only the one CR before the line feed, or at the end of the text, is dropped; a CR elsewhere
    // counts as a character of the line.
    if (end > start && text_[end - 1] == '\r') --end;
    return std::string_view(text_).substr(start, end - start);
}

int SourceText::Utf16Length(int line) const {
    const std::string_view l = EditorLine(line);
    return utf8_ ? Utf16Units(l) : static_cast<int>(l.size());
}

}  // namespace tavrin::cli::lsp
