/*
 * Lets engine code reach the player's window through the abstract PlayerView, covering text
 * output, buttons, inventory, dialogs, sound, pictures and event handling. The object keeps no
 * state except a reference to the window, so whatever a setter changes and a later query reads has
 * to live outside this class. The methods are marked as overrides, so a changed base signature
 * fails to compile.
 */
#pragma once
// The window's PlayerView: each operation the engine calls goes to one widget.

#include "player/engine/view.h"

namespace tavrin::ui {

// A reference needs only this declaration, so includers don't pull in the window's own header.
class MainWindow;

class WindowView : public PlayerView {
  public:
    // The window must outlive this object, which neither owns nor copies it.
    explicit WindowView(MainWindow& w) : w_(w) {}

    void AppendOutput(std::string_view text, std::int32_t colour) override;
    void FlushOutput() override;
    void ClearOutput() override;
    std::string VisibleText() override;
    void AddButton(std::string_view caption) override;
    void ClearButtons() override;
    int ButtonCount() override;
    void ShowInventory(const std::vector<std::string>& rows) override;
    void SetInventoryVisible(bool on) override;
    bool IsHtmlMode() override;
    void SetHtmlMode(bool on) override;
    void ShowHtmlFile(const std::filesystem::path& file) override;
    void BeginInput() override;
    std::string AskText(std::string_view prompt, std::string_view title) override;
    int ShowMessage(std::string_view text, int style, std::string_view title) override;
    std::filesystem::path AskSaveFile(const std::filesystem::path& folder) override;
    bool OptionOn(std::string_view item) override;
    void PlaySound(const std::filesystem::path& file) override;
    void StopSound() override;
    void PlayMusic(const std::filesystem::path& file) override;
    void StopMusic() override;
    bool MusicPlaying() override;
    // Height comes before width; both have the same type, so swapped arguments would compile
    // unnoticed.
    void SetWindowSize(std::int32_t height_twips, std::int32_t width_twips) override;
    void SetPanelColours(std::int32_t fore, std::int32_t back) override;
    void SetWindowPicture(const std::filesystem::path& file) override;
    // The optional makes the absence of a file a value of its own, apart from an empty path.
    void SetMainPicture(const std::optional<std::filesystem::path>& file) override;
    void SetOverlay(int n, const std::optional<std::filesystem::path>& file, bool shown,
                    float left, float top) override;
    void SetPictureWindowFrame(const std::optional<std::string>& caption) override;
    void ShowPictureWindow() override;
    void HidePictureWindow() override;
    std::string Caption() override;
    void SetCaption(std::string_view caption) override;
    void EnableGameMenus() override;
    void ProcessEvents() override;
    bool KeepWaitingForNetwork() override;  // Escape cancels
    void Sleep(int ms) override;
    void ResetView() override;
    void ApplyColours() override;
    void AddRecentQuest(const std::filesystem::path& quest) override;
    void LoadQuestSettings(const std::filesystem::path& ini) override;
    void ShowError(std::string_view message) override;

  private:
    MainWindow& w_;
};

}  // namespace tavrin::ui
