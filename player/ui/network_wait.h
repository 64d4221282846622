#pragma once
// The download of a network include the user let fetch, off the window's event loop: a
// worker thread fetches while the window goes on, a dialog with a busy bar shows once the
// download takes a moment, and its "Отмена" or Escape cancels the download. The download's
// own questions and messages are the window's dialogs, opened without blocking; the worker
// waits for their answers.

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "player/formats/network_include.h"

namespace tavrin::ui {

class Dialogs;

class NetworkWait : public QObject {
    Q_OBJECT
  public:
    // Runs on the worker thread: the download, through `ui`; its text, empty on failure.
    using Fetch = std::function<std::string(const std::string& address, formats::IncludeFetchUi& ui)>;

    // `dialogs` may be replaced while the wait lives.
    NetworkWait(QWidget* owner, const std::unique_ptr<Dialogs>& dialogs, int show_after_ms = 400);
    ~NetworkWait() override;

    // Downloads `address` and hands its text to `done` on the window's thread. A download
    // still going on is cancelled first.
    void Start(const std::string& address, std::function<void(std::string)> done);
    // The download goes on.
    bool busy() const { return worker_.joinable(); }
    QProgressDialog* dialog() const { return dialog_; }
    // The default fetch: the libcurl transport, with the network checked first.
    void set_fetch(Fetch fetch) { fetch_ = std::move(fetch); }

  private:
    class WorkerUi;
    // Cancels the download, answers a question it waits on with No, and waits for its end.
    void Stop(bool restore_caption);
    void ShowDialog();
    void Finished(std::uint64_t download, std::string text);

    QWidget* owner_;
    const std::unique_ptr<Dialogs>& dialogs_;
    int show_after_ms_;
    Fetch fetch_;
    QPointer<QProgressDialog> dialog_;
    QTimer show_timer_;
    std::thread worker_;
    std::atomic<bool> cancelled_{false};
    std::function<void(std::string)> done_;
    std::uint64_t downloads_ = 0;  // counts the downloads started
    // The answer the worker waits for while one of its dialogs shows.
    std::mutex asked_mutex_;
    std::shared_ptr<std::promise<int>> asked_;
    QString caption_;  // the window's title before the progress showed in it
};

}  // namespace tavrin::ui
