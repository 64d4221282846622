// The main window's layout and splitters, in twips.
#include "player/ui/layout.h"

#include <gtest/gtest.h>

namespace tavrin::ui {
namespace {

TEST(Layout, PanesAroundTheButtonListAndInventory) {
    PaneGeometry g;
    // The bottom strip is 1230 high, so the buttons start at 5770 and the panes end 34 above them,
    // at 5736.
    LayOut(g, 10000, 7000);
    // Inventory hidden: the panes span the whole width.
    EXPECT_EQ(g.buttons.top, 7000 - 1230);
    EXPECT_EQ(g.buttons.width, 10000);
    EXPECT_EQ(g.output.width, 10000);
    EXPECT_EQ(g.page.width, 10000);
    EXPECT_EQ(g.output.height, 7000 - 1230 - 34);
    EXPECT_EQ(g.page.height, g.output.height);
    EXPECT_EQ(g.horizontal_bar.top, g.items.height);

    g.items_visible = true;
    LayOut(g, 10000, 7000);
    // The inventory takes 2415 on the right and starts at 7585; the output pane ends 23 before it,
    // at 7562, where the vertical bar begins.
    EXPECT_EQ(g.items.left, 10000 - 2415);
    EXPECT_EQ(g.output.width, 10000 - 2415 - 23);
    EXPECT_EQ(g.vertical_bar.left, g.output.width);
    EXPECT_EQ(g.items.height, g.buttons.top - 34);

    // The input line takes its height plus 46 from the pane and sits 12 below it.
    g.input_visible = true;
    LayOut(g, 10000, 7000);
    EXPECT_EQ(g.input.height, 315);
    EXPECT_EQ(g.output.height, g.buttons.top - 315 - 46);
    // The pane is 5409 high, so the line starts at 5421 and ends at 5736, still 34 above the
    // buttons.
    EXPECT_EQ(g.input.top, g.output.height + 12);
    EXPECT_EQ(g.input.width, g.output.width);
}

TEST(Layout, SplittersKeepTheirLimits) {
    PaneGeometry g;
    g.items_visible = true;
    LayOut(g, 10000, 7000);
    // A refused drag must leave the geometry as it was, so the sizes are compared with this copy.
    const PaneGeometry before = g;
    EXPECT_FALSE(DragHorizontal(g, 900, 7000));
    EXPECT_FALSE(DragHorizontal(g, 6001, 7000));
    EXPECT_FALSE(DragVertical(g, 399, 10000));
    EXPECT_FALSE(DragVertical(g, 9601, 10000));
    EXPECT_EQ(g.buttons.top, before.buttons.top);
    EXPECT_EQ(g.output.width, before.output.width);

    // The bar is centred on the drag point with 10 on each side: the panes end at 3990 and the
    // buttons start at 4010.
    ASSERT_TRUE(DragHorizontal(g, 4000, 7000));
    EXPECT_EQ(g.items.height, 3990);
    EXPECT_EQ(g.buttons.top, 4010);
    EXPECT_EQ(g.buttons.height, 7000 - 3990 - 30);
    EXPECT_EQ(g.output.height, 3990);
    ASSERT_TRUE(DragVertical(g, 6000, 10000));
    EXPECT_EQ(g.output.width, 5990);
    EXPECT_EQ(g.items.left, 6010);
    EXPECT_EQ(g.items.width, 3990);

    // The next layout keeps the dragged sizes.
    LayOut(g, 10000, 7000);
    EXPECT_EQ(g.buttons.height, 2980);
    EXPECT_EQ(g.items.width, 3990);
    // LayOut uses its own gap of 23, so the width becomes 5987 and not the 5990 left by the drag.
    EXPECT_EQ(g.output.width, 10000 - 3990 - 23);

    g.input_visible = true;
    ASSERT_TRUE(DragHorizontal(g, 4000, 7000));
    EXPECT_EQ(g.output.height, 3660);
    EXPECT_EQ(g.input.top, 3670);
}

}  // namespace
}  // namespace tavrin::ui
