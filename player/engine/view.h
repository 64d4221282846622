#pragma once
// PlayerView: everything the engine shows or asks goes through this interface.
// The window and the terminal player implement it; so do the tests.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Message box styles: the buttons (the low three bits) plus an icon.
namespace msgbox {
inline constexpr int kOk = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kAbortRetryIgnore = 2;
inline constexpr int kYesNoCancel = 3;
inline constexpr int kYesNo = 4;
inline constexpr int kRetryCancel = 5;
inline constexpr int kButtonsMask = 7;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;
// The button pressed.
inline constexpr int kPressedOk = 1;
inline constexpr int kPressedCancel = 2;
inline constexpr int kPressedAbort = 3;
inline constexpr int kPressedRetry = 4;
inline constexpr int kPressedIgnore = 5;
inline constexpr int kPressedYes = 6;
inline constexpr int kPressedNo = 7;
}  // namespace msgbox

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

// Screen positions reach the engine in twips; a pixel of a 96-dpi screen is 15 twips.
inline constexpr double kTwipsPerPixel = 15.0;

class PlayerView {
  public:
    virtual ~PlayerView() = default;

    // Output pane: appended text stays invisible until FlushOutput.
    virtual void AppendOutput(std::string_view text, std::int32_t colour) = 0;
    virtual void FlushOutput() = 0;
    virtual void ClearOutput() = 0;
    // The plain text of the visible output pane (lines end with CR LF).
    virtual std::string VisibleText() = 0;

    // Button list, rows numbered from 1.
    virtual void AddButton(std::string_view caption) = 0;
    virtual void ClearButtons() = 0;
    virtual int ButtonCount() = 0;

    // Inventory list rows ("Инвентарь" first) and panel visibility.
    virtual void ShowInventory(const std::vector<std::string>& rows) = 0;
    virtual void SetInventoryVisible(bool on) { (void)on; }

    // HTML pane.
    virtual bool IsHtmlMode() = 0;
    virtual void SetHtmlMode(bool on) = 0;
    virtual void ShowHtmlFile(const std::filesystem::path& file) { (void)file; }

    // Input and dialogs.
    virtual void BeginInput() {}
    virtual std::string AskText(std::string_view prompt, std::string_view title) {
        (void)prompt, (void)title;
        return {};
    }
    // Result codes: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No.
    virtual int ShowMessage(std::string_view text, int style, std::string_view title) {
        (void)text, (void)style, (void)title;
        return 1;
    }
    // The file name for a saved game; empty when cancelled.
    virtual std::filesystem::path AskSaveFile(const std::filesystem::path& folder) {
        (void)folder;
        return {};
    }

    // Menu check marks: "Zvuk", "Music", "pic", "mark", "clocwindow".
    virtual bool OptionOn(std::string_view item) = 0;

    // Sounds and music; names as the quest wrote them, resolved against the folder.
    virtual void PlaySound(const std::filesystem::path& file) { (void)file; }
    virtual void StopSound() {}
    virtual void PlayMusic(const std::filesystem::path& file) { (void)file; }
    virtual void StopMusic() {}
    virtual bool MusicPlaying() { return false; }

    // Styles and pictures.
    virtual void SetWindowSize(std::int32_t height_twips, std::int32_t width_twips) {
        (void)height_twips, (void)width_twips;
    }
    virtual void SetPanelColours(std::int32_t fore, std::int32_t back) { (void)fore, (void)back; }
    virtual void SetWindowPicture(const std::filesystem::path& file) { (void)file; }
    // Main picture of the picture window; nullopt clears it.
    virtual void SetMainPicture(const std::optional<std::filesystem::path>& file) { (void)file; }
    virtual void SetOverlay(int n, const std::optional<std::filesystem::path>& file, bool shown,
                            float left, float top) {
        (void)n, (void)file, (void)shown, (void)left, (void)top;
    }
    // Caption given: a bordered tool window with room for it; none: borderless, "Имаге".
    virtual void SetPictureWindowFrame(const std::optional<std::string>& caption) { (void)caption; }
    virtual void ShowPictureWindow() {}
    virtual void HidePictureWindow() {}

    // Window plumbing.
    virtual std::string Caption() { return {}; }
    virtual void SetCaption(std::string_view caption) { (void)caption; }
    virtual void EnableGameMenus() {}
    // Handles pending window events; handlers may call back into the engine.
    virtual void ProcessEvents() {}
    // Asked again and again while a network include waits on the server: a window handles
    // its events here; false when the user has cancelled the download.
    virtual bool KeepWaitingForNetwork() { return true; }
    // Waits up to ms milliseconds (a pause slice); a walkthrough need not sleep.
    virtual void Sleep(int ms);
    virtual void ResetView() {}
    virtual void ApplyColours() {}
    virtual void AddRecentQuest(const std::filesystem::path& quest) { (void)quest; }
    virtual void LoadQuestSettings(const std::filesystem::path& ini) { (void)ini; }
    // A load or restore failed; the player stays usable.
    virtual void ShowError(std::string_view message);
};

}  // namespace tavrin
