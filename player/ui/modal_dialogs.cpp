// The message box the menus open, modal: the user opened it and waits for it.
#include <memory>

#include "player/ui/dialogs.h"
#include "player/ui/message_box.h"

namespace tavrin::ui {

int Dialogs::Message(QWidget* owner, const QString& text, int style, const QString& title) {
    const std::unique_ptr<QMessageBox> box(MakeMessageBox(owner, text, style, title));
    box->exec();
    return PressedIn(*box, style);
}

}  // namespace tavrin::ui
