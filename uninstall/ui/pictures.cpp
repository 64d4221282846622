/*
 * Draws the dialog's pictures in code, so no image files are needed. Each function paints a fresh
 * pixmap from back to front, later shapes covering earlier ones, and returns it. Only the side
 * picture uses Scatter, whose number sequence places the stars and the loose specks.
 */
#include "uninstall/ui/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <cstdint>

namespace uninstall::ui {

namespace {

const QColor kGrey(192, 192, 192);
const QColor kDarkGrey(128, 128, 128);
const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 128);

// A fixed sequence, so the picture is the same on every run.
class Scatter {
  public:
    int Next(int below) {
        // Unsigned arithmetic wraps at 32 bits by definition. The result comes from the upper half
        // of the state, since the low bits of such a generator repeat quickly, and lies from 0 to
        // below - 1; below must be positive.
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(below));
    }

  private:
    std::uint32_t state_ = 20240611u;
};

}  // namespace

QPixmap DoneMarker() {
    QPixmap pixmap(16, 16);
    pixmap.fill(kGrey);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 3.5)}));
    return pixmap;
}

QPixmap ProgressMarker() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    const QPolygon triangle({QPoint(4, 2), QPoint(12, 8), QPoint(4, 14)});
    painter.setBrush(kDarkGrey);
    // The shadow goes first, one pixel right and down, so the triangle covers most of it.
    painter.drawPolygon(triangle.translated(1, 1));
    painter.setBrush(kBlue);
    painter.drawPolygon(triangle);
    return pixmap;
}

QPixmap SidePicture() {
    const int width = 123, height = 262;
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0, 0, 40));
    sky.setColorAt(1, kNavy);
    painter.fillRect(0, 0, width, height, sky);

    Scatter scatter;
    for (int i = 0; i < 60; ++i) {
        // From 160 to 255, so the stars stay light against the dark sky.
        const int shade = 160 + scatter.Next(96);
        painter.setPen(QColor(shade, shade, shade));
        painter.drawPoint(scatter.Next(width), scatter.Next(height));
    }

    // The computer: a monitor on a case.
    painter.setPen(Qt::black);
    painter.setBrush(kGrey);
    painter.drawRect(26, 40, 70, 56);
    painter.setBrush(QColor(0, 128, 128));
    painter.drawRect(33, 46, 56, 42);
    painter.setBrush(kGrey);
    painter.drawRect(46, 96, 30, 6);
    painter.drawRect(18, 102, 86, 20);
    painter.setBrush(kDarkGrey);
    painter.drawRect(70, 109, 26, 4);

    // The box, its lower part breaking up into loose specks.
    const QColor cardboard(192, 144, 64);
    const QRect box(34, 150, 54, 44);
    painter.setPen(Qt::black);
    painter.setBrush(cardboard);
    painter.drawRect(box.adjusted(0, 0, 0, -24));
    painter.setPen(Qt::NoPen);
    for (int y = box.bottom() - 24; y < height - 10; y += 3) {
        const int depth = y - (box.bottom() - 24);
        for (int x = box.left(); x <= box.right(); x += 3) {
            // Specks of 2 pixels on a grid of 3 thin out downwards: at depth 0 a draw of 1 to 59
            // paints one, at depth 30 only 31 to 59 do, and from depth 60 none.
            if (scatter.Next(60) > depth) painter.fillRect(x, y, 2, 2, cardboard);
        }
    }
    return pixmap;
}

}  // namespace uninstall::ui
