#include "player/ui/output_pane.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "player/engine/screen.h"
#include "player/ui/units.h"
#include "player/values/text.h"

namespace tavrin::ui {

namespace {

// Past the pane's limit the oldest text of the document goes; returns the characters removed.
int DropOldest(QTextDocument* doc) {
    const int count = doc->characterCount();
    if (static_cast<std::size_t>(count) <= kMaxOutputChars) return 0;
    const int cut = static_cast<int>(
        OldestOutputCut(static_cast<std::size_t>(count), [doc](std::size_t at) {
            const QTextBlock block = doc->findBlock(static_cast<int>(at));
            if (block.isValid() && static_cast<std::size_t>(block.position()) == at) return at;
            const QTextBlock next = block.next();
            return next.isValid() ? static_cast<std::size_t>(next.position())
                                  : std::string_view::npos;
        }));
    QTextCursor c(doc);
    c.setPosition(cut, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    return cut;
}

// Quest text as the document takes it: a line feed starts a paragraph, a carriage return
// shows nothing.
QString PaneText(std::string_view cp1251) {
    QString text = FromQuest(cp1251);
    text.remove(QChar('\r'));
    return text;
}

}  // namespace

OutputPane::OutputPane(QWidget* parent) : QTextEdit(parent) {
    setObjectName("txtText");
    setAccessibleName(QString::fromUtf8("Текст квеста"));
    setReadOnly(true);
    // Read-only but still readable by a screen reader and selectable with the mouse.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setUndoRedoEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // The pane never takes the keyboard: it stays with the buttons or the input line.
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QTextEdit::selectionChanged, this, [this] {
        if (!pressed_) CopySelection();
    });
}

void OutputPane::Render(const Screen& screen) {
    if (screen.clears() != clears_ || screen.recolours() != recolours_ ||
        screen.dropped() > shown_end_) {
        clear();
        clears_ = screen.clears();
        recolours_ = screen.recolours();
        shown_end_ = screen.dropped();
    }
    if (screen.visible_end() <= shown_end_) return;
    QTextCursor to(document());
    to.movePosition(QTextCursor::End);
    const int old_end = to.position();
    to.beginEditBlock();
    screen.ForEachVisibleRun(shown_end_, [&to](std::string_view text, std::int32_t bgr) {
        QTextCharFormat f;
        f.setForeground(ColourFromBgr(bgr));
        to.insertText(PaneText(text), f);
    });
    to.endEditBlock();
    shown_end_ = screen.visible_end();
    const int dropped = DropOldest(document());
    QScrollBar* bar = verticalScrollBar();
    if (old_end == 0) {
        bar->setValue(0);
        return;
    }
    // New text below the visible part is brought into view from its first line.
    QTextCursor at(document());
    at.setPosition(std::max(0, old_end - dropped));
    const QRect r = cursorRect(at);
    if (r.top() > viewport()->height()) bar->setValue(bar->value() + r.top());
}

std::string OutputPane::VisibleText() const {
    std::string text = toPlainText().toStdString();
    ReplaceAll(text, "\n", "\r\n");
    return Utf8ToCp1251(text);
}

void OutputPane::SetPaneFont(const QFont& font) {
    setFont(font);
    document()->setDefaultFont(font);
}

void OutputPane::ScrollHome() { verticalScrollBar()->setValue(0); }
void OutputPane::ScrollEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }
void OutputPane::ScrollLines(int lines) {
    const int step = fontMetrics().lineSpacing();
    verticalScrollBar()->setValue(verticalScrollBar()->value() + lines * step);
}

void OutputPane::CopySelection() {
    QTextCursor c = textCursor();
    if (!c.hasSelection()) return;
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, QChar('\n'));
    text.replace(QChar::LineSeparator, QChar('\n'));
    QApplication::clipboard()->setText(text);
    c.clearSelection();
    setTextCursor(c);
    viewport()->setCursor(Qt::ArrowCursor);
    emit focusBack();
}

void OutputPane::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit contextMenuAt(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        viewport()->setCursor(Qt::IBeamCursor);
    }
    QTextEdit::mousePressEvent(event);
}

void OutputPane::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    pressed_ = false;
    // A selection made with the mouse goes to the clipboard when it is complete.
    CopySelection();
    viewport()->setCursor(Qt::ArrowCursor);
    emit focusBack();
}

}  // namespace tavrin::ui
