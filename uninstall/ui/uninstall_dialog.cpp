/*
 * Shows the removal's progress in a fixed-size dialog while a worker thread does the work. The
 * first show event starts the worker, which runs RunRemoval with a WindowView; that view passes
 * each update to the window's thread and waits until it is done, so the worker never touches a
 * widget itself. The run ends in Finish, which enables OK, or in Fail, which closes the dialog
 * after a message. Closing with OK and destruction both wait for the worker through WaitForWorker.
 */
#include "uninstall/ui/uninstall_dialog.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <chrono>
#include <system_error>
#include <utility>

#include "common/ui/accessibility.h"
#include "uninstall/core/messages.h"
#include "uninstall/core/removal.h"
#include "uninstall/ui/pictures.h"

namespace uninstall::ui {

namespace {

QString Local(const std::string& text) {
    return QString::fromLocal8Bit(text);
}

// Converts the layout's dialog units into pixels of the window's font.
class DialogUnits {
  public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics metrics(font);
        const QString sample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The average letter width, rounded: an advance of 350 for the 52 letters gives 350 / 26 =
        // 13, then (13 + 1) / 2 = 7.
        base_x_ = (metrics.horizontalAdvance(sample) / 26 + 1) / 2;
        base_y_ = metrics.height();
    }
    QRect Rect(int x, int y, int w, int h) const {
        // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
        // height. Multiplying first keeps the precision: with a base width of 7, 50 units give 350
        // / 4 = 87 pixels.
        return QRect(x * base_x_ / 4, y * base_y_ / 8, w * base_x_ / 4, h * base_y_ / 8);
    }

  private:
    int base_x_ = 6;
    int base_y_ = 13;
};

}  // namespace

// The procedure's view: every call runs on the window's thread while the worker waits.
class WindowView : public RemovalView {
  public:
    explicit WindowView(UninstallDialog& dialog) : dialog_(dialog) {}

    void SetHeading(const std::string& text) override {
        Call([&] { dialog_.heading_->setText(Local(text)); });
    }
    void SetFinalText(const std::string& text) override {
        Call([&] { dialog_.final_text_->setText(Local(text)); });
    }
    void StageStarted(std::size_t stage) override {
        Call([&] { dialog_.SetMarker(stage, UninstallDialog::Marker::kInProgress); });
    }
    void StageDone(std::size_t stage) override {
        Call([&] { dialog_.SetMarker(stage, UninstallDialog::Marker::kDone); });
    }
    void Finished(const std::string& log) override {
        Call([&] { dialog_.Finish(Local(log)); });
    }
    void Failed(const std::string& message) override {
        Call([&] { dialog_.Fail(QString::fromLatin1(message)); });
    }

  private:
    template <typename F>
    void Call(F&& work) {
        // The worker sleeps here until the window's thread has run the work, which is why the
        // lambdas may capture by reference. A call from the window's own thread would deadlock.
        QMetaObject::invokeMethod(&dialog_, std::forward<F>(work), Qt::BlockingQueuedConnection);
    }

    UninstallDialog& dialog_;
};

UninstallDialog::UninstallDialog(std::string info_path, Platform& platform, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),  // no system menu
      info_path_(std::move(info_path)),
      platform_(platform) {
    setWindowTitle(text::kWindowCaption);
    setModal(true);
    const DialogUnits du(font());
    setFixedSize(du.Rect(0, 0, 313, 202).size());

    auto* side = new QLabel(this);
    side->setGeometry(du.Rect(7, 7, 82, 161));
    side->setPixmap(SidePicture());
    side->setScaledContents(true);
    auto* line = new QFrame(this);
    line->setGeometry(du.Rect(7, 175, 299, 1).adjusted(0, 0, 0, 1));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    heading_ = new QLabel(this);
    heading_->setGeometry(du.Rect(97, 17, 209, 17));
    heading_->setWordWrap(true);
    heading_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    for (std::size_t i = 0; i < kStages.size(); ++i) {
        const int y = 46 + 14 * static_cast<int>(i);
        auto* label = new QLabel(kStages[i].label, this);
        label->setGeometry(du.Rect(137, y, 169, 9));
        markers_[i] = new QLabel(this);
        markers_[i]->setGeometry(du.Rect(121, y - 1, 11, 10));
        markers_[i]->setAlignment(Qt::AlignCenter);
        markers_[i]->setPixmap(ProgressMarker());
        // The first stage shows as in progress before the worker has reported anything.
        markers_[i]->setVisible(i == 0);
        markers_state_[i] = i == 0 ? Marker::kInProgress : Marker::kHidden;
    }

    final_text_ = new QLabel(this);
    final_text_->setGeometry(du.Rect(97, 143, 209, 17));
    final_text_->setWordWrap(true);
    final_text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    final_text_->hide();

    ok_ = new QPushButton("OK", this);
    ok_->setGeometry(du.Rect(256, 181, 50, 14));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, [this] { OnCommand(kOk); });

    // Offered once the removal has ended with something left behind.
    log_button_ = new QPushButton("Show Log", this);
    log_button_->setGeometry(du.Rect(200, 181, 50, 14));
    // Otherwise Enter would press this button instead of OK while it has the focus.
    log_button_->setAutoDefault(false);
    log_button_->hide();
    connect(log_button_, &QPushButton::clicked, this, [this] { ShowLog(); });

    // The stages and the final text are spoken as they come; a reader that finds the window
    // only later reads its texts itself.
    announcer_ = new common::ui::Announcer(this, common::ui::Announcer::Inactive::kDrop);
}

