#pragma once
// The commands of the menus "Шрифт", "Утилиты" and "?": the font dialogs, the external
// editors, the quest tools, the analyser, the manual and the About box.

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include "player/ui/about_box.h"

class QWidget;

namespace tavrin::ui {

class Dialogs;
class QuestToolDialog;
struct PlayerMenus;

// The panes whose font the "Шрифт" items set.
enum class FontTarget {
    kOutput,     // "Главное окно": the output pane and its off-screen buffer
    kInventory,  // "Окно инвентаря"
    kButtons,    // "Кнопки": the button list and the input line
};

// What the commands need of the main window.
class MenuCommandsHost {
  public:
    virtual ~MenuCommandsHost() = default;
    virtual QWidget* Owner() = 0;
    virtual Dialogs& dialogs() = 0;
    // The quest opened last; empty when none was.
    virtual QString LastQuestPath() = 0;
    // The folder of the player's quests.
    virtual QString QuestsFolder() = 0;
    // The "Notepad=" setting.
    virtual QString NotepadSetting() = 0;
    virtual QFont TargetFont(FontTarget target) = 0;
    virtual void ApplyFont(FontTarget target, const QFont& font) = 0;
};

class MenuCommands : public QObject {
    Q_OBJECT
  public:
    // Connects the items of `menus` and shows "Редактор" and "Помощь" when the quest editor
    // and the manual are there beside the program in `program_folder`.
    MenuCommands(const PlayerMenus& menus, MenuCommandsHost& host, const QString& program_folder,
                 QObject* parent = nullptr);

    void ChooseFont(FontTarget target);  // a cancelled dialog changes nothing
    // A program that cannot be started is named in a message.
    void StartNotepad();
    void StartEditor();
    void ShowEncipher();  // modal; the dialog keeps its contents for the next time
    void ShowCompress();
    void Analyse();
    void ShowHelp();
    void ShowAbout();

  private:
    void CannotStart(const QString& program);
    QuestToolDialog* ToolDialog(QPointer<QuestToolDialog>& slot, bool encipher);
    void ShowTool(QuestToolDialog* dialog);

    MenuCommandsHost& host_;
    QString program_folder_;
    QString manual_;
    QPointer<QuestToolDialog> encipher_;
    QPointer<QuestToolDialog> compress_;
    AboutState about_;
};

}  // namespace tavrin::ui
