/*
 * Keeps the output pane and the HTML page as strings. New text gathers in a buffer and becomes
 * visible when the header's FlushOutput copies it, while ClearOutput empties both at once. The
 * count of dropped bytes travels with the text.
 */
#include "player/engine/text_view.h"

#include <fstream>
#include <sstream>

#include "player/values/text.h"

namespace tavrin {

TextView::TextView() {
    // The window's defaults: sounds, music and pictures on, the rest off.
    options_ = {
        {"Zvuk", true}, {"Music", true}, {"pic", true}, {"mark", false}, {"clocwindow", false}};
}

void TextView::AppendOutput(std::string_view text, std::int32_t colour) {
    (void)colour;
    buffer_ += text;
    if (buffer_.size() <= kMaxOutputChars) return;
    // Moves a proposed cut to a line start, or gives npos if no newline follows. In "ab\ncd", 1
    // becomes 3 and 3 stays.
    const std::size_t cut = OldestOutputCut(buffer_.size(), [this](std::size_t at) {
        if (buffer_[at - 1] == '\n') return at;
        const std::size_t feed = buffer_.find('\n', at);
        return feed == std::string::npos ? feed : feed + 1;
    });
    buffer_.erase(0, cut);
    dropped_ += cut;
}

void TextView::ClearOutput() {
    buffer_.clear();
    visible_.clear();
    dropped_ = visible_dropped_ = 0;
}

void TextView::ShowHtmlFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    html_page_ = s.str();
}

bool TextView::OptionOn(std::string_view item) {
    for (const auto& [name, on] : options_) {
        if (EqualsNoCase(name, item)) return on;
    }
    // An unlisted option counts as off.
    return false;
}

void TextView::ResetView() {
    html_mode_ = false;
    html_page_.clear();
}

}  // namespace tavrin
