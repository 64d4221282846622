/*
 * Shows the game's output and takes input in a QTextEdit that the runner drives through the
 * Console interface. The outermost beginUpdate copies the widget's cursor to work_ and stops
 * painting; edits then act on work_, and the matching endUpdate hands it back and paints again.
 * Updates nest by a counter, so the two calls must be paired. Link text carries a custom format
 * property, which the position queries and mouse handlers read. Key and mouse presses are offered
 * to the window's handlers before Qt's own handling.
 */
#include "runner/ui/console_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

namespace {

// Kept in the character format itself, so a link can be told from text that is merely underlined.
constexpr int kLinkProperty = QTextFormat::UserProperty + 1;

// Runs one operation as an update when none is running.
class Batch {
  public:
    // Inside a caller's update this just raises the depth, so the caret and painting are restored
    // once, when the outer update ends.
    explicit Batch(orvane::Console& c) : c_(c) { c_.beginUpdate(); }
    ~Batch() { c_.endUpdate(); }

  private:
    orvane::Console& c_;
};

// Red is the lowest byte: 0xE1FFFF gives red 255, green 255, blue 225.
QColor toColor(uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

ConsoleEdit::ConsoleEdit(QWidget* parent) : QTextEdit(parent) {
    setObjectName("Console");
    setAccessibleName(QString::fromUtf8("Консоль"));
    setAcceptRichText(false);
    setUndoRedoEnabled(false);  // undo would reach into the game's output
    setAcceptDrops(false);      // a drop lands where the mouse is, past output included
    setTabChangesFocus(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without tracking, moves arrive only while a button is held, and the pointer would not change
    // over a link.
    viewport()->setMouseTracking(true);

    QFont font;
    font.setFamilies({freeFontFamily("Times New Roman"), "Times New Roman", "serif"});
    font.setPointSize(12);
    document()->setDefaultFont(font);

    // The system's tooltip background, unless a dark theme makes black text unreadable.
    QColor back = palette().color(QPalette::ToolTipBase);
    if (back.lightness() < 128) back = QColor(0xFF, 0xFF, 0xE1);
    QPalette p = palette();
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    setCurrentCharFormat(charFormat(insertion_));
}

// Swaps three common families for free ones of the same character widths, so lines break alike;
// other names pass through unchanged.
QString ConsoleEdit::freeFontFamily(const QString& family) {
    if (family.compare("Times New Roman", Qt::CaseInsensitive) == 0) return "Liberation Serif";
    if (family.compare("Arial", Qt::CaseInsensitive) == 0) return "Liberation Sans";
    if (family.compare("Courier New", Qt::CaseInsensitive) == 0) return "Liberation Mono";
    return family;
}

QTextCharFormat ConsoleEdit::charFormat(const orvane::CharAttrs& a) {
    QTextCharFormat f;
    f.setForeground(toColor(a.color));
    f.setFontWeight(a.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(a.italic);
    f.setFontUnderline(a.underline || a.link);
    // Zero or a negative size becomes 1, as a font needs a positive point size.
    f.setFontPointSize(std::clamp(a.size, 1, 1638));
    f.setProperty(kLinkProperty, a.link);
    return f;
}

bool ConsoleEdit::isLinkFormat(const QTextCharFormat& format) {
    return format.property(kLinkProperty).toBool();
}

int ConsoleEdit::clampPos(int pos) const {
    return std::clamp(pos, 0, length());
}

// Qt counts the final paragraph separator, which even an empty document has; without it an empty
// console has length 0.
int ConsoleEdit::length() const {
    return document()->characterCount() - 1;
}

void ConsoleEdit::setCaret(int pos) {
    Batch b(*this);
    work_.setPosition(clampPos(pos));
}

// The caret may lie before the anchor: select(8, 3) covers 3 to 8 with the caret at 3.
void ConsoleEdit::select(int anchor, int caret) {
    Batch b(*this);
    work_.setPosition(clampPos(anchor));
    work_.setPosition(clampPos(caret), QTextCursor::KeepAnchor);
}

void ConsoleEdit::insertText(std::u16string_view text) {
    if (text.empty()) return;
    Batch b(*this);
    // Inserting with a selection would replace the selected text; cleared, the text goes in at the
    // caret.
    work_.clearSelection();
    work_.insertText(QString::fromUtf16(text.data(), qsizetype(text.size())),
                     charFormat(insertion_));
}

void ConsoleEdit::erase(int from, int to) {
    from = clampPos(from);
    to = clampPos(to);
    if (from >= to) return;
    Batch b(*this);
    // A cursor of its own leaves work_ for Qt to adjust: after erase(5, 10) a caret at 20 stands
    // at 15.
    QTextCursor c(document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

std::u16string ConsoleEdit::text(int from, int to) const {
    from = clampPos(from);
    to = clampPos(to);
    if (from >= to) return {};
    QTextCursor c(document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    QString s = c.selectedText();
    // Qt returns U+2029 for a paragraph break. The swap is one character for one, so index i of
    // the result is still position from + i.
    s.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return s.toStdU16String();
}

bool ConsoleEdit::isLink(int pos) const {
    if (pos < 0 || pos >= length()) return false;
    QTextBlock block = document()->findBlock(pos);
    // A block's length includes its closing break, and Qt keeps the format of that break as the
    // character format of the block after it.
    if (pos == block.position() + block.length() - 1)  // a paragraph break
        return block.next().isValid() && isLinkFormat(block.next().charFormat());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QTextFragment f = it.fragment();
        if (f.contains(pos)) return isLinkFormat(f.charFormat());
    }
    return false;
}

void ConsoleEdit::setParagraphAlign(orvane::Align align) {
    Batch b(*this);
    QTextBlockFormat f;
    // AlignAbsolute keeps left and right literal, where Qt would otherwise mirror them in
    // right-to-left paragraphs.
    f.setAlignment(align == orvane::Align::Center  ? Qt::AlignHCenter
                   : align == orvane::Align::Right ? (Qt::AlignRight | Qt::AlignAbsolute)
                                                   : (Qt::AlignLeft | Qt::AlignAbsolute));
    QTextCursor c = work_;
    c.mergeBlockFormat(f);
}

void ConsoleEdit::setBackground(uint32_t color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, toColor(color));
    setPalette(p);
}

void ConsoleEdit::setReadOnly(bool on) {
    if (on == isReadOnly()) return;
    QTextEdit::setReadOnly(on);
    if (on)  // past output can still be selected and copied
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void ConsoleEdit::beginUpdate() {
    if (depth_++ == 0) {
        // Taken at the outermost level alone; a nested call would otherwise discard caret moves
        // already made in work_.
        work_ = textCursor();
        viewport()->setUpdatesEnabled(false);
    }
}

void ConsoleEdit::endUpdate() {
    if (--depth_ > 0) return;
    setTextCursor(work_);
    // Follows setTextCursor, since moving the cursor can change the current format. With a
    // selection the call would restyle the selected text, so it is skipped.
    if (!work_.hasSelection()) setCurrentCharFormat(charFormat(insertion_));  // what typing takes
    viewport()->setUpdatesEnabled(true);
    ensureCursorVisible();
}

void ConsoleEdit::outputComplete(int from) {
    if (onOutputComplete) onOutputComplete(QString::fromStdU16String(text(from, length())));
}

std::vector<ConsoleEdit::LinkRun> ConsoleEdit::linkRuns() const {
    std::vector<LinkRun> runs;
    int end = -1;  // where the last run ends
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!isLinkFormat(f.charFormat())) continue;
            // A paragraph break between two pieces of link text belongs to the run.
            const bool across_break = f.position() == end + 1 && f.position() == block.position();
            if (f.position() == end || across_break) {
                runs.back().text += (across_break ? QStringLiteral("\n") : QString()) + f.text();
            } else {
                runs.push_back({f.position(), f.text()});
            }
            // The end is exclusive: a fragment at 10 of length 5 ends at 15, and link text
            // starting at 15 continues the run even if its other formatting differs.
            end = f.position() + f.length();
        }
    }
    return runs;
}

int ConsoleEdit::characterAt(const QPoint& viewportPos) const {
    // Layout coordinates start at the top of the document, so the scrolled distance is added to
    // the viewport point.
    QPointF at(viewportPos.x() + horizontalScrollBar()->value(),
               viewportPos.y() + verticalScrollBar()->value());
    return document()->documentLayout()->hitTest(at, Qt::ExactHit);
}

// Spans the caret positions before and after the character, so pos must be below length().
QRect ConsoleEdit::characterRect(int pos) const {
    QTextCursor c(document());
    c.setPosition(pos);
    QRect left = cursorRect(c);
    c.setPosition(pos + 1);
    QRect right = cursorRect(c);
    // Behind the last character of a line the next caret position is on another line; a width of 8
    // pixels stands in.
    if (right.top() != left.top()) right = left.translated(8, 0);
    return QRect(left.topLeft(), QPoint(right.left(), left.bottom()));
}

void ConsoleEdit::keyPressEvent(QKeyEvent* e) {
    if (onKeyDown && onKeyDown(e)) {
        e->accept();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

void ConsoleEdit::mousePressEvent(QMouseEvent* e) {
    if (onUrlClick && onUrlClick(e)) {
        // A right press on a link also brings a context menu event, which this flag makes
        // contextMenuEvent swallow. Presses of other buttons on a link reset it.
        menuSuppressed_ = e->button() == Qt::RightButton;
        e->accept();
        return;
    }
    QTextEdit::mousePressEvent(e);
    // Called after Qt has moved the caret, so the handler sees the new position.
    if (onMouseDownUp) onMouseDownUp(e);
}

void ConsoleEdit::mouseReleaseEvent(QMouseEvent* e) {
    QTextEdit::mouseReleaseEvent(e);
    if (onMouseDownUp) onMouseDownUp(e);
}

void ConsoleEdit::mouseDoubleClickEvent(QMouseEvent* e) {
    int pos = characterAt(e->position().toPoint());
    // Swallowing the event also keeps Qt from selecting the word under the pointer.
    if (pos >= 0 && isLink(pos)) {  // its first press was the click
        e->accept();
        return;
    }
    QTextEdit::mouseDoubleClickEvent(e);
}

void ConsoleEdit::mouseMoveEvent(QMouseEvent* e) {
    QTextEdit::mouseMoveEvent(e);
    int pos = characterAt(e->position().toPoint());
    viewport()->setCursor(pos >= 0 && isLink(pos) ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void ConsoleEdit::contextMenuEvent(QContextMenuEvent* e) {
    if (menuSuppressed_) {  // the right button clicked a link
        // Cleared after one use, so the next right click outside a link opens the menu.
        menuSuppressed_ = false;
        e->accept();
        return;
    }
    QTextEdit::contextMenuEvent(e);
}
