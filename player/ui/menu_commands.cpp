#include "player/ui/menu_commands.h"

#include <QAction>
#include <QWidget>

#include "player/ui/dialogs.h"
#include "player/ui/external_programs.h"
#include "player/ui/info_window.h"
#include "player/ui/menu_table.h"
#include "player/ui/tool_dialogs.h"

namespace tavrin::ui {

MenuCommands::MenuCommands(const PlayerMenus& menus, MenuCommandsHost& host,
                           const QString& program_folder, QObject* parent)
    : QObject(parent), host_(host), program_folder_(program_folder),
      manual_(ManualPath(program_folder)) {
    const auto on = [&menus, this](const char* name, auto command) {
        if (QAction* a = menus.action(name))
            connect(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    const auto font = [&menus, this](const char* name, FontTarget target) {
        if (QAction* a = menus.action(name))
            connect(a, &QAction::triggered, this, [this, target] { ChooseFont(target); });
    };
    font("shr3", FontTarget::kOutput);
    font("shr1", FontTarget::kInventory);
    font("shr2", FontTarget::kButtons);
    on("notepad", &MenuCommands::StartNotepad);
    on("editor", &MenuCommands::StartEditor);
    on("mnuUtilsShifr1", &MenuCommands::ShowEncipher);
    on("Compress1", &MenuCommands::ShowCompress);
    on("help", &MenuCommands::ShowHelp);
    on("Sk", &MenuCommands::Analyse);
    on("mHelpAbout", &MenuCommands::ShowAbout);
    if (QAction* editor = menus.action("editor"))
        editor->setVisible(!QuestEditorProgram(program_folder_).isEmpty());
    if (QAction* help = menus.action("help")) help->setVisible(!manual_.isEmpty());
}

void MenuCommands::ChooseFont(FontTarget target) {
    const auto chosen = host_.dialogs().ChooseFont(host_.Owner(), host_.TargetFont(target));
    if (!chosen) return;
    // Only what the dialog offers is taken over.
    QFont font(chosen->family());
    font.setPointSizeF(chosen->pointSizeF());
    font.setBold(chosen->bold());
    font.setItalic(chosen->italic());
    font.setUnderline(chosen->underline());
    font.setStrikeOut(chosen->strikeOut());
    host_.ApplyFont(target, font);
}

void MenuCommands::StartNotepad() {
    if (const auto command =
            NotepadCommand(host_.NotepadSetting(), host_.LastQuestPath(), ProcessEnvironment()))
        StartDetached(*command);  // a program that cannot start is passed over silently
}

void MenuCommands::StartEditor() {
    const QString editor = QuestEditorProgram(program_folder_);
    if (!editor.isEmpty()) StartDetached({editor, FileArguments(host_.LastQuestPath())});
}

QuestToolDialog* MenuCommands::ToolDialog(QPointer<QuestToolDialog>& slot, bool encipher) {
    if (!slot) {
        slot = new QuestToolDialog(encipher ? QuestToolDialog::Kind::kEncipher
                                            : QuestToolDialog::Kind::kCompress,
                                   host_.dialogs(), host_.Owner());
    }
    return slot;
}

void MenuCommands::ShowEncipher() { ToolDialog(encipher_, true)->exec(); }
void MenuCommands::ShowCompress() { ToolDialog(compress_, false)->exec(); }

void MenuCommands::Analyse() {
    ShowQuestAnalysis(host_.Owner(), host_.dialogs(),
                      std::filesystem::path(host_.LastQuestPath().toStdString()));
}

void MenuCommands::ShowHelp() { OpenManual(manual_); }

void MenuCommands::ShowAbout() {
    AboutBox box(about_, host_.Owner());
    box.exec();
}

}  // namespace tavrin::ui
