// Escape pressed while a network include waits cancels it, and goes no further.
#include "player/ui/network_wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "menus_test_support.h"

namespace tavrin::ui {
namespace {

TEST(NetworkWait, EscapeCancelsAndOtherKeysPassThrough) {
    QLineEdit line;
    line.show();
    const auto press = [&line](Qt::Key key, const QString& text) {
        QCoreApplication::postEvent(&line, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    };
    const auto pump = [] { QCoreApplication::processEvents(); };

    press(Qt::Key_A, QStringLiteral("a"));
    EXPECT_TRUE(PumpWhileNetworkWaits(pump));
    EXPECT_EQ(line.text(), QStringLiteral("a"));

    press(Qt::Key_Escape, QString());
    EXPECT_FALSE(PumpWhileNetworkWaits(pump));
    // The watch ends with the wait: later presses reach the window again.
    press(Qt::Key_B, QStringLiteral("b"));
    EXPECT_TRUE(PumpWhileNetworkWaits(pump));
    EXPECT_EQ(line.text(), QStringLiteral("ab"));
    EXPECT_THROW(PumpWhileNetworkWaits([] { throw 1; }), int);
    press(Qt::Key_Escape, QString());
    pump();  // no watch is left behind by the throw
    EXPECT_TRUE(PumpWhileNetworkWaits(pump));
}

}  // namespace
}  // namespace tavrin::ui
