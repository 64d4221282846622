// The download of a network include: off the window's loop, with its questions as the
// window's dialogs, and a busy dialog whose Escape cancels it.
#include "player/ui/network_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTest>
#include <thread>

#include "menus_test_support.h"

namespace tavrin::ui {
namespace {

TEST(NetworkWait, DownloadsOffTheLoopAsksThroughTheDialogsAndEscapeCancels) {
    QWidget window;
    window.setWindowTitle("Квест");
    window.show();
    auto fake = std::make_unique<testing::FakeDialogs>();
    testing::FakeDialogs& dialogs = *fake;
    std::unique_ptr<Dialogs> owned = std::move(fake);

    // A quick download shows nothing; its question is the window's dialog, answered Yes, and
    // its progress shows in the window's title until it ends.
    {
        NetworkWait quick(&window, owned, 60000);
        const std::thread::id loop = std::this_thread::get_id();
        std::thread::id fetched_on;
        quick.set_fetch([&](const std::string& address, formats::IncludeFetchUi& ui) {
            fetched_on = std::this_thread::get_id();
            ui.SetCaption("50%");
            return ui.AskYesNo("Размер?", "Таврин") ? address + " text" : std::string();
        });
        dialogs.answers = {msgbox::kPressedYes};
        std::optional<std::string> got;
        quick.Start("http://x/a.qst", [&](std::string text) { got = std::move(text); });
        EXPECT_TRUE(quick.busy());
        while (!got) QTest::qWait(5);
        EXPECT_EQ(*got, "http://x/a.qst text");
        EXPECT_NE(fetched_on, loop);
        EXPECT_EQ(quick.dialog(), nullptr);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].style, msgbox::kYesNo | msgbox::kQuestion);
        EXPECT_EQ(window.windowTitle(), "Квест");
    }

    // A slow one shows its dialog; Escape cancels, and the download hands on nothing.
    NetworkWait wait(&window, owned, 0);
    std::atomic<bool> stopped{false};
    wait.set_fetch([&](const std::string&, formats::IncludeFetchUi& ui) {
        while (ui.KeepWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        stopped = true;
        return std::string("half");
    });
    std::optional<std::string> got;
    wait.Start("http://x/b.qst", [&](std::string text) { got = std::move(text); });
    while (!wait.dialog()) QTest::qWait(5);
    EXPECT_TRUE(wait.dialog()->isVisible());
    QTest::keyClick(wait.dialog(), Qt::Key_Escape);
    while (!got) QTest::qWait(5);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(*got, "");
    QTest::qWait(0);
    EXPECT_EQ(wait.dialog(), nullptr);

    // A download still going when the window goes is stopped, not waited on forever.
    {
        NetworkWait dropped(&window, owned, 60000);
        dropped.set_fetch([](const std::string&, formats::IncludeFetchUi& ui) {
            while (ui.KeepWaiting()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return std::string();
        });
        dropped.Start("http://x/c.qst", [](std::string) { ADD_FAILURE() << "handed on"; });
    }
    QTest::qWait(10);
}

}  // namespace
}  // namespace tavrin::ui
