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
    TwipsRect output{0, 0, 7695, 4935};             // txtText
    TwipsRect page{0, 0, 7695, 4935};               // WB
    TwipsRect items{8280, 0, 2415, 2220};           // lstItems
    TwipsRect vertical_bar{7845, 0, 180, 4845};     // res2, beside the inventory
    TwipsRect horizontal_bar{0, 4920, 10815, 165};  // res1, above the buttons
    TwipsRect input{0, 5160, 10815, 285};           // Text1
    TwipsRect buttons{0, 5520, 10815, 1230};        // List1
    bool items_visible = false;
    bool input_visible = false;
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
