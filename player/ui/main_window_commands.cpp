// What the commands of "Шрифт", "Утилиты" and "?" need of the main window.
#include "player/ui/game.h"
#include "player/ui/main_window.h"
#include "player/ui/output_pane.h"
#include "player/ui/panels.h"

namespace tavrin::ui {

QWidget* MainWindow::Owner() { return this; }

Dialogs& MainWindow::dialogs() { return *dialogs_; }

QString MainWindow::LastQuestPath() {
    return QString::fromStdString(game_->QuestPath().string());
}

QString MainWindow::NotepadSetting() { return QString::fromStdString(notepad_); }

QFont MainWindow::TargetFont(FontTarget target) {
    switch (target) {
        case FontTarget::kOutput: return txt_->font();
        case FontTarget::kInventory: return items_->font();
        case FontTarget::kButtons: break;
    }
    return list1_->font();
}

void MainWindow::ApplyFont(FontTarget target, const QFont& font) {
    FontSpec chosen;
    chosen.name = font.family().toStdString();
    chosen.size = font.pointSizeF();
    chosen.bold = font.bold();
    chosen.italic = font.italic();
    chosen.underline = font.underline();
    chosen.strikeout = font.strikeOut();
    // The settings keep what was chosen; SetFonts puts it on the panes.
    SetFonts(target == FontTarget::kOutput ? chosen : font_output_,
             target == FontTarget::kInventory ? chosen : font_inventory_,
             target == FontTarget::kButtons ? chosen : font_buttons_);
}

}  // namespace tavrin::ui
