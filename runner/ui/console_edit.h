// Console: the rich-text edit that shows a game's output and takes its commands.
#pragma once

#include <QTextCursor>
#include <QTextEdit>
#include <functional>
#include <vector>

#include "runner/core/console.h"

class QKeyEvent;
class QMouseEvent;

class ConsoleEdit : public QTextEdit, public orvane::Console {
    Q_OBJECT
  public:
    explicit ConsoleEdit(QWidget* parent = nullptr);

    // The window's handlers: a key handler returns true when it consumed the key; the link
    // handler true when the press hit link text.
    std::function<bool(QKeyEvent*)> onKeyDown;
    std::function<void(QMouseEvent*)> onMouseDownUp;
    std::function<bool(QMouseEvent*)> onUrlClick;
    // The game's output that a prompt follows, as plain text.
    std::function<void(const QString&)> onOutputComplete;

    // The character under a point of the viewport, or -1.
    int characterAt(const QPoint& viewportPos) const;
    // The rectangle of a character in viewport coordinates (for clicking it).
    QRect characterRect(int pos) const;
    struct LinkRun {
        int position;
        QString text;
    };
    // The runs of link text, first to last.
    std::vector<LinkRun> linkRuns() const;

    static QString freeFontFamily(const QString& family);

    // orvane::Console
    int length() const override;
    int caret() const override { return current().position(); }
    int anchor() const override { return current().anchor(); }
    void setCaret(int pos) override;
    void select(int anchor, int caret) override;
    void insertText(std::u16string_view text) override;
    void erase(int from, int to) override;
    std::u16string text(int from, int to) const override;
    bool isLink(int pos) const override;
    orvane::CharAttrs insertionAttrs() const override { return insertion_; }
    void setInsertionAttrs(const orvane::CharAttrs& attrs) override { insertion_ = attrs; }
    void setParagraphAlign(orvane::Align align) override;
    void setBackground(uint32_t color) override;
    bool readOnly() const override { return isReadOnly(); }
    void setReadOnly(bool on) override;
    void beginUpdate() override;
    void endUpdate() override;
    void outputComplete(int from) override;

    static QTextCharFormat charFormat(const orvane::CharAttrs& attrs);
    static bool isLinkFormat(const QTextCharFormat& format);

  protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

  private:
    QTextCursor current() const { return depth_ ? work_ : textCursor(); }
    int clampPos(int pos) const;

    QTextCursor work_;  // the caret while an update runs
    int depth_ = 0;
    orvane::CharAttrs insertion_;
    bool menuSuppressed_ = false;
};
