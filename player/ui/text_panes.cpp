/*
 * Keeps an output widget and a browser page in one place and sends drawing, geometry and scroll
 * keys to the one in use. Render drives the switch: the screen's HTML flag decides which pane is
 * visible, and its page counter decides when a file is loaded. The page pane's pointer may be
 * null, so the code tests it or calls MakeHtmlPane before using it.
 */
#include "player/ui/text_panes.h"

#include <QPalette>
#include <QTimer>

#include "player/engine/screen.h"
#include "player/ui/html_pane.h"
#include "player/ui/output_pane.h"
#include "player/ui/units.h"

namespace tavrin::ui {

TextPanes::TextPanes(QWidget* client) : QObject(client), client_(client), output_(new OutputPane(client)) {
    connect(output_, &OutputPane::focusBack, this, &TextPanes::focusBack);
    connect(output_, &OutputPane::contextMenuAt, this, &TextPanes::contextMenuAt);
}

// Asks for the pane's own hidden flag, so the answer stays true while the whole window is hidden
// or minimised.
bool TextPanes::html_shown() const { return html_ && !html_->isHidden(); }

void TextPanes::MakeHtmlPane() {
    if (html_) return;
    // The browser engine makes the window's native window anew, which loses the keyboard;
    // an active window asks for it back.
    if (QWidget* window = client_->window(); window->isActiveWindow())
        QTimer::singleShot(0, window, [window] { window->activateWindow(); });
    html_ = new HtmlPane(client_);
    // SetGeometry may have run before the pane existed; it kept the rectangle for this moment.
    html_->setGeometry(html_geometry_);
    connect(html_, &HtmlPane::contextMenuAt, this, &TextPanes::contextMenuAt);
    // The page hands the focus back once its own handling of the click is over.
    connect(html_, &HtmlPane::focusWanted, this,
            [this] { QTimer::singleShot(0, this, &TextPanes::focusBack); });
}

void TextPanes::Render(const Screen& screen, unsigned parts, const QString& quest_folder) {
    if (parts & screen_part::kOutput) output_->Render(screen);
    if (!(parts & screen_part::kHtml)) return;
    if (screen.html_mode()) MakeHtmlPane();
    if (html_) html_->setVisible(screen.html_mode());
    output_->setVisible(!screen.html_mode());
    // The counter decides, not the file name: the same file under a new count is loaded again,
    // while returning to HTML mode with an unchanged count keeps the loaded page.
    if (screen.html_pages() != html_pages_) {
        html_pages_ = screen.html_pages();
        // A page can arrive while HTML mode is off, so the pane may still be missing here.
        MakeHtmlPane();
        html_->ShowFile(FromPath(screen.html_file()), quest_folder);
    }
}

void TextPanes::SetGeometry(const QRect& output, const QRect& html) {
    output_->setGeometry(output);
    html_geometry_ = html;
    if (html_) html_->setGeometry(html);
}

void TextPanes::SetBackColour(const QColor& back) {
    QPalette p = output_->palette();
    p.setColor(QPalette::Base, back);
    output_->setPalette(p);
}

void TextPanes::SetOutputFont(const QFont& font) { output_->SetPaneFont(font); }

bool TextPanes::ScrollKey(int key) {
    const bool page = html_shown();
    switch (key) {
        case Qt::Key_Home:
            page ? html_->ScrollTo(0) : output_->ScrollHome();
            return true;
        case Qt::Key_End:
            page ? html_->ScrollTo(99999999) : output_->ScrollEnd();
            return true;
        case Qt::Key_PageUp:
            page ? html_->ScrollBy(-10) : output_->ScrollLines(-1);
            return true;
        case Qt::Key_PageDown:
            page ? html_->ScrollBy(10) : output_->ScrollLines(1);
            return true;
        default:
            return false;
    }
}

// A null widget gives false.
bool TextPanes::Holds(const QWidget* widget) const {
    return widget == output_ || (html_ && (widget == html_ || html_->isAncestorOf(widget)));
}

}  // namespace tavrin::ui
