#include "player/ui/layout.h"

#include <cmath>

namespace tavrin::ui {

void LayOut(PaneGeometry& g, double w, double h) {
    w = std::round(w);
    h = std::round(h);
    const double t0 = g.txt.height;
    g.text1.height = 315;
    g.items.left = w - g.items.width;
    const double r = g.items_visible ? g.items.width + 23 : 0;
    const double tw = w - r;
    g.txt.width = tw;
    g.res2.height = t0;
    g.res2.left = tw;
    g.list1.top = h - g.list1.height;
    g.list1.width = w;
    g.items.height = g.list1.top - 34;
    double th;
    if (g.text1_visible) {
        th = std::round(g.list1.top - g.text1.height - 46);
        g.txt.height = th;
        g.text1.top = th + 12;
        g.text1.width = tw;
    } else {
        th = std::round(g.list1.top - 34);
        g.txt.height = th;
    }
    g.res1.width = g.list1.width;
    g.res1.top = g.items.height;
    g.wb.height = th;
    g.wb.width = tw;
}

TwipsSize LeastClientSize(const PaneGeometry& g) {
    constexpr double kTextWidth = 1500, kTextHeight = 1000;
    return {(g.items_visible ? g.items.width + 23 : 0) + kTextWidth,
            g.list1.height + (g.text1_visible ? 315 + 46 : 34) + kTextHeight};
}

bool DragHorizontal(PaneGeometry& g, double y, double h) {
    h = std::round(h);
    if (y < 1000 || y > h - 1000) return false;
    g.items.top = 0;
    g.items.height = y - 10;
    g.res1.left = 0;
    g.res1.top = g.items.height;
    g.list1.top = y + 10;
    g.list1.height = h - g.items.height - 30;
    const double pane = g.text1_visible ? y - 340 : y - 10;
    g.txt = {0, 0, g.txt.width, pane};
    g.wb = {0, 0, g.txt.width, pane};
    if (g.text1_visible) {
        g.text1.left = 0;
        g.text1.top = g.txt.height + 10;
    }
    return true;
}

bool DragVertical(PaneGeometry& g, double x, double w) {
    w = std::round(w);
    if (x < 400 || x > w - 400) return false;
    g.txt.left = g.txt.top = 0;
    g.txt.width = x - 10;
    g.wb.left = g.wb.top = 0;
    g.wb.width = x - 10;
    g.text1.left = 0;
    g.text1.width = x - 10;
    g.items.left = x + 10;
    g.items.top = 0;
    g.items.width = w - x - 10;
    g.res2.left = g.txt.width;
    return true;
}

}  // namespace tavrin::ui
