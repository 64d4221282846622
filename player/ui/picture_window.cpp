/*
 * Shows a Pictures state in a tool window: a main picture with overlays on it, with or without a
 * caption. Render compares the new state with shown_, applies only the differences, stores the
 * state and then shows or hides the window. Files go through LoadPicture, which tells a picture
 * over its bounds from one that cannot be read; only the former is announced by pictureRefused.
 * Mouse events on the labels reach eventFilter, which reports clicks and drags the window.
 */
#include "player/ui/picture_window.h"

#include <QBuffer>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cerrno>

#include "player/ui/units.h"
#include "player/values/files.h"

namespace tavrin::ui {

namespace {

// Left, right and middle are 1, 2 and 4; other buttons give 0 and their clicks are still reported.
int ButtonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

// 64 << 20 is 67,108,864 bytes. It bounds the file as stored, while the pixel checks bound the
// decoded picture.
constexpr std::size_t kMaxPictureBytes = std::size_t{64} << 20;

}  // namespace

bool LoadPicture(const std::filesystem::path& file, QPixmap& pixmap, bool* too_big) {
    bool big = false;
    // A caller that passes null gets the local flag, so the code below can write without a check.
    if (!too_big) too_big = &big;
    *too_big = false;
    // Cleared so that an EFBIG left by an earlier call is not taken for this file's.
    errno = 0;
    std::optional<std::string> bytes = ReadWholeFile(file, kMaxPictureBytes);
    if (!bytes) {
        *too_big = errno == EFBIG;
        return false;
    }
    QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
    bytes.reset();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asked before decoding, so that a small file with huge dimensions is refused before its
    // pixels take memory. The product is widened: 50,000 by 50,000 is 2,500,000,000, past a 32-bit
    // int.
    const QSize size = reader.size();
    if (size.isValid() &&
        static_cast<long long>(size.width()) * size.height() > kMaxPicturePixels) {
        *too_big = true;
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull()) return false;
    pixmap = QPixmap::fromImage(image);
    return !pixmap.isNull();
}

PictureWindow::PictureWindow(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), main_(new QLabel(this)) {
    setObjectName("Form1");
    setWindowTitle(QString::fromUtf8("Имаге"));
    setAccessibleName(QString::fromUtf8("Картинка"));
    main_->setObjectName("Picture1");
    main_->setAccessibleName(QString::fromUtf8("Картинка"));
    main_->move(0, 0);
    main_->installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

QLabel* PictureWindow::Picture(int n) const {
    if (n == 1) return main_;
    return n >= 2 && n <= 101 ? overlays_[static_cast<std::size_t>(n)] : nullptr;
}

void PictureWindow::Render(const Pictures& pictures) {
    if (pictures.main != shown_.main) SetMainPicture(pictures.main);
    for (int n = Pictures::kFirstOverlay; n <= Pictures::kLastOverlay; ++n) {
        if (pictures.overlay(n) != shown_.overlay(n)) SetOverlay(n, pictures.overlay(n));
    }
    if (pictures.frame != shown_.frame) SetFrame(pictures.frame);
    // Stored last, since SetOverlay compares with the former state. A file that failed to load is
    // stored too, so it is not read again until its entry changes.
    shown_ = pictures;
    if (!pictures.window_shown) {
        hide();
        return;
    }
    if (!placed_ && parentWidget()) {
        PlaceBeside(*parentWidget());
        placed_ = true;
    }
    show();
}

void PictureWindow::PlaceBeside(const QWidget& owner) {
    // Right of the owner, else left of it, else at the screen's right edge; always within
    // the screen.
    const QRect main = owner.frameGeometry();
    const QRect room = owner.screen() ? owner.screen()->availableGeometry() : main;
    const QSize size = frameGeometry().size();
    // QRect::right() is the last column inside, hence the + 1. Take an owner from 1000 to 1799 on
    // a screen 1920 wide and a window 300 wide: 1800 + 300 passes 1920, so x becomes 1000 - 300 =
    // 700.
    int x = main.right() + 1;
    if (x + size.width() > room.right() + 1) {
        x = main.left() - size.width() >= room.left() ? main.left() - size.width()
                                                       : room.right() + 1 - size.width();
    }
    const int y = std::min(main.top(), room.bottom() + 1 - size.height());
    // The left and top bounds are applied last, so they win when the window is larger than the
    // screen.
    move(std::max(x, room.left()), std::max(y, room.top()));
}

void PictureWindow::SetMainPicture(const std::optional<std::filesystem::path>& file) {
    if (!file) {
        main_->clear();
        main_->resize(0, 0);
        return;
    }
    QPixmap pixmap;
    bool too_big = false;
    if (!LoadPicture(*file, pixmap,
                     &too_big)) {  // a picture that cannot be read leaves the old one
        if (too_big) emit pictureRefused(FromPath(file->filename()));
        return;
    }
    main_->setPixmap(pixmap);
    main_->resize(pixmap.size());
    FitToPicture();
}

void PictureWindow::SetOverlay(int n, const Overlay& overlay) {
    QLabel*& label = overlays_[static_cast<std::size_t>(n)];
    if (!label) {
        label = new QLabel(main_);
        label->setObjectName(QString("picture2_%1").arg(n));
        label->installEventFilter(this);
    }
    if (!overlay.file || !overlay.shown) {
        // Clearing also leaves the label without a pixmap, so showing the overlay again reloads
        // its file.
        label->clear();
        label->hide();
        return;
    }
    // A moved overlay keeps its picture; a new one is taken while all the pictures together
    // stay within their bound.
    QPixmap pixmap;
    bool too_big = false;
    if ((overlay.file != shown_.overlay(n).file || label->pixmap().isNull()) &&
        LoadPicture(*overlay.file, pixmap, &too_big)) {
        long long others =
            static_cast<long long>(main_->pixmap().width()) * main_->pixmap().height();
        // This label's own old picture is left out of the sum, as the new one would replace it.
        for (const QLabel* other : overlays_) {
            if (other && other != label)
                others +=
                    static_cast<long long>(other->pixmap().width()) * other->pixmap().height();
        }
        if (others + static_cast<long long>(pixmap.width()) * pixmap.height() <= kMaxTotalPixels) {
            label->setPixmap(pixmap);
            label->resize(pixmap.size());
        } else {
            too_big = true;
        }
    }
    if (too_big) emit pictureRefused(FromPath(overlay.file->filename()));
    const Dpi dpi = ScreenDpi(this);
    label->move(TwipsToPixels(overlay.left, dpi.x), TwipsToPixels(overlay.top, dpi.y));
    label->show();
    // The overlay changed last comes out on top, whatever its number.
    label->raise();
}

void PictureWindow::SetFrame(const std::optional<std::string>& caption) {
    const bool framed = caption.has_value();
    // setWindowFlags hides the window, so its visibility is read beforehand and restored.
    const bool visible = isVisible();
    if (framed != framed_) {
        setWindowFlags(framed ? (Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
                              : (Qt::Tool | Qt::FramelessWindowHint));
        framed_ = framed;
        if (visible) show();
    }
    setWindowTitle(framed ? FromQuest(*caption) : QString::fromUtf8("Имаге"));
    FitToPicture();
}

void PictureWindow::FitToPicture() {
    // The frame is the window system's; the client area is exactly the picture, within the
    // screen.
    if (main_->pixmap().isNull()) return;
    // A 2000 by 500 picture in a 1920 by 1040 area gets a 1920 by 500 window.
    const QSize room = screen() ? screen()->availableGeometry().size() : main_->size();
    setFixedSize(main_->size().boundedTo(room));
}

bool PictureWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) emit activated();
    // The filter is installed on the labels only, so the window's own presses and moves are handed
    // to it here. With watched == this a press can start a drag but reports no click.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove) {
        eventFilter(this, e);
    }
    return QWidget::event(e);
}

