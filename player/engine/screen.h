#pragma once
// The screen of a game: what the player sees and what the game waits for. The core owns
// it; the window and the terminal render it and observe its changes. Texts are
// Windows-1251, lines end with CR LF.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/script/grammar.h"

namespace tavrin {

// The output pane keeps the newest text: past this many characters the oldest lines go (down
// to three quarters of it, so that printing on costs no more than before), and a quest that
// prints in a loop without clearing the pane cannot take the player's memory.
inline constexpr std::size_t kMaxOutputChars = std::size_t{8} << 20;

// Where the oldest text of a pane of `size` characters ends once past kMaxOutputChars:
// three quarters of the limit stay, from the start of a line when one begins near enough.
// `line_start_from(at)` gives the first start of a line at or after `at`, or npos.
template <class LineStartFrom>
std::size_t OldestOutputCut(std::size_t size, LineStartFrom line_start_from) {
    const std::size_t cut = size - kMaxOutputChars / 4 * 3;
    const std::size_t line = line_start_from(cut);
    return line != std::string_view::npos && line - cut < kMaxOutputChars / 4 ? line : cut;
}

// Window geometry is in twips: 1440 to the inch, so 15 to a pixel of a 96-dpi screen.
inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kTwipsPerPixelAt96Dpi = kTwipsPerInch / 96.0;

// A dialog the game waits to have answered: what it asks and with which texts.
struct Question {
    enum class Kind : std::uint8_t {
        kNone,
        kMessage,   // a message box: answered with the button pressed (msgbox::kPressed...)
        kInputBox,  // an input dialog: answered with a text, empty when cancelled
        kSaveFile,  // the save dialog: answered with a file name, empty when cancelled
        kNetwork,   // may a network include be fetched: answered with Yes or No
    };
    Kind kind = Kind::kNone;
    std::string text;  // the message or the prompt
    std::string title;
    int style = 0;  // a message box's buttons and icon (msgbox::k...)
    std::filesystem::path folder;  // the save dialog's: the quest's folder
    std::string address;           // the network include's
    bool operator==(const Question&) const = default;
};

// A question's kind as the frontends name it: "msgbox", "input_box", "savefile", "network";
// empty for none.
constexpr std::string_view KindName(Question::Kind kind) {
    constexpr std::array<std::string_view, 5> kNames = {"", "msgbox", "input_box", "savefile",
                                                        "network"};
    return kNames[static_cast<std::size_t>(kind)];
}

// What the game waits for once a run has returned to the frontend.
struct Awaited {
    enum class Run : std::uint8_t {
        kNone,   // no run goes on: the user's turn
        kPause,  // continue after `ms` milliseconds
        kSlice,  // a long run gave the frontend its turn: continue once events are handled
        kKey,    // anykey waits for a key
        kInput,  // input waits for a line
        // A dialog waits for its answer (`question`); the rest of its statement and line run
        // once it is given.
        kQuestion,
        // A network include (`question.address`) the user let fetch: the frontend downloads
        // it and hands over its text; the quest is then loaded afresh with it.
        kDownload,
    };
    Run run = Run::kNone;
    std::int64_t ms = 0;
    // New for every run that returns waiting, so a frontend tells one wait from the next.
    std::uint64_t serial = 0;
    // The input line is shown: an input waits, its own run or one superseded since.
    bool input_line = false;
    // Keys go to the game, not to the buttons: an anykey or an input waits.
    bool keys_to_game = false;
    Question question;  // kQuestion, kDownload

