#pragma once
// txtText, the output pane, and rtb, the off-screen buffer the engine prints into.
// A flush brings the buffer's new text to the pane; nothing else ever writes there.

#include <QTextEdit>
#include <cstdint>
#include <string>
#include <string_view>

class QTextDocument;

namespace tavrin::ui {

class OutputPane : public QTextEdit {
    Q_OBJECT
  public:
    explicit OutputPane(QWidget* parent = nullptr);

    void Append(std::string_view cp1251, std::int32_t bgr);
    void Flush();
    void Clear();
    // The pane's text in Windows-1251, lines ending with CR LF.
    std::string VisibleText() const;
    QTextDocument* Buffer() const { return rtb_; }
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

    QTextDocument* rtb_;
    int flushed_ = 0;  // the buffer's characters already in the pane
    bool pressed_ = false;
};

}  // namespace tavrin::ui