bool PictureWindow::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::LeftButton && (watched == this || watched == main_)) {
            // The pointer's offset inside the window. With the window at (100, 100) and a press at
            // (130, 120) it is (30, 20); moving the pointer to (180, 150) then puts the window at
            // (150, 130).
            drag_origin_ = m->globalPosition().toPoint() - frameGeometry().topLeft();
            dragging_ = true;
        }
        if (watched == main_) {
            const Dpi dpi = ScreenDpi(this);
            const QPointF p = m->position();
            emit pictureClicked(1, PixelsToTwips(p.x(), dpi.x), PixelsToTwips(p.y(), dpi.y),
                                ButtonCode(m->button()));
        } else if (watched != this) {
            for (int n = 2; n <= 101; ++n) {
                if (overlays_[static_cast<std::size_t>(n)] == watched) {
                    emit pictureClicked(n, 0, 0, ButtonCode(m->button()));
                    return true;  // not a press on the main picture under it
                }
            }
        }
    } else if (e->type() == QEvent::MouseMove) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (dragging_ && (m->buttons() & Qt::LeftButton))
            move(m->globalPosition().toPoint() - drag_origin_);
    } else if (e->type() == QEvent::MouseButtonRelease) {
        dragging_ = false;
    }
    return false;
}

}  // namespace tavrin::ui