    bool operator==(const Awaited&) const = default;
};

// One picture over the main picture of the picture window.
struct Overlay {
    std::optional<std::filesystem::path> file;
    bool shown = false;
    float left = 0, top = 0;
    bool operator==(const Overlay&) const = default;
};

struct Pictures {
    static constexpr int kFirstOverlay = kFirstOverlayPicture, kLastOverlay = kLastOverlayPicture;
    std::optional<std::filesystem::path> main;
    std::array<Overlay, kLastOverlay - kFirstOverlay + 1> overlays;  // Image2 ... Image101
    // A caption: a bordered tool window with room for it; none: borderless, "Имаге".
    std::optional<std::string> frame;
    bool window_shown = false;
    // The main window's background picture; the previous one stays when a file cannot be read.
    std::optional<std::filesystem::path> background;
    Overlay& overlay(int n) { return overlays[static_cast<std::size_t>(n - kFirstOverlay)]; }
    const Overlay& overlay(int n) const {
        return overlays[static_cast<std::size_t>(n - kFirstOverlay)];
    }
    bool operator==(const Pictures&) const = default;
};

// A colour change of the output pane: text from `at` on (counted like Screen::visible_end)
// is in `colour`.
struct ColourAt {
    std::size_t at;
    std::int32_t colour;
    bool operator==(const ColourAt&) const = default;
};

// A part of a snapshot: never changed once made, so snapshots share the parts they hold alike.
template <class T>
using SharedPart = std::shared_ptr<const T>;

// The screen as a game left it, for undo and autosave. The output is cut into pieces of
// kPieceChars characters (and kPieceColours colour changes), all full but the last: a
// snapshot taken after another shares the pieces the pane still holds unchanged, and the
// page, the buttons and the pictures when they stayed the same.
struct ScreenSnapshot {
    static constexpr std::size_t kPieceChars = std::size_t{64} << 10;
    static constexpr std::size_t kPieceColours = 4096;
    // The output since the last clear, the oldest part past the pane's limit dropped.
    std::vector<SharedPart<std::string>> text;
    std::vector<SharedPart<std::vector<ColourAt>>> colours;
    std::size_t visible = 0;  // characters of the text shown
    std::size_t dropped = 0;  // characters dropped from its front
    std::uint64_t clears = 0, recolours = 0;  // the screen's counts when it was taken
    SharedPart<std::vector<std::string>> buttons;
    SharedPart<std::vector<std::string>> inventory;
    bool inventory_panel_visible = false;
    bool html_mode = false;
    std::filesystem::path html_file;
    SharedPart<std::string> html_page;
    std::uint64_t html_pages = 0;
    std::string caption;
    SharedPart<Pictures> pictures;
    std::optional<std::int32_t> fore, back;

    // The whole output text, and the colour changes.
    std::string Text() const;
    std::vector<ColourAt> Colours() const;
};

// The parts an observer is told have changed.
namespace screen_part {
inline constexpr unsigned kOutput = 1u << 0;
inline constexpr unsigned kButtons = 1u << 1;
inline constexpr unsigned kInventory = 1u << 2;
inline constexpr unsigned kInventoryPanel = 1u << 3;
inline constexpr unsigned kHtml = 1u << 4;
inline constexpr unsigned kCaption = 1u << 5;
inline constexpr unsigned kPictures = 1u << 6;
inline constexpr unsigned kColours = 1u << 7;
inline constexpr unsigned kWindowSize = 1u << 8;
inline constexpr unsigned kAwaited = 1u << 9;
inline constexpr unsigned kGameMenus = 1u << 10;
inline constexpr unsigned kCaps = 1u << 11;
inline constexpr unsigned kAll = (1u << 12) - 1;
}  // namespace screen_part

class ScreenObserver {
  public:
    virtual ~ScreenObserver() = default;
    // `parts`: the screen_part bits changed since the last notice.
    virtual void ScreenChanged(unsigned parts) = 0;
};

class Screen {
  public:
    // The window's caption before anything changes it.
    explicit Screen(std::string caption = {});

    // Observers hear of the changes collected since the last Publish, at once, in the order
    // they were added. An observer must outlive the screen or be removed.
    void AddObserver(ScreenObserver* observer);
    void RemoveObserver(ScreenObserver* observer);
    void Publish();

    // ---- the output pane: appended text shows at the next Flush
    void Append(std::string_view text, std::int32_t colour);
    void Flush();
    void ClearOutput();
    // The text of the pane (lines end with CR LF), and the buffer that the next flush shows.
    std::string_view VisibleText() const;
    std::string_view BufferedText() const { return text_; }
    // Positions below count every character appended since the last clear, so a frontend
    // that has shown the pane up to `visible_end` knows what is new after a flush, and how
    // much of the oldest text went (`dropped`) when the pane passed its limit.
    std::size_t dropped() const { return dropped_; }
    std::size_t visible_end() const { return dropped_ + visible_; }
    // Counts the clears, so a frontend knows when to start its pane afresh.
    std::uint64_t clears() const { return clears_; }
    // Counts the recolourings: every run's colour may have changed.
    std::uint64_t recolours() const { return recolours_; }
    // Calls f(text, colour) for the visible text from position `from` on, run by run.
    template <class F>
    void ForEachVisibleRun(std::size_t from, F f) const;
    // Text in colour `from` takes colour `to`: a new colour scheme's default replaces the old
    // one's, while colours a quest chose stay.
    void Recolour(std::int32_t from, std::int32_t to);

