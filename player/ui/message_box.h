#pragma once
// A message box as msgbox styles describe it: its buttons, icon and default button.

#include <QMessageBox>

namespace tavrin::ui {

// A box of `owner` with the style's buttons, in the order and captions msgbox gives them.
QMessageBox* MakeMessageBox(QWidget* owner, const QString& text, int style, const QString& title);
// The button pressed in a box made so; a box closed without one answers as msgbox says.
int PressedIn(const QMessageBox& box, int style);

}  // namespace tavrin::ui
