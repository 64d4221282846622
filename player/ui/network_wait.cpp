/*
 * Runs a blocking download on a worker thread and brings its questions, title changes and result
 * to the window's thread as queued calls. Start launches the worker; the download then ends either
 * in Finished, which hands over the text, or in Stop, which cancels it and drops the text. Both
 * threads use cancelled_, which is atomic, and asked_, which asked_mutex_ guards; done_, dialog_
 * and the title saved in NetworkWait belong to the window's thread.
 */
#include "player/ui/network_wait.h"

#include <QMetaObject>
#include <QProgressDialog>
#include <QWidget>

#include "player/engine/port.h"
#include "player/ui/dialogs.h"
#include "player/ui/units.h"

namespace tavrin::ui {

// The download's questions and messages from the worker thread: each is posted to the
// window's thread, and the worker waits for the answer without holding the window up.
class NetworkWait::WorkerUi : public formats::IncludeFetchUi {
  public:
    explicit WorkerUi(NetworkWait& wait) : wait_(wait) {}
    bool AskYesNo(const std::string& text, const std::string& title) override {
        return Ask(text, msgbox::kYesNo | msgbox::kQuestion, title) == msgbox::kPressedYes;
    }
    void ShowError(const std::string& text, const std::string& title) override {
        Ask(text, msgbox::kCritical, title);
    }
    // The worker keeps its own copy of the title, as widgets may be used only on the window's
    // thread.
    std::string Caption() override { return caption_; }
    void SetCaption(const std::string& text) override {
        caption_ = text;
        const QString title = FromQuest(text);
        QMetaObject::invokeMethod(
            &wait_, [w = &wait_, title] { w->owner_->setWindowTitle(title); }, Qt::QueuedConnection);
    }
    bool KeepWaiting() override { return !wait_.cancelled_; }

    std::string caption_;

  private:
    int Ask(const std::string& text, int style, const std::string& title) {
        // Shared by the worker, asked_ and the dialog's callback; the callback compares it with
        // asked_ to see whether its question is still open.
        auto answer = std::make_shared<std::promise<int>>();
        std::future<int> asked = answer->get_future();
        {
            // Stop sets cancelled_ and looks at asked_ under this same lock. So either Stop finds
            // the question and answers it, or the check here sees the cancel; otherwise the worker
            // could wait for good while Stop joins it.
            const std::lock_guard lock(wait_.asked_mutex_);
            if (wait_.cancelled_) return msgbox::kPressedNo;
            wait_.asked_ = answer;
        }
        const QString t = FromQuest(text), c = FromQuest(title);
        QMetaObject::invokeMethod(
            &wait_,
            [w = &wait_, t, style, c, answer] {
                w->dialogs_->OpenMessage(w->owner_, t, style, c, [w, answer](int pressed) {
                    const std::lock_guard lock(w->asked_mutex_);
                    if (w->asked_ != answer) return;  // answered already, as the wait ended
                    w->asked_.reset();
                    answer->set_value(pressed);
                });
            },
            Qt::QueuedConnection);
        return asked.get();
    }

    NetworkWait& wait_;
};

NetworkWait::NetworkWait(QWidget* owner, const std::unique_ptr<Dialogs>& dialogs, int show_after_ms)
    : QObject(owner), owner_(owner), dialogs_(dialogs), show_after_ms_(show_after_ms) {
    fetch_ = [](const std::string& address, formats::IncludeFetchUi& ui) {
        const std::unique_ptr<formats::IncludeHttp> http = formats::MakeCurlIncludeHttp();
        return formats::DownloadNetworkInclude(address, ui, *http, formats::AnyNetworkInterfaceUp);
    };
    show_timer_.setSingleShot(true);
    connect(&show_timer_, &QTimer::timeout, this, &NetworkWait::ShowDialog);
}

// The owner is the parent and may itself be in destruction, so its title is left alone.
NetworkWait::~NetworkWait() { Stop(false); }

void NetworkWait::Start(const std::string& address, std::function<void(std::string)> done) {
    // Must come first: it joins the old worker, since assigning over a joinable std::thread ends
    // the program, and restores the title before caption_ saves it. It also sets cancelled_, hence
    // the reset after it.
    Stop(true);
    cancelled_ = false;
    done_ = std::move(done);
    caption_ = owner_->windowTitle();
    auto ui = std::make_shared<WorkerUi>(*this);
    ui->caption_ = ToQuest(caption_);
    show_timer_.start(show_after_ms_);
    // Stop raises the counter too. If download 1 is stopped, the counter goes to 2 and the next
    // download is 3, so a queued end carrying 1 is ignored.
    const std::uint64_t download = ++downloads_;
    worker_ = std::thread([this, ui, address, download] {
        std::string text;
        try {
            text = fetch_(address, *ui);
        } catch (const std::exception&) {
            text.clear();
        }
        QMetaObject::invokeMethod(
            this,
            [this, download, text = std::move(text)]() mutable {
                Finished(download, std::move(text));
            },
            Qt::QueuedConnection);
    });
}

void NetworkWait::ShowDialog() {
    if (!busy() || dialog_) return;
    dialog_ = new QProgressDialog(QString::fromUtf8("Загрузка включаемого файла…"),
                                  QString::fromUtf8("Отмена"), 0, 0, owner_);
    dialog_->setObjectName("networkWait");
    dialog_->setWindowTitle(QString::fromUtf8("Таврин"));
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    // Cancelling only raises the flag, which the worker reads through KeepWaiting; Finished then
    // clears up.
    connect(dialog_, &QProgressDialog::canceled, this, [this] { cancelled_ = true; });
    connect(dialog_, &QDialog::rejected, this, [this] { cancelled_ = true; });
    dialog_->show();
}

void NetworkWait::Finished(std::uint64_t download, std::string text) {
    if (download != downloads_) return;  // one stopped since
    if (worker_.joinable()) worker_.join();
    show_timer_.stop();
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
    owner_->setWindowTitle(caption_);
    // A cancelled download is the user's own choice, like answering No.
    if (cancelled_) text.clear();
    // Moved out first, so that the callback may call Start again and set a new done_.
    std::function<void(std::string)> done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(text));
}

void NetworkWait::Stop(bool restore_caption) {
    if (!worker_.joinable()) return;
    {
        const std::lock_guard lock(asked_mutex_);
        cancelled_ = true;
        // A worker blocked in Ask is released with No before the join, which would otherwise never
        // return.
        if (asked_) asked_->set_value(msgbox::kPressedNo);
        asked_.reset();
    }
    worker_.join();
    ++downloads_;  // its queued end is not heard
    done_ = nullptr;
    if (restore_caption) owner_->setWindowTitle(caption_);
    show_timer_.stop();
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
}

}  // namespace tavrin::ui
