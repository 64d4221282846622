/*
 * Asks for confirmation, refuses an empty path, and otherwise runs the dialog that does the
 * removal until it closes; No is the default answer, and declining ends the program before that
 * dialog exists.
 */
#include "uninstall/ui/app.h"

#include <QMessageBox>

#include "uninstall/core/messages.h"
#include "uninstall/ui/uninstall_dialog.h"

namespace uninstall::ui {

int RunWindowed(const std::string& info_path, Platform& platform) {
    // The confirmation comes before the path is even looked at.
    const auto answer = QMessageBox::question(nullptr, text::kTitle, text::kConfirm,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return 0;
    if (info_path.empty()) {
        QMessageBox::critical(nullptr, text::kTitle, text::kNoArgument);
        return 0;
    }
    UninstallDialog dialog(info_path, platform);
    dialog.exec();
    return 0;
}

}  // namespace uninstall::ui
