/*
 * Keeps what the player is shown, from text and its colours to buttons, inventory, HTML page and
 * pictures, and tells observers which parts changed. Setters mark a part through Changed; the
 * marks gather until Publish hands them to the observers together. Text takes two steps: Append
 * buffers it, Flush makes it visible. Colour positions count from the last clear, dropped text
 * included, so they stay right when the front is cut. Snapshot and Restore copy the screen out and
 * back, and the counts of clears, recolours and pages tell Snapshot which pieces of an earlier
 * snapshot still fit.
 */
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
    // Cleared before anyone is told, so a change an observer makes meanwhile stays marked for the
    // next Publish.
    dirty_ = 0;
    // A copy: an observer may add or remove observers while it is told.
    const std::vector<ScreenObserver*> observers = observers_;
    for (ScreenObserver* o : observers) o->ScreenChanged(parts);
}

// ---------------------------------------------------------------- output

void Screen::Append(std::string_view text, std::int32_t colour) {
    if (text.empty()) return;
    // With 100 characters dropped and 20 kept, new text starts at 120. A colour entry holds until
    // the next one starts, so text in the colour already in force adds none.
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
    // Moves a proposed cut to the start of a line: in "ab\r\ncd" a cut at 1 becomes 4, and one at
    // 4 stays, as a line feed precedes it. npos means that no line ends after it.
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
    // With entries at 0, 50 and 120 and dropped_ at 100, the search finds 120 and the step back
    // gives 50, whose colour the new front has. The entry at 0 goes, and the one at 50 then starts
    // at 100.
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
    // Positions start from 0 again, so an old and a new text can agree in dropped_; the raised
    // clears_ tells them apart in Snapshot.
    visible_ = dropped_ = 0;
    ++clears_;
    Changed(kOutput);
}

// The view points into text_, so it must be used up before the next Append, ClearOutput or
// Restore. Text not yet flushed is left out.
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
    // Entries changed in place, so Snapshot must cut the colour pieces afresh; the text pieces can
    // still be shared.
    ++recolours_;
    Changed(kOutput);
}

// ---------------------------------------------------------------- buttons and inventory

void Screen::AddButton(std::string_view caption) {
    // WriteSavedGame pairs captions with the game's ButtonRows by index, so both must be filled in
    // the same order.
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
    // Counted even when the same page is shown again; Snapshot goes by this count and does not
    // compare the pages.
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
    // Marked before the caller edits, so the edits must be made before the next Publish; later
    // ones through a kept reference go unmarked.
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
    // Each ask counts, also one for the same size as before.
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
    // TakeHtmlLine notes the page's cap for every line it drops; the bit lets only the first one
    // mark a change.
    if (caps_ & cap) return;
    caps_ |= cap;
    Changed(screen_part::kCaps);
}

// ---------------------------------------------------------------- snapshots

namespace {

// `whole` cut into pieces of `size` elements; a full piece of `before` is shared where it
// may be (the caller knows the front of the sequence is unchanged since).
template <class Seq>
std::vector<SharedPart<Seq>> Pieces(const Seq& whole, std::size_t size,
                                    const std::vector<SharedPart<Seq>>* before) {
    std::vector<SharedPart<Seq>> out;
    // Rounded up: 2500 elements in pieces of 1000 make three. The short last piece is always
    // copied, as it may have grown since.
    out.reserve((whole.size() + size - 1) / size);
    for (std::size_t at = 0, i = 0; at < whole.size(); at += size, ++i) {
        const std::size_t n = std::min(size, whole.size() - at);
        if (before && i < before->size() && n == size && (*before)[i]->size() == size) {
            out.push_back((*before)[i]);
            continue;
        }
        out.push_back(std::make_shared<const Seq>(whole.begin() + static_cast<std::ptrdiff_t>(at),
                                                  whole.begin() + static_cast<std::ptrdiff_t>(at + n)));
    }
    return out;
}

template <class Seq>
Seq Joined(const std::vector<SharedPart<Seq>>& pieces) {
    Seq out;
    std::size_t n = 0;
    for (const auto& p : pieces) n += p->size();
    out.reserve(n);
    for (const auto& p : pieces) out.insert(out.end(), p->begin(), p->end());
    return out;
}

// `now` as a part: the one `before` holds when equal.
template <class T>
SharedPart<T> Share(const T& now, const SharedPart<T>* before) {
    // Compared by value, so an equal part keeps its one copy in memory across snapshots.
    if (before && *before && **before == now) return *before;
    return std::make_shared<const T>(now);
}

}  // namespace

