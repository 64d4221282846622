/*
 * Computes where the main window's panes go by changing a PaneGeometry in place. LayOut fits the
 * panes to a client size around the button list height and inventory width; the two drag functions
 * change those kept sizes, so a later LayOut preserves the user's split. LeastClientSize repeats
 * LayOut's margins and must change with them.
 */
#include "player/ui/layout.h"

#include <cmath>

namespace tavrin::ui {

void LayOut(PaneGeometry& g, double w, double h) {
    w = std::round(w);
    h = std::round(h);
    const double t0 = g.output.height;
    g.input.height = 315;
    g.items.left = w - g.items.width;
    const double r = g.items_visible ? g.items.width + 23 : 0;
    const double tw = w - r;
    g.output.width = tw;
    g.vertical_bar.height = t0;
    g.vertical_bar.left = tw;
    g.buttons.top = h - g.buttons.height;
    g.buttons.width = w;
    g.items.height = g.buttons.top - 34;
    double th;
    if (g.input_visible) {
        // With h = 6750 and buttons 1230 high, buttons.top is 5520 and th is 5159; the input then
        // runs from 5171 to 5486, 34 above the buttons.
        th = std::round(g.buttons.top - g.input.height - 46);
        g.output.height = th;
        g.input.top = th + 12;
        g.input.width = tw;
    } else {
        th = std::round(g.buttons.top - 34);
        g.output.height = th;
    }
    g.horizontal_bar.width = g.buttons.width;
    g.horizontal_bar.top = g.items.height;
    g.page.height = th;
    g.page.width = tw;
}

TwipsSize LeastClientSize(const PaneGeometry& g) {
    constexpr double kTextWidth = 1500, kTextHeight = 1000;
    return {(g.items_visible ? g.items.width + 23 : 0) + kTextWidth,
            g.buttons.height + (g.input_visible ? 315 + 46 : 34) + kTextHeight};
}

bool DragHorizontal(PaneGeometry& g, double y, double h) {
    h = std::round(h);
    // Keeps 1000 twips on either side of the bar, so a client under 2000 high takes no drag.
    if (y < 1000 || y > h - 1000) return false;
    g.items.top = 0;
    g.items.height = y - 10;
    g.horizontal_bar.left = 0;
    g.horizontal_bar.top = g.items.height;
    g.buttons.top = y + 10;
    // Equals h - y - 20, which with the top at y + 10 leaves 10 twips below the list.
    g.buttons.height = h - g.items.height - 30;
    const double pane = g.input_visible ? y - 340 : y - 10;
    g.output = {0, 0, g.output.width, pane};
    g.page = {0, 0, g.output.width, pane};
    if (g.input_visible) {
        g.input.left = 0;
        g.input.top = g.output.height + 10;
    }
    return true;
}

bool DragVertical(PaneGeometry& g, double x, double w) {
    w = std::round(w);
    if (x < 400 || x > w - 400) return false;
    g.output.left = g.output.top = 0;
    g.output.width = x - 10;
    g.page.left = g.page.top = 0;
    g.page.width = x - 10;
    g.input.left = 0;
    g.input.width = x - 10;
    g.items.left = x + 10;
    g.items.top = 0;
    g.items.width = w - x - 10;
    g.vertical_bar.left = g.output.width;
    return true;
}

}  // namespace tavrin::ui
