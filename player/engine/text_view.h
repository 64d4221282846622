#pragma once
// A PlayerView that keeps everything as text: the terminal player and the tests
// read the visible output, the button rows and the inventory rows back from it.

#include <map>
#include <string>
#include <vector>

#include "player/engine/view.h"

namespace tavrin {

class TextView : public PlayerView {
  public:
    TextView();

    void AppendOutput(std::string_view text, std::int32_t colour) override;
    void FlushOutput() override {
        visible_ = buffer_;
        visible_dropped_ = dropped_;
    }
    void ClearOutput() override;
    std::string VisibleText() override { return visible_; }
    void AddButton(std::string_view caption) override { buttons_.emplace_back(caption); }
    void ClearButtons() override { buttons_.clear(); }
    int ButtonCount() override { return static_cast<int>(buttons_.size()); }
    void ShowInventory(const std::vector<std::string>& rows) override { inventory_ = rows; }
    void SetInventoryVisible(bool on) override { inventory_visible_ = on; }
    bool IsHtmlMode() override { return html_mode_; }
    void SetHtmlMode(bool on) override { html_mode_ = on; }
    void ShowHtmlFile(const std::filesystem::path& file) override;
    bool OptionOn(std::string_view item) override;
    void ResetView() override;

    void SetOption(const std::string& item, bool on) { options_[item] = on; }

    // What the player sees (Windows-1251): the output pane after the last flush,
    // the pending buffer, the button rows, the inventory rows, the last HTML page.
    const std::string& visible_text() const { return visible_; }
    const std::string& buffered_text() const { return buffer_; }
    // Bytes of old text dropped from the front of the visible pane since it was last cleared.
    std::size_t visible_dropped() const { return visible_dropped_; }
    const std::vector<std::string>& buttons() const { return buttons_; }
    const std::vector<std::string>& inventory() const { return inventory_; }
    bool inventory_visible() const { return inventory_visible_; }
    const std::string& html_page() const { return html_page_; }

  private:
    std::string buffer_;
    std::string visible_;
    std::size_t dropped_ = 0;
    std::size_t visible_dropped_ = 0;
    std::vector<std::string> buttons_;
    std::vector<std::string> inventory_;
    std::map<std::string, bool, std::less<>> options_;
    bool html_mode_ = false;
    bool inventory_visible_ = true;
    std::string html_page_;
};

}  // namespace tavrin
