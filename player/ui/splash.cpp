/*
 * Paints a small frameless window and closes it after a set time, on a mouse press or when it
 * loses activation. All of these go through close(), so closeEvent emits closed for each of them.
 * The object then deletes itself, and its creator must not use the pointer after that.
 */
#include "player/ui/splash.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace tavrin::ui {

Splash::Splash(QWidget* owner) : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName("Zastavka");
    setAccessibleName("Tavrin");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 240);
}

void Splash::ShowFor(int ms) {
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    // The timer is bound to this object, so if the splash was closed and deleted earlier, the
    // pending call is dropped.
    QTimer::singleShot(ms, this, &QWidget::close);
}

void Splash::paintEvent(QPaintEvent*) {
    // A lighthouse over the sea at dusk.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(24, 32, 72));
    sky.setColorAt(0.65, QColor(196, 120, 80));
    // This stop lies so near the one before it that the colours meet in a sharp horizon, at about
    // y 156 to 158 of 240.
    sky.setColorAt(0.66, QColor(30, 60, 90));
    sky.setColorAt(1, QColor(10, 25, 45));
    p.fillRect(rect(), sky);
    // With a height of 240 this is y 160, just under the horizon; the tower rises from there to y
    // 40.
    const int base = height() * 2 / 3;
    QPainterPath tower;
    tower.moveTo(300, base);
    tower.lineTo(312, base - 120);
    tower.lineTo(332, base - 120);
    tower.lineTo(344, base);
    tower.closeSubpath();
    p.fillPath(tower, QColor(235, 230, 220));
    p.fillRect(QRect(308, base - 135, 28, 16), QColor(255, 214, 90));
    QPolygon beam;
    // The beam starts in the middle of the lamp, at (322, 33), and widens to the right edge, its
    // upper side running out of the window.
    beam << QPoint(322, base - 127) << QPoint(width(), base - 170) << QPoint(width(), base - 90);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 140, 90));
    p.drawPolygon(beam);
    // The beam switched the pen off, and text is drawn with the pen, so it has to be set again.
    p.setPen(QColor(250, 245, 235));
    QFont title = font();
    title.setPointSize(30);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(24, 24, width() - 48, 60), Qt::AlignLeft | Qt::AlignVCenter, "Tavrin");
    QFont line = font();
    line.setPointSize(11);
    p.setFont(line);
    p.drawText(QRect(26, 84, width() - 52, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8("Текстовые квесты"));
}

void Splash::mousePressEvent(QMouseEvent*) { close(); }

void Splash::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    // Losing the focus closes the splash; never having had it does not.
    if (isActiveWindow()) {
        was_active_ = true;
    } else if (was_active_ && isVisible()) {
        close();
    }
}

void Splash::closeEvent(QCloseEvent* event) {
    emit closed();
    QWidget::closeEvent(event);
}

}  // namespace tavrin::ui