std::string ScreenSnapshot::Text() const { return Joined(text); }
std::vector<ColourAt> ScreenSnapshot::Colours() const { return Joined(colours); }

// Without `before` everything is copied. The size asked for, the menus, the awaited state and the
// caps are not taken, so Restore leaves them as they are.
ScreenSnapshot Screen::Snapshot(const ScreenSnapshot* before) const {
    ScreenSnapshot s;
    // Between clears the text only grows at its end, until its front is dropped.
    const bool same_output = before && before->clears == clears_ && before->dropped == dropped_;
    s.text = Pieces(text_, ScreenSnapshot::kPieceChars, same_output ? &before->text : nullptr);
    s.colours = Pieces(colours_, ScreenSnapshot::kPieceColours,
                       same_output && before->recolours == recolours_ ? &before->colours : nullptr);
    s.visible = visible_;
    s.dropped = dropped_;
    s.clears = clears_;
    s.recolours = recolours_;
    s.buttons = Share(buttons_, before ? &before->buttons : nullptr);
    s.inventory = Share(inventory_, before ? &before->inventory : nullptr);
    s.inventory_panel_visible = inventory_panel_visible_;
    s.html_mode = html_mode_;
    s.html_file = html_file_;
    // A page is never changed in place: the count tells a new one.
    if (before && before->html_pages == html_pages_ && before->html_page)
        s.html_page = before->html_page;
    else
        s.html_page = std::make_shared<const std::string>(html_page_);
    s.html_pages = html_pages_;
    s.caption = caption_;
    s.pictures = Share(pictures_, before ? &before->pictures : nullptr);
    s.fore = fore_;
    s.back = back_;
    return s;
}

void Screen::Restore(const ScreenSnapshot& s) {
    text_ = s.Text();
    colours_ = s.Colours();
    visible_ = std::min(s.visible, text_.size());
    dropped_ = s.dropped;
    // The pane starts afresh: the counts go on from both the screen's and the snapshot's.
    clears_ = std::max(clears_, s.clears) + 1;
    // Going past both counts, as 5 and 3 give 6, keeps Snapshot from sharing pieces with a
    // snapshot taken before the restore.
    recolours_ = std::max(recolours_, s.recolours) + 1;
    buttons_ = s.buttons ? *s.buttons : std::vector<std::string>{};
    inventory_ = s.inventory ? *s.inventory : std::vector<std::string>{};
    inventory_panel_visible_ = s.inventory_panel_visible;
    html_mode_ = s.html_mode;
    // The conditional makes a temporary string, which the reference keeps alive to the end of the
    // function.
    const std::string& page = s.html_page ? *s.html_page : std::string();
    if (html_file_ != s.html_file || html_page_ != page) {
        html_file_ = s.html_file;
        html_page_ = page;
        html_pages_ = std::max(html_pages_, s.html_pages) + 1;
    }
    caption_ = s.caption;
    pictures_ = s.pictures ? *s.pictures : Pictures{};
    fore_ = s.fore;
    back_ = s.back;
    using namespace screen_part;
    // Marks every restored part, changed or not; observers hear of it at the next Publish.
    Changed(kOutput | kButtons | kInventory | kInventoryPanel | kHtml | kCaption | kPictures |
            kColours);
}

// Takes a single cap: a value with several bits set matches no case and gives an empty text. The
// page and button limits are written out in the messages, so they must change together with
// kMaxHtmlBytes and ButtonRows::kMaxButtons.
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
