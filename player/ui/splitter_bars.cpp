/*
 * Lays two labels over the gaps between panes and turns mouse drags on them into dragged signals.
 * The event filter remembers the pressed bar in dragging_ and reports each move as a client
 * position in twips. The bars themselves stay where they are until Place is called with new
 * geometry.
 */
#include "player/ui/splitter_bars.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

#include "player/ui/layout.h"
#include "player/ui/units.h"

namespace tavrin::ui {

namespace {

QLabel* MakeBar(QWidget* client, const char* name, const char* accessible) {
    auto* bar = new QLabel(client);
    bar->setObjectName(name);
    bar->setAccessibleName(QString::fromUtf8(accessible));
    return bar;
}

}  // namespace

SplitterBars::SplitterBars(QWidget* client)
    : QObject(client), client_(client), horizontal_(MakeBar(client, "res1", "Граница кнопок")),
      vertical_(MakeBar(client, "res2", "Граница инвентаря")) {
    horizontal_->installEventFilter(this);
    vertical_->installEventFilter(this);
    ShowPinned(false);
}

void SplitterBars::Place(const PaneGeometry& g) {
    const Dpi dpi = ScreenDpi(client_);
    const auto px = [](double twips, double d) { return TwipsToPixels(twips, d); };
    const int bar_left = px(g.vertical_bar.left, dpi.x);
    // The gap is the distance between the two converted edges, raised to 4 pixels so that the bar
    // can still be grabbed: edges at 300 and 302 give 4, not 2.
    const int gap = std::max(4, px(g.items.left, dpi.x) - bar_left);
    vertical_->setGeometry(bar_left, px(g.vertical_bar.top, dpi.y), gap, px(g.items.height, dpi.y));
    vertical_->setVisible(g.items_visible);
    const int bar_top = px(g.output.top + g.output.height, dpi.y);
    // A visible input line lies between the output and the buttons, so its height and 12 twips
    // more are taken off the gap.
    const int input = g.input_visible ? px(g.input.height + 12, dpi.y) : 0;
    const int vgap = std::max(4, px(g.buttons.top, dpi.y) - bar_top - input);
    horizontal_->setGeometry(px(g.horizontal_bar.left, dpi.x), px(g.horizontal_bar.top, dpi.y), px(g.horizontal_bar.width, dpi.x), vgap);
    // A bar widened to its minimum can overlap its neighbours; raised, it still gets the mouse
    // there.
    horizontal_->raise();
    vertical_->raise();
}

void SplitterBars::ShowPinned(bool on) {
    horizontal_->setCursor(on ? Qt::ArrowCursor : Qt::SizeVerCursor);
    vertical_->setCursor(on ? Qt::ArrowCursor : Qt::SizeHorCursor);
}

bool SplitterBars::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            dragging_ = static_cast<QLabel*>(watched);
            return true;
        case QEvent::MouseMove: {
            const auto* m = static_cast<QMouseEvent*>(event);
            // The button state is tested too, so a dragging_ left set without its release emits
            // nothing.
            if (!dragging_ || !(m->buttons() & Qt::LeftButton)) return false;
            // The event's own position is relative to the bar, which may move during the drag, so
            // the global position is mapped to the client instead.
            const QPoint p = client_->mapFromGlobal(m->globalPosition().toPoint());
            const Dpi dpi = ScreenDpi(client_);
            // Pixels count from 1 here, as the pointer's cell does.
            if (dragging_ == horizontal_) {
                emit dragged(true, PixelsToTwips(p.y() + 1, dpi.y));
            } else {
                emit dragged(false, PixelsToTwips(p.x() + 1, dpi.x));
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            // The release of any button ends the drag, and the event still goes on to the label.
            dragging_ = nullptr;
            return false;
        default:
            return false;
    }
}

}  // namespace tavrin::ui
