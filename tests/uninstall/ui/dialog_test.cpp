/*
 * Drives the real dialog with a Linux platform on temporary folders. The removal works beside the
 * event loop, so the tests pump events with WaitUntil until a state is reached. GatedPlatform
 * halts the worker inside its first file deletion, which keeps the half-done window still for
 * inspection. Answerer works from a timer because a modal box holds up the code that opened it; it
 * notes each box and presses its button from within the box's own event loop.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "common/ui/accessibility.h"
#include "tests/common/ui/accessible_tree.h"
#include "tests/uninstall/info_builder.h"
#include "tests/uninstall/temp_tree.h"
#include "uninstall/core/messages.h"
#include "uninstall/ui/app.h"
#include "uninstall/ui/uninstall_dialog.h"

namespace uninstall::ui {
namespace {

using testing::InfoBuilder;
using testing::TempTree;
using Marker = UninstallDialog::Marker;

// Runs the event loop until `done` holds; the limit only guards against a hang.
bool WaitUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        // Works in slices of about 5 ms, so `done` is asked again soon even while events keep
        // coming.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct SeenBox {
    QString title, text, details;
    QMessageBox::Icon icon;
    bool no_is_default;
};

// Answers every message box that comes up with the next of the given buttons, and
// presses OK in the window as soon as it is enabled.
class Answerer {
  public:
    explicit Answerer(std::vector<QMessageBox::StandardButton> answers = {})
        : answers_(std::move(answers)) {
        // The timer is a member, so the connection ends together with the object its lambda points
        // to.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start(5);
    }

    std::vector<SeenBox> seen;

  private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The timer goes on firing while a box is open; the mark keeps one box from being
            // recorded and answered twice.
            if (box->property("answered").toBool()) return;
            box->setProperty("answered", true);
            // Without the null check, a box that has neither a No button nor a default button
            // would compare two null pointers and seem to have No as its default.
            seen.push_back({box->windowTitle(), box->text(), box->detailedText(), box->icon(),
                            box->button(QMessageBox::No) != nullptr &&
                                box->defaultButton() == box->button(QMessageBox::No)});
            // Once the list is used up the answer is OK. If the box lacks the wanted button its
            // first one is pressed, so no box stays open and blocks the test.
            const auto answer = next_ < answers_.size() ? answers_[next_++] : QMessageBox::Ok;
            QAbstractButton* button = box->button(answer);
            if (!button) button = box->buttons().front();
            // The click is queued, so Look returns before the box closes. With the button as
            // context, the click is dropped if the button is gone by then.
            QTimer::singleShot(0, button, &QAbstractButton::click);
        } else if (auto* dialog = qobject_cast<UninstallDialog*>(modal)) {
            if (dialog->okButton()->isEnabled()) dialog->okButton()->click();
        }
    }

    std::vector<QMessageBox::StandardButton> answers_;
    std::size_t next_ = 0;
    QTimer timer_;
};

// Holds the first file deletion until the test lets it go.
class GatedPlatform : public LinuxPlatform {
  public:
    using LinuxPlatform::LinuxPlatform;

    // Entered is set before the wait, and the wait releases the mutex, so the test can call
    // Entered and Open meanwhile. The gate stays open afterwards: later deletions pass straight
    // through.
    bool DeleteFile(const std::string& path) override {
        std::unique_lock lock(mutex_);
        entered_ = true;
        open_changed_.wait(lock, [this] { return open_; });
        return LinuxPlatform::DeleteFile(path);
    }
    bool Entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        open_changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable open_changed_;
    bool entered_ = false;
    bool open_ = false;
};

class WindowTest : public ::testing::Test {
  protected:
    // Existing folders are accepted, so this can be called once for each platform in a test.
    PlatformPaths Paths() {
        return {tree_.MakeDir("apps"), tree_.MakeDir("config"), tree_.MakeDir("etc")};
    }
    TempTree tree_;
};

TEST_F(WindowTest, MarksTheStagesAndKeepsCancelAwayFromTheWorker) {
    const std::string listed = tree_.MakeFile("app/listed");
    // Not in the information file, so the folder cannot be removed and the log gets the line
    // checked at the end.
    tree_.MakeFile("app/unlisted");
    tree_.MakeFile("config/game/player.ini");
    InfoBuilder()
        .Name("demo game")
        .File(listed)
        .Directory(tree_.Path("app"))
        .Key(kCurrentUserRoot, "game")
        .Write(tree_.Path("u.dat"));
    GatedPlatform platform(Paths());
    UninstallDialog dialog(tree_.Path("u.dat"), platform);
    EXPECT_EQ(dialog.windowTitle(), "Remove Application");

    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return platform.Entered(); }));
    // The worker may get to the deletion before the window has handled its pending events, so they
    // are processed before the marks are read.
    QApplication::processEvents();
    EXPECT_EQ(dialog.heading()->text(),
              "Uninstall is now removing the following components of demo game from your "
              "computer:");
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_FALSE(dialog.finalText()->isVisible());
    EXPECT_EQ(dialog.marker(0), Marker::kInProgress);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(dialog.marker(i), Marker::kHidden);
    // Escape normally closes a dialog; during the removal it must have no effect.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(common::ui::testing::FocusableWithoutName(&dialog), QStringList());

    platform.Open();
    // OK becoming enabled is the sign that the removal has ended, so the disk is looked at only
    // after this.
    ASSERT_TRUE(WaitUntil([&] { return dialog.okButton()->isEnabled(); }));
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(dialog.marker(i), Marker::kDone);
    EXPECT_TRUE(dialog.finalText()->isVisible());
    EXPECT_EQ(dialog.finalText()->text(),
              "Demo game has been successfully removed from your computer.");
    EXPECT_EQ(dialog.announcer()->text(), dialog.finalText()->text());  // to a screen reader
    EXPECT_EQ(QApplication::focusWidget(), dialog.okButton());
    EXPECT_FALSE(tree_.Exists("app/listed"));
    EXPECT_FALSE(tree_.Exists("config/game"));
    EXPECT_TRUE(tree_.Exists("app/unlisted"));

    // The log of what was left is offered at the end.
    ASSERT_TRUE(dialog.logButton()->isVisible());
    {
        // Lives in its own block, so that its timer is gone before the test itself presses OK in
        // the window.
        Answerer answerer;
        dialog.logButton()->click();
        ASSERT_EQ(answerer.seen.size(), 1u);
        EXPECT_EQ(answerer.seen[0].title, "Uninstall");
        // The line ends with LF here, although the log handed to the view uses CR LF.
        EXPECT_EQ(answerer.seen[0].details, "Directory " +
                                                QString::fromStdString(tree_.Path("app")) +
                                                " is not empty, so uninstall did not delete it.\n");
    }

    dialog.okButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), UninstallDialog::kOk);
}

TEST_F(WindowTest, UnreadableFileShowsItsMessageAndCloses) {
    GatedPlatform platform(Paths());
    platform.Open();
    UninstallDialog dialog(tree_.Path("absent.dat"), platform);
    Answerer answerer;
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    ASSERT_EQ(answerer.seen.size(), 1u);
    EXPECT_EQ(answerer.seen[0].title, "Uninstall");
    EXPECT_EQ(answerer.seen[0].text, text::kCannotOpen);
    EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Critical);
    // Closing after a failure gives the same result as a normal end.
    EXPECT_EQ(dialog.result(), UninstallDialog::kOk);
    // The closed window makes isVisible false for its children in any case; isHidden tells whether
    // the button itself was hidden.
    EXPECT_TRUE(dialog.logButton()->isHidden());
}

TEST_F(WindowTest, StartAsksBeforeAnythingElse) {
    struct Case {
        bool with_path;
        QMessageBox::StandardButton answer;
        std::vector<QString> texts;
        bool removed;
    };
    // The missing path is reported only after a Yes; a No ends the program before the path
    // matters.
    const Case cases[] = {
        {false, QMessageBox::No, {text::kConfirm}, false},
        {false, QMessageBox::Yes, {text::kConfirm, text::kNoArgument}, false},
        {true, QMessageBox::No, {text::kConfirm}, false},
        {true, QMessageBox::Yes, {text::kConfirm}, true},
    };
    for (const Case& c : cases) {
        // Made anew because the round that answers Yes with a path removes it.
        const std::string file = tree_.MakeFile("file");
        InfoBuilder().File(file).Write(tree_.Path("u.dat"));
        LinuxPlatform platform(Paths());
        // One answer is enough: it goes to the confirmation, and a second box gets OK.
        Answerer answerer({c.answer});

        // Returns once the window is closed, which the Answerer sees to. The code is 0 in all four
        // cases, even without a path, where RunQuiet returns 1.
        EXPECT_EQ(RunWindowed(c.with_path ? tree_.Path("u.dat") : "", platform), 0);

        ASSERT_EQ(answerer.seen.size(), c.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(answerer.seen[i].title, "Uninstall");
            EXPECT_EQ(answerer.seen[i].text, c.texts[i]);
        }
        EXPECT_EQ(answerer.seen[0].icon, QMessageBox::Question);
        EXPECT_TRUE(answerer.seen[0].no_is_default);
        if (c.texts.size() > 1) {
            EXPECT_EQ(answerer.seen[1].icon, QMessageBox::Critical);
        }
        EXPECT_EQ(tree_.Exists("file"), !c.removed);
    }
}

}  // namespace
}  // namespace uninstall::ui

// The window needs an application object living for the whole run.
int main(int argc, char** argv) {
    // Listing the cases happens without the test environment; never look for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reads QT_QPA_PLATFORM while it is constructed, so the variable is set before. Widgets need
    // this object, so it is made ahead of the tests and outlives them.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