UninstallDialog::~UninstallDialog() {
    // The worker uses this object, and destroying a thread that is still joinable would end the
    // program.
    WaitForWorker();
}

void UninstallDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can get more than one show event, but the removal must start only once.
    if (!initialised_) {
        initialised_ = true;
        OnInit();
    }
}

void UninstallDialog::OnInit() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        move(desktop.left() + (desktop.width() - width()) / 2,
             desktop.top() + (desktop.height() - height()) / 2);
    }
    ok_->setEnabled(false);
    try {
        worker_ = std::thread([this] {
            WindowView view(*this);
            RunRemoval(info_path_, platform_, view);
            // Set after the last view call has returned, so WaitForWorker may then stop serving
            // calls and join.
            worker_done_ = true;
        });
    } catch (const std::system_error&) {
        QMessageBox::warning(this, text::kTitle, text::kThreadFailed);
        // Put off until the event loop runs, since this code is still inside the show event.
        QTimer::singleShot(0, this, [this] { done(kCancel); });
        return;
    }
    setCursor(Qt::WaitCursor);
}

void UninstallDialog::OnCommand(int id) {
    if (id == kOk) {
        // Finish enables OK while the worker is still inside that call, so the thread may need a
        // moment to end.
        WaitForWorker();
        done(kOk);
    } else if (id == kCancel) {
        // Never cut a removal off half way.
        if (workerRunning()) return;
        done(kCancel);
    }
}

void UninstallDialog::SetMarker(std::size_t stage, Marker state) {
    markers_state_[stage] = state;
    markers_[stage]->setPixmap(state == Marker::kDone ? DoneMarker() : ProgressMarker());
    markers_[stage]->show();
    if (state == Marker::kInProgress) announcer_->Announce(kStages[stage].label);
}

void UninstallDialog::Finish(const QString& log) {
    log_ = log;
    final_text_->show();
    announcer_->Announce(final_text_->text());
    log_button_->setVisible(!log.isEmpty());
    ok_->setEnabled(true);
    ok_->setFocus();
    unsetCursor();
}

void UninstallDialog::Fail(const QString& message) {
    unsetCursor();
    // The worker stays blocked in its Failed call until this message is closed.
    QMessageBox::critical(this, text::kTitle, message);
    done(kOk);
}

void UninstallDialog::ShowLog() {
    QMessageBox box(QMessageBox::Information, text::kTitle,
                    "Uninstall could not remove everything it was asked to.", QMessageBox::Ok,
                    this);
    QString details = log_;
    // Log lines end in CR LF, and the details box needs only the LF.
    details.remove(QLatin1Char('\r'));
    box.setDetailedText(details);
    box.exec();
}

void UninstallDialog::WaitForWorker() {
    // Nothing to wait for when the thread never started or was already joined, as when the
    // destructor runs after OK.
    if (!worker_.joinable()) return;
    while (!worker_done_) {
        // A plain join could deadlock, since the worker may be waiting for this thread to run a
        // view call. Only queued calls to this dialog are delivered here, so input and painting
        // wait until the worker ends.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker_.join();
}

}  // namespace uninstall::ui
