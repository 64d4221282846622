/*
 * Shows scrolling credits in a modal box that the mouse can pause and drag. A timer drives Step,
 * which advances the offset in the shared AboutState and asks the credits view to repaint; the
 * view reads that same offset when it draws. Because the state is held by reference, the scroll
 * offset, the pause and the position carry over to the next box built on it.
 */
#include "player/ui/about_box.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "player/engine/screen.h"
#include "player/ui/caption.h"

namespace tavrin::ui {

// The credits, drawn at the scroll offset.
class CreditsView : public QWidget {
  public:
    CreditsView(AboutState& state, QWidget* parent) : QWidget(parent), state_(state) {
        setObjectName(QStringLiteral("credits"));
        setAccessibleName(QStringLiteral("Благодарности"));
        setAccessibleDescription(AboutBox::CreditsText());
        setMinimumSize(320, 160);
        // Presses on the credits belong to the box (pause, drag).
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Scrolling is kept in twips, 1/1440 inch, so its speed follows the screen's density: at 96
    // dots per inch a pixel is 15 twips.
    double TwipsPerPixel() const {
        const double dpi = screen() ? screen()->logicalDotsPerInchY() : 96.0;
        return kTwipsPerInch / dpi;
    }
    int TextHeight() const {
        // Measured with the width and flags paintEvent draws with, so both wrap alike; the tall
        // rectangle leaves room for the whole text.
        return fontMetrics().boundingRect(QRect(0, 0, width(), 100000),
                                          Qt::AlignHCenter | Qt::TextWordWrap,
                                          AboutBox::CreditsText())
            .height();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // At offset 0 the text starts just below the view; at 3000 twips and 96 dots per inch it
        // stands 200 pixels higher.
        const int top = height() - static_cast<int>(state_.offset_twips / TwipsPerPixel());
        p.drawText(QRect(0, top, width(), TextHeight()), Qt::AlignHCenter | Qt::TextWordWrap,
                   AboutBox::CreditsText());
    }

  private:
    AboutState& state_;
};

QString AboutBox::CreditsText() {
    return QStringLiteral(
        "Tavrin\n"
        "проигрыватель текстовых квестов\n\n"
        "Программа\n"
        "команда Tavrin\n\n"
        "Окна\n"
        "Qt 6\n\n"
        "Звук и музыка\n"
        "SDL2_mixer\n\n"
        "Спасибо авторам квестов\n"
        "и всем, кто в них играет!");
}

AboutBox::AboutBox(AboutState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    setModal(true);
    auto* product = new QLabel(QString::fromLatin1(kPlayerCaption), this);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont big = product->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    product->setFont(big);
    product->setAlignment(Qt::AlignCenter);
    credits_ = new CreditsView(state_, this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(product);
    layout->addWidget(credits_, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    timer_ = new QTimer(this);
    timer_->setInterval(20);
    connect(timer_, &QTimer::timeout, this, &AboutBox::Step);
    // A box closed while paused opens paused, at the same offset.
    if (!state_.paused) timer_->start();
}

AboutBox::~AboutBox() = default;

// With a view 160 pixels high, text of 240 and 15 twips per pixel, the credits restart once the
// offset passes 6000 twips.
void AboutBox::Step() {
    state_.offset_twips += 30;
    const double tpp = credits_->TwipsPerPixel();
    // Scrolled out completely: the text's bottom has passed the view's top.
    if (state_.offset_twips / tpp > credits_->height() + credits_->TextHeight())
        state_.offset_twips = 0;
    credits_->update();
}

void AboutBox::TogglePause() {
    state_.paused = !state_.paused;
    if (state_.paused)
        timer_->stop();
    else
        timer_->start();
}

void AboutBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        TogglePause();
    } else if (event->button() == Qt::LeftButton) {
        // Kept relative to the frame's corner, which is what move() places: a press at (510, 320)
        // on a frame at (500, 300) stores (10, 20).
        drag_from_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    QDialog::mousePressEvent(event);
}

void AboutBox::mouseMoveEvent(QMouseEvent* event) {
    if (drag_from_ && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - *drag_from_);
    QDialog::mouseMoveEvent(event);
}

void AboutBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) TogglePause();
    // Qt's default handler passes a double click on to mousePressEvent, so the second press of a
    // fast right double click toggles the pause too.
    QDialog::mouseDoubleClickEvent(event);
}

void AboutBox::moveEvent(QMoveEvent* event) {
    // Moves made before the box is visible are not remembered.
    if (isVisible()) state_.position = pos();
    QDialog::moveEvent(event);
}

void AboutBox::showEvent(QShowEvent* event) {
    if (state_.position) move(*state_.position);
    QDialog::showEvent(event);
}

}  // namespace tavrin::ui
