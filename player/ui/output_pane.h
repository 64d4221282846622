#pragma once
// txtText, the output pane: it shows what the screen's output shows. The screen keeps the
// text printed since the last flush out of sight, so the pane only ever adds what a flush
// made visible.

#include <QTextEdit>
#include <cstdint>
#include <string>

namespace tavrin {
class Screen;
}

namespace tavrin::ui {

class OutputPane : public QTextEdit {
    Q_OBJECT
  public:
    explicit OutputPane(QWidget* parent = nullptr);

    // Brings the pane up to the screen: the text it gained since the last call is added, so
    // a flush costs the new text, not the game's history. A cleared or recoloured screen,
    // or one that dropped text the pane never showed, is shown afresh.
    void Render(const Screen& screen);
    // The pane's text in Windows-1251, lines ending with CR LF.
    std::string VisibleText() const;
    void SetPaneFont(const QFont& font);
    // Scrolling from the keys.
    void ScrollHome();
    void ScrollEnd();
    void ScrollLines(int lines);

  signals:
    void contextMenuAt(const QPoint& global);
    void focusBack();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void CopySelection();

    // What of the screen the pane shows: up to this position, after these clears and
    // recolourings.
    std::size_t shown_end_ = 0;
    std::uint64_t clears_ = 0;
    std::uint64_t recolours_ = 0;
    bool pressed_ = false;
};

}  // namespace tavrin::ui
