// The wait for a network include: a modal dialog that Escape cancels, gone once the window's
// own loop runs again.
#include "player/ui/network_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTest>

#include "menus_test_support.h"

namespace tavrin::ui {
namespace {

TEST(NetworkWait, EscapeCancelsTheDownloadAndTheDialogGoesWithIt) {
    QWidget window;
    window.show();
    {
        NetworkWait slow(&window, 60000);
        EXPECT_TRUE(slow.KeepWaiting());  // a quick download shows nothing
        EXPECT_EQ(slow.dialog(), nullptr);
    }

    NetworkWait wait(&window, 0);
    EXPECT_TRUE(wait.KeepWaiting());
    ASSERT_NE(wait.dialog(), nullptr);
    EXPECT_TRUE(wait.dialog()->isVisible());
    EXPECT_TRUE(wait.dialog()->isModal());
    EXPECT_TRUE(wait.KeepWaiting());  // the same download: the same dialog
    QCoreApplication::postEvent(wait.dialog(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(wait.KeepWaiting());
    EXPECT_FALSE(wait.KeepWaiting());  // cancelled for the rest of the download
    QTest::qWait(0);  // the run is over: the window's loop runs again
    EXPECT_EQ(wait.dialog(), nullptr);
    EXPECT_TRUE(wait.KeepWaiting());  // the next download starts afresh
}

}  // namespace
}  // namespace tavrin::ui
