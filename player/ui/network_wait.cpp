#include "player/ui/network_wait.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace tavrin::ui {

NetworkWait::NetworkWait(QWidget* owner, int show_after_ms)
    : QObject(owner), owner_(owner), show_after_ms_(show_after_ms) {
    over_.setSingleShot(true);
    connect(&over_, &QTimer::timeout, this, &NetworkWait::End);
}

NetworkWait::~NetworkWait() { End(); }

bool NetworkWait::KeepWaiting() {
    // Nothing else runs between two asks of one download, so the timer only fires once the
    // asks have stopped.
    over_.stop();
    if (!waiting_) {
        waiting_ = true;
        cancelled_ = false;
        since_.start();
    }
    if (!cancelled_ && since_.elapsed() >= show_after_ms_) {
        if (!dialog_) {
            dialog_ = new QProgressDialog(QString::fromUtf8("Загрузка включаемого файла…"),
                                          QString::fromUtf8("Отмена"), 0, 0, owner_);
            dialog_->setObjectName("networkWait");
            dialog_->setWindowTitle(QString::fromUtf8("Таврин"));
            dialog_->setWindowModality(Qt::ApplicationModal);
            dialog_->setMinimumDuration(0);
            dialog_->setAutoClose(false);
            dialog_->setAutoReset(false);
            connect(dialog_, &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
            connect(dialog_, &QDialog::rejected, this, [this] { cancelled_ = true; });
            dialog_->show();
        }
        // The dialog is modal: of the window's events only its own take input here.
        QCoreApplication::processEvents();
    }
    over_.start(0);
    return !cancelled_;
}

void NetworkWait::End() {
    over_.stop();
    waiting_ = false;
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
}

}  // namespace tavrin::ui
