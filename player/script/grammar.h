#pragma once
// The quest language's grammar, read alike by the engine, the checker and the language
// server: where a line splits into statements, the parts of an if, include lines and the
// names of the picture variables.

#include <cstddef>
#include <optional>
#include <string_view>

namespace tavrin {

// Where the first statement of `rest` ends at "&", or npos when it runs to the end: an if
// takes the rest of its line, and an "&" inside the braces of an xbtn stays in it.
std::size_t StatementEnd(std::string_view rest);

// The statements of a line, split at "&"; blanks after each "&" are skipped. Views into the
// line, so splitting allocates nothing.
class StatementSplitter {
  public:
    explicit StatementSplitter(std::string_view line) : rest_(line) {}
    // The next statement and its offset in the line; false once none is left.
    bool Next(std::string_view& statement, std::size_t& offset);

  private:
    std::string_view rest_;
    std::size_t at_ = 0;
    bool done_ = false;
};

// The parts of "if CONDITION then THEN else ELSE", given the text after "if"; views into it.
struct IfParts {
    std::string_view condition;  // empty without " then ": the if is then false
    std::string_view then_part;
    std::string_view else_part;
    bool then_fails = false;  // "else" right after "then": the then branch cannot run
};
IfParts ParseIf(std::string_view text);

// The file an include line names (quotes taken off), if the line is one: it begins with
// "include " in any letter case.
inline constexpr std::string_view kIncludeDirective = "include ";
std::optional<std::string_view> IncludedName(std::string_view line);
// The file named by the text after the directive.
std::string_view IncludeArgument(std::string_view after_directive);
// True for include names that are fetched over the network ("http://", "https://", any case).
bool IsNetworkIncludeName(std::string_view name);

// The picture variables: the background, the main picture and the overlays.
inline constexpr std::string_view kBackgroundPicture = "style_formpicture";
inline constexpr std::string_view kMainPicture = "image";
inline constexpr int kFirstOverlayPicture = 2, kLastOverlayPicture = 101;
// Whether a variable names a picture file: style_formpicture, image, or image2 ... image101
// as the player reads them (any letter case, no leading zero).
bool IsPictureVariable(std::string_view name);

}  // namespace tavrin
