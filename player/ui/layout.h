#pragma once
// The main window's layout and splitters in twips, without widgets.

namespace tavrin::ui {

struct TwipsRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

struct PaneGeometry {
    TwipsRect txt{0, 0, 7695, 4935};       // txtText
    TwipsRect wb{0, 0, 7695, 4935};        // WB
    TwipsRect items{8280, 0, 2415, 2220};  // lstItems
    TwipsRect res2{7845, 0, 180, 4845};    // vertical splitter bar
    TwipsRect res1{0, 4920, 10815, 165};   // horizontal splitter bar
    TwipsRect text1{0, 5160, 10815, 285};  // input line
    TwipsRect list1{0, 5520, 10815, 1230};  // buttons
    bool items_visible = false;
    bool text1_visible = false;
};

// Lays the panes out in a client area of w by h twips around the kept button list
// height and inventory width.
void LayOut(PaneGeometry& g, double w, double h);
// The least client area the user may make: the kept sizes, with room for a text pane that
// still shows a few words and lines.
struct TwipsSize {
    double width = 0;
    double height = 0;
};
TwipsSize LeastClientSize(const PaneGeometry& g);
// Splitter drags to pointer y (horizontal bar) or x (vertical bar), in client twips;
// false when the position is out of bounds and nothing changed.
bool DragHorizontal(PaneGeometry& g, double y, double h);
bool DragVertical(PaneGeometry& g, double x, double w);

}  // namespace tavrin::ui
