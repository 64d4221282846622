#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <atomic>
#include <string>
#include <thread>

#include "uninstall/core/platform.h"

class QLabel;
class QPushButton;

namespace common::ui {
class Announcer;
}

namespace uninstall::ui {

// The window "Remove Application": runs the removal on a worker thread, which changes the
// window only through blocking calls onto the window's thread.
class UninstallDialog : public QDialog {
    Q_OBJECT

  public:
    enum class Marker { kHidden, kInProgress, kDone };
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    UninstallDialog(std::string info_path, Platform& platform, QWidget* parent = nullptr);
    ~UninstallDialog() override;

    QLabel* heading() const { return heading_; }
    QLabel* finalText() const { return final_text_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* logButton() const { return log_button_; }
    common::ui::Announcer* announcer() const { return announcer_; }
    Marker marker(std::size_t stage) const { return markers_state_[stage]; }
    const QString& log() const { return log_; }
    bool workerRunning() const { return worker_.joinable() && !worker_done_; }

  protected:
    virtual void OnInit();
    virtual void OnCommand(int id);

    void showEvent(QShowEvent* event) override;
    void accept() override { OnCommand(kOk); }
    void reject() override { OnCommand(kCancel); }

  private:
    friend class WindowView;

    void SetMarker(std::size_t stage, Marker state);
    void Finish(const QString& log);
    void Fail(const QString& message);
    void ShowLog();
    // Waits for the worker, carrying out its calls meanwhile so it can never block us.
    void WaitForWorker();

    std::string info_path_;
    Platform& platform_;
    bool initialised_ = false;
    std::thread worker_;
    std::atomic<bool> worker_done_{false};
    QString log_;

    QLabel* heading_;
    QLabel* final_text_;
    QPushButton* ok_;
    QPushButton* log_button_;
    std::array<QLabel*, 5> markers_{};
    common::ui::Announcer* announcer_;
    std::array<Marker, 5> markers_state_{};
};

}  // namespace uninstall::ui
