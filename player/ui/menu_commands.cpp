/*
 * Turns clicks on the font, utility and help menu items into dialogs and external programs. The
 * constructor binds the actions it finds in the built menu bar to methods here, so the menus must
 * be built first. Those methods keep no quest or font state: they ask the host for the current
 * quest path, font or setting at each click, and hand a chosen font back to it. What persists
 * between clicks is the manual's path, the two tool dialogs and the About state.
 */
#include "player/ui/menu_commands.h"

#include <QAction>
#include <QFileInfo>
#include <QFontInfo>
#include <QWidget>
#include <cmath>

#include "player/engine/port.h"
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
    using C = MenuCommand;
    // An action the menu bar does not have is passed over, so a table without some of these items
    // still works. The connection's context is this object, so it ends when this object is
    // destroyed.
    const auto on = [&menus, this](MenuCommand item, auto command) {
        if (QAction* a = menus.action(item))
            connect(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    const auto font = [&menus, this](MenuCommand item, FontTarget target) {
        if (QAction* a = menus.action(item))
            connect(a, &QAction::triggered, this, [this, target] { ChooseFont(target); });
    };
    font(C::kOutputFont, FontTarget::kOutput);
    font(C::kInventoryFont, FontTarget::kInventory);
    font(C::kButtonsFont, FontTarget::kButtons);
    on(C::kNotepad, &MenuCommands::StartNotepad);
    on(C::kEditor, &MenuCommands::StartEditor);
    on(C::kEncipher, &MenuCommands::ShowEncipher);
    on(C::kCompress, &MenuCommands::ShowCompress);
    on(C::kHelp, &MenuCommands::ShowHelp);
    on(C::kCommandsReport, &MenuCommands::Analyse);
    on(C::kAbout, &MenuCommands::ShowAbout);
    // The table has both items hidden at start; they appear only when a path was found for them.
    if (QAction* editor = menus.action(C::kEditor))
        editor->setVisible(!QuestEditorProgram(program_folder_).isEmpty());
    if (QAction* help = menus.action(C::kHelp)) help->setVisible(!manual_.isEmpty());
}

void MenuCommands::ChooseFont(FontTarget target) {
    // The dialog knows the fonts installed, not the name a pane's font was given (a Windows
    // name standing for an installed family): it is offered the family drawn, in the style
    // drawn named as the family names it.
    const QFont current = host_.TargetFont(target);
    // QFontInfo tells the font actually drawn, while QFont holds the one asked for; the two differ
    // when a family is substituted.
    const QFontInfo drawn(current);
    QFont offered = current;
    offered.setFamily(drawn.family());
    offered.setStyleName(drawn.styleName());
    const auto chosen = host_.dialogs().ChooseFont(host_.Owner(), offered);
    if (!chosen) return;
    // What the user left as offered stays as it was: the name, and a size the dialog shows
    // rounded.
    QFont font = current;
    // Compared with the family offered, not the one stored: if a pane's font X is drawn as Y and
    // the user leaves Y, the pane keeps the name X.
    if (chosen->family() != offered.family()) font.setFamily(chosen->family());
    // For example, a size of 8.25 that comes back as 8 rounds to the same 8, so 8.25 is kept; a
    // choice of 10 differs and is taken.
    if (std::lround(chosen->pointSizeF()) != std::lround(offered.pointSizeF()))
        font.setPointSizeF(chosen->pointSizeF());
    font.setBold(chosen->bold());
    font.setItalic(chosen->italic());
    font.setUnderline(chosen->underline());
    font.setStrikeOut(chosen->strikeOut());
    host_.ApplyFont(target, font);
}

void MenuCommands::StartNotepad() {
    const QString setting = host_.NotepadSetting().trimmed();
    const auto command = NotepadCommand(setting, host_.LastQuestPath(), ProcessEnvironment());
    // Without a command there is no program to name, so the message shows the trimmed setting
    // instead.
    if (!command || !StartDetached(*command)) CannotStart(command ? command->program : setting);
}

void MenuCommands::StartEditor() {
    // Looked up again at each call, unlike the manual, whose path is fixed at construction. With
    // no editor found the command does nothing and shows no message.
    const QString editor = QuestEditorProgram(program_folder_);
    if (!editor.isEmpty() && !StartDetached({editor, FileArguments(host_.LastQuestPath())}))
        CannotStart(editor);
}

void MenuCommands::CannotStart(const QString& program) {
    host_.dialogs().Message(host_.Owner(),
                            QString::fromUtf8("Не удалось запустить «%1».").arg(program),
                            msgbox::kOk | msgbox::kExclamation, QString::fromUtf8("Таврин"));
}

// Creates the dialog on first use and returns the same one afterwards. The slot is a QPointer, so
// it becomes null if the dialog is destroyed, and the next call builds a new one.
QuestToolDialog* MenuCommands::ToolDialog(QPointer<QuestToolDialog>& slot, bool encipher) {
    if (!slot) {
        slot = new QuestToolDialog(encipher ? QuestToolDialog::Kind::kEncipher
                                            : QuestToolDialog::Kind::kCompress,
                                   host_.dialogs(), host_.Owner());
    }
    return slot;
}

void MenuCommands::ShowEncipher() { ShowTool(ToolDialog(encipher_, true)); }
void MenuCommands::ShowCompress() { ShowTool(ToolDialog(compress_, false)); }

void MenuCommands::ShowTool(QuestToolDialog* dialog) {
    // Choosing a quest starts in the open quest's folder, else in the quests folder.
    const QString quest = host_.LastQuestPath();
    // Set before each showing because the open quest may have changed since the last one. A quest
    // at /games/a.qst gives /games.
    dialog->SetStartFolder(quest.isEmpty() ? host_.QuestsFolder() : QFileInfo(quest).path());
    dialog->exec();
}

void MenuCommands::Analyse() {
    ShowQuestAnalysis(host_.Owner(), host_.dialogs(),
                      std::filesystem::path(host_.LastQuestPath().toStdString()));
}

void MenuCommands::ShowHelp() { OpenManual(manual_); }

void MenuCommands::ShowAbout() {
    // The box lives only for this call; about_ is a member, so it outlasts the box and is handed
    // to the next one.
    AboutBox box(about_, host_.Owner());
    box.exec();
}

}  // namespace tavrin::ui