    // ---- buttons and inventory
    void AddButton(std::string_view caption);
    void ClearButtons();
    const std::vector<std::string>& buttons() const { return buttons_; }
    // The inventory rows, "Инвентарь" first.
    void SetInventory(const std::vector<std::string>& rows);
    const std::vector<std::string>& inventory() const { return inventory_; }
    // A quest asks to show or hide the panel; each ask is a change, as the user may have
    // toggled the panel since the last one.
    void SetInventoryPanelVisible(bool on);
    bool inventory_panel_visible() const { return inventory_panel_visible_; }

    // ---- the HTML pane
    void SetHtmlMode(bool on);
    bool html_mode() const { return html_mode_; }
    // A page written to `file` with the text `page`; a new page each time.
    void ShowHtmlPage(const std::filesystem::path& file, std::string page);
    const std::filesystem::path& html_file() const { return html_file_; }
    const std::string& html_page() const { return html_page_; }
    std::uint64_t html_pages() const { return html_pages_; }

    // ---- the window
    void SetCaption(std::string_view caption);
    const std::string& caption() const { return caption_; }
    Pictures& EditPictures();  // marks the pictures changed
    const Pictures& pictures() const { return pictures_; }
    void SetPanelColours(std::int32_t fore, std::int32_t back);
    // Unset until a scheme or a quest sets them.
    std::optional<std::int32_t> fore_colour() const { return fore_; }
    std::optional<std::int32_t> back_colour() const { return back_; }
    // A quest asks for a window size in twips (0: that side unchanged); each ask counts.
    void AskWindowSize(std::int32_t height, std::int32_t width);
    std::int32_t asked_height() const { return asked_height_; }
    std::int32_t asked_width() const { return asked_width_; }
    std::uint64_t size_asks() const { return size_asks_; }
    // "Новая игра" and "Загрузить игру" once a quest has been opened.
    void EnableGameMenus();
    bool game_menus() const { return game_menus_; }

    // ---- bounds a quest met, each said once by a frontend
    enum Cap : unsigned { kCapPage = 1u << 0, kCapButtons = 1u << 1, kCapItems = 1u << 2 };
    void NoteCap(Cap cap);
    unsigned caps() const { return caps_; }  // the Cap bits met since the player started
    // What the user is told of a cap, in UTF-8.
    static const char* CapMessage(Cap cap);

    // ---- what the game waits for
    void SetAwaited(const Awaited& awaited);
    const Awaited& awaited() const { return awaited_; }

    // ---- snapshots
    // The game's part of the screen; with the snapshot taken before it, the parts that have
    // not changed since are shared with it.
    ScreenSnapshot Snapshot(const ScreenSnapshot* before = nullptr) const;
    // Puts a snapshot back: every part of it changes, so observers hear of them all and a
    // frontend starts its pane and page afresh. What the game waits for, the window's size
    // asked, the caps met and the game menus stay as they are.
    void Restore(const ScreenSnapshot& snapshot);

  private:
    void Changed(unsigned parts) { dirty_ |= parts; }
    void DropOldest();

    std::vector<ScreenObserver*> observers_;
    unsigned dirty_ = 0;

    // The output since the last clear, the front past the limit dropped; `visible_` of its
    // characters show. Colours change at the positions of `colours_`, in order.
    std::string text_;
    std::size_t visible_ = 0;
    std::size_t dropped_ = 0;
    std::vector<ColourAt> colours_;
    std::uint64_t clears_ = 0;
    std::uint64_t recolours_ = 0;

    unsigned caps_ = 0;
    std::vector<std::string> buttons_;
    std::vector<std::string> inventory_;
    bool inventory_panel_visible_ = false;
    bool html_mode_ = false;
    std::filesystem::path html_file_;
    std::string html_page_;
    std::uint64_t html_pages_ = 0;
    std::string caption_;
    Pictures pictures_;
    std::optional<std::int32_t> fore_, back_;
    std::int32_t asked_height_ = 0, asked_width_ = 0;
    std::uint64_t size_asks_ = 0;
    bool game_menus_ = false;
    Awaited awaited_;
};

template <class F>
void Screen::ForEachVisibleRun(std::size_t from, F f) const {
    const std::size_t end = visible_end();
    if (from < dropped_) from = dropped_;
    if (from >= end) return;
    // The run holding `from`: the last colour change at or before it.
    std::size_t i = 0;
    std::size_t lo = 0, hi = colours_.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        if (colours_[mid].at <= from) {
            i = mid;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    while (from < end && i < colours_.size()) {
        const std::size_t next = i + 1 < colours_.size() ? colours_[i + 1].at : end;
        const std::size_t stop = next < end ? next : end;
        if (stop > from) f(std::string_view(text_).substr(from - dropped_, stop - from), colours_[i].colour);
        from = stop;
        ++i;
    }
}

}  // namespace tavrin
