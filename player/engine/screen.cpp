#include "player/engine/screen.h"

#include <algorithm>

namespace tavrin {

using namespace screen_part;

Screen::Screen(std::string caption) : caption_(std::move(caption)) {}

void Screen::AddObserver(ScreenObserver* observer) { observers_.push_back(observer); }

void Screen::RemoveObserver(ScreenObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Screen::Publish() {
    if (dirty_ == 0) return;
    const unsigned parts = dirty_;
    dirty_ = 0;
    // A copy: an observer may add or remove observers while it is told.
    const std::vector<ScreenObserver*> observers = observers_;
    for (ScreenObserver* o : observers) o->ScreenChanged(parts);
}

// ---------------------------------------------------------------- output

void Screen::Append(std::string_view text, std::int32_t colour) {
    if (text.empty()) return;
    const std::size_t at = dropped_ + text_.size();
    if (colours_.empty() || colours_.back().colour != colour) {
        if (!colours_.empty() && colours_.back().at == at) {
            colours_.back().colour = colour;  // nothing was written in the old colour
        } else {
            colours_.push_back({at, colour});
        }
    }
    text_ += text;
    if (text_.size() > kMaxOutputChars) DropOldest();
}

void Screen::DropOldest() {
    const std::size_t cut = OldestOutputCut(text_.size(), [this](std::size_t at) {
        if (text_[at - 1] == '\n') return at;
        const std::size_t feed = text_.find('\n', at);
        return feed == std::string::npos ? feed : feed + 1;
    });
    text_.erase(0, cut);
    dropped_ += cut;
    // Text never shown may go too; the pane then shows from what the buffer keeps.
    visible_ = visible_ > cut ? visible_ - cut : 0;
    // The colour in force at the new front stays.
    auto first_after = std::upper_bound(
        colours_.begin(), colours_.end(), dropped_,
        [](std::size_t at, const ColourAt& c) { return at < c.at; });
    if (first_after != colours_.begin()) --first_after;
    colours_.erase(colours_.begin(), first_after);
    if (!colours_.empty() && colours_.front().at < dropped_) colours_.front().at = dropped_;
    Changed(kOutput);
}

void Screen::Flush() {
    if (visible_ == text_.size()) return;
    visible_ = text_.size();
    Changed(kOutput);
}

void Screen::ClearOutput() {
    text_.clear();
    colours_.clear();
    visible_ = dropped_ = 0;
    ++clears_;
    Changed(kOutput);
}

std::string_view Screen::VisibleText() const { return std::string_view(text_).substr(0, visible_); }

void Screen::Recolour(std::int32_t from, std::int32_t to) {
    bool any = false;
    for (ColourAt& c : colours_) {
        if (c.colour == from) {
            c.colour = to;
            any = true;
        }
    }
    if (!any) return;
    ++recolours_;
    Changed(kOutput);
}

// ---------------------------------------------------------------- buttons and inventory

void Screen::AddButton(std::string_view caption) {
    buttons_.emplace_back(caption);
    Changed(kButtons);
}

void Screen::ClearButtons() {
    if (buttons_.empty()) return;
    buttons_.clear();
    Changed(kButtons);
}

void Screen::SetInventory(const std::vector<std::string>& rows) {
    if (rows == inventory_) return;
    inventory_ = rows;
    Changed(kInventory);
}

void Screen::SetInventoryPanelVisible(bool on) {
    inventory_panel_visible_ = on;
    Changed(kInventoryPanel);
}

// ---------------------------------------------------------------- HTML pane

void Screen::SetHtmlMode(bool on) {
    if (on == html_mode_) return;
    html_mode_ = on;
    Changed(kHtml);
}

void Screen::ShowHtmlPage(const std::filesystem::path& file, std::string page) {
    html_file_ = file;
    html_page_ = std::move(page);
    ++html_pages_;
    Changed(kHtml);
}

// ---------------------------------------------------------------- window

void Screen::SetCaption(std::string_view caption) {
    if (caption == caption_) return;
    caption_ = std::string(caption);
    Changed(kCaption);
}

Pictures& Screen::EditPictures() {
    Changed(kPictures);
    return pictures_;
}

void Screen::SetPanelColours(std::int32_t fore, std::int32_t back) {
    if (fore_ == fore && back_ == back) return;
    fore_ = fore;
    back_ = back;
    Changed(kColours);
}

void Screen::AskWindowSize(std::int32_t height, std::int32_t width) {
    asked_height_ = height;
    asked_width_ = width;
    ++size_asks_;
    Changed(kWindowSize);
}

void Screen::EnableGameMenus() {
    if (game_menus_) return;
    game_menus_ = true;
    Changed(kGameMenus);
}

void Screen::SetAwaited(const Awaited& awaited) {
    if (awaited == awaited_) return;
    awaited_ = awaited;
    Changed(kAwaited);
}

void Screen::NoteCap(Cap cap) {
    if (caps_ & cap) return;
    caps_ |= cap;
    Changed(screen_part::kCaps);
}

const char* Screen::CapMessage(Cap cap) {
    switch (cap) {
        case kCapPage:
            return "Страница квеста длиннее 16 МБ; её конец не показан.";
        case kCapButtons:
            return "Квест создал больше 10000 кнопок; лишние не показаны.";
        case kCapItems:
            return "Квест положил в инвентарь больше 10000 предметов; лишние не добавлены.";
    }
    return "";
}

}  // namespace tavrin
