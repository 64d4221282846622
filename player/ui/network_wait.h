#pragma once
// The wait for a network include's download: a modal question with a busy bar, shown once
// the download takes a moment. "Отмена" or Escape cancels the download.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

namespace tavrin::ui {

class NetworkWait : public QObject {
    Q_OBJECT
  public:
    explicit NetworkWait(QWidget* owner, int show_after_ms = 400);
    ~NetworkWait() override;

    // Asked again and again while a download waits; false once the user has cancelled it.
    // The download is over when the window's own loop runs again, and the dialog goes.
    bool KeepWaiting();
    QProgressDialog* dialog() const { return dialog_; }

  private:
    void End();

    QWidget* owner_;
    int show_after_ms_;
    QPointer<QProgressDialog> dialog_;
    QElapsedTimer since_;  // the download's first ask
    bool waiting_ = false;
    bool cancelled_ = false;
    QTimer over_;
};

}  // namespace tavrin::ui
