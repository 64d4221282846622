// The About box: its texts, the scrolling with pause and wrap-around, and what it remembers
// from one showing to the next.
#include "player/ui/about_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "menus_test_support.h"

namespace tavrin::ui {
namespace {

TEST(AboutBox, ScrollsPausesAndRemembersWhereItWas) {
    AboutState state;
    {
        AboutBox box(state);
        EXPECT_EQ(box.objectName(), QStringLiteral("frmAbout"));
        EXPECT_EQ(box.windowTitle(), QStringLiteral("О программе"));
        bool product = false;
        for (auto* label : box.findChildren<QLabel*>())
            product |= label->text() == QStringLiteral("Tavrin 1.27 beta 2");
        EXPECT_TRUE(product);
        box.show();
        box.move(40, 50);

        box.Step();
        box.Step();
        EXPECT_EQ(state.offset_twips, 60);
        // Scrolling runs by itself every 20 ms until a right press pauses it.
        QTest::qWait(120);
        EXPECT_GT(state.offset_twips, 60);
        QTest::mousePress(&box, Qt::RightButton);
        EXPECT_TRUE(state.paused);
        const double paused_at = state.offset_twips;
        QTest::qWait(80);
        EXPECT_EQ(state.offset_twips, paused_at);
        QTest::mouseDClick(&box, Qt::LeftButton);
        EXPECT_FALSE(state.paused);
        QTest::mousePress(&box, Qt::RightButton);

        // Once the text has scrolled out completely it starts again from the bottom.
        for (int i = 0; i < 2000 && state.offset_twips > 0; ++i) box.Step();
        EXPECT_EQ(state.offset_twips, 0);
        box.Step();

        auto* ok = box.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_FALSE(box.isVisible());
    }
    EXPECT_EQ(state.offset_twips, 30);
    EXPECT_TRUE(state.paused);
    ASSERT_TRUE(state.position);
    EXPECT_EQ(*state.position, QPoint(40, 50));

    AboutBox again(state);
    again.show();
    EXPECT_EQ(again.pos(), QPoint(40, 50));
    QTest::qWait(60);
    EXPECT_EQ(state.offset_twips, 30);  // still paused
}

}  // namespace
}  // namespace tavrin::ui
