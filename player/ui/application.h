#pragma once
// What the quest player's application sets up before its first window.

class QApplication;

namespace tavrin::ui {

// Names the application without a display name, so that every window's title is exactly
// its caption, and makes Qt's own dialogs speak Russian, as the player does, whatever the
// system's language.
void PrepareApplication(QApplication& app);

}  // namespace tavrin::ui
