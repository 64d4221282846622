#pragma once
// frmmain: the quest player's main window. It builds the panes and menus, lays them
// out, turns keys, clicks and drops into the game's verbs, and starts and ends the
// program's session with the settings file.

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <array>
#include <filesystem>
#include <memory>

#include "player/ui/dialogs.h"
#include "player/ui/layout.h"
#include "player/ui/menu_commands.h"
#include "player/ui/menu_table.h"
#include "player/ui/recent_quests.h"
#include "player/ui/settings.h"

class QAction;
class QLabel;
class QMenu;

namespace tavrin::ui {

class Audio;
class ButtonList;
class Game;
class HtmlPane;
class InputLine;
class InventoryList;
class OutputPane;
class PictureWindow;
class Splash;
class WindowView;

// The path a command line names: its arguments joined by blanks, and while it starts
// with a double quote, its first and last characters dropped.
QString QuestPathFromCommandLine(const QStringList& arguments);

struct WindowOptions {
    Places places;
    bool splash = true;
    // Where the quest editor and the manual are looked for; empty: the program's folder.
    QString program_folder;
};

class MainWindow : public QMainWindow, private MenuCommandsHost {
    Q_OBJECT
  public:
    explicit MainWindow(WindowOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up after construction: settings, recent quests, showing, the command line.
    void Start(const QString& command_line_path);

    // The verbs of the panes, also for tests.
    void OpenQuest(const QString& path);  // only when the file exists
    // From the command line or a drop: a quest opens; a saved game (".qsv") opens its
    // quest and is restored in it, or a message says its quest is not found.
    void OpenFile(const QString& path);
    void ChooseButton(int row);
    void EnterInput();
    void SetDialogs(std::unique_ptr<Dialogs> dialogs);
    void SetInventoryShown(bool on);  // the "Инвентарь" menu command when the mark differs
    void LayOutPanes();
    // Files dropped on the window; true when one is taken.
    bool DropUrls(const QList<QUrl>& urls);

    Game& game() { return *game_; }
    Audio& audio() { return *audio_; }
    const PaneGeometry& geometry() const { return geom_; }
    const RecentQuests& recent() const { return recent_; }
    OutputPane* outputPane() const { return txt_; }
    HtmlPane* htmlPane() const { return wb_; }
    ButtonList* buttonList() const { return list1_; }
    InventoryList* inventoryList() const { return items_; }
    InputLine* inputLine() const { return text1_; }
    PictureWindow* pictureWindow() const { return form1_; }
    QMenu* inventoryMenu() const { return inventar_; }
    QMenu* viewMenu() const { return vid_; }
    Settings CurrentSettings() const;
    // Horizontal and vertical splitter drags to a client position in twips.
    void DragSplitterTo(bool horizontal, double twips);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    friend class WindowView;

    void BuildWidgets();
    void BuildMenus();
    void BuildRecentMenu();
    void SyncOptions();
    // The commands of "Шрифт", "Утилиты" and "?" (main_window_commands.cpp).
    QWidget* Owner() override;
    Dialogs& dialogs() override;
    QString LastQuestPath() override;
    QString NotepadSetting() override;
    QFont TargetFont(FontTarget target) override;
    void ApplyFont(FontTarget target, const QFont& font) override;
    void ApplySettings(const Settings& before, const Settings& after);
    void ApplyScheme(bool first);
    void ApplyPanelColours(const QColor& fore, const QColor& back);
    void ApplyGeometry();
    void SetFonts(const FontSpec& output, const FontSpec& inventory, const FontSpec& buttons);
    void FocusBack();
    bool HandleKey(QKeyEvent* event);
    void BeginInput();
    void PrepareActions();
    void RunAction(QAction* action);
    void ResetActionsMenu();
    void LoadGameDialog();
    void LoadQuestDialog();
    bool SaveSettingsOnExit();
    double TwipsX(double px) const;
    double TwipsY(double px) const;
    int PxX(double twips) const;
    int PxY(double twips) const;

    WindowOptions options_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<WindowView> view_;
    std::unique_ptr<Game> game_;
    Audio* audio_ = nullptr;

    QWidget* client_ = nullptr;
    OutputPane* txt_ = nullptr;
    HtmlPane* wb_ = nullptr;
    InventoryList* items_ = nullptr;
    ButtonList* list1_ = nullptr;
    InputLine* text1_ = nullptr;
    QLabel* res1_ = nullptr;
    QLabel* res2_ = nullptr;
    PictureWindow* form1_ = nullptr;
    QPointer<Splash> splash_;

    PlayerMenus menus_;      // the menu bar by object name
    MenuCommands* commands_ = nullptr;
    QMenu* file_ = nullptr;  // mFileF
    QAction* new_game_ = nullptr;
    QAction* load_game_ = nullptr;
    QAction* load_quest_ = nullptr;
    QMenu* history_ = nullptr;
    std::array<QAction*, 11> last_{};  // mLast(1..10)
    QAction* history_empty_ = nullptr;  // mFileP5
    QMenu* vid_ = nullptr;
    QAction* inv_ = nullptr;
    QAction* svet1_ = nullptr;
    QAction* svet3_ = nullptr;
    QAction* clk_ = nullptr;
    QAction* zvuk_ = nullptr;
    QAction* music_ = nullptr;
    QAction* pic_ = nullptr;
    QAction* mark_ = nullptr;
    QAction* clocwindow_ = nullptr;
    QMenu* inventar_ = nullptr;
    QAction* inventar_empty_ = nullptr;  // mFileP7
    QList<QAction*> inv_actions_;        // invS(1..)

    PaneGeometry geom_;
    RecentQuests recent_;
    std::string notepad_ = "notepad.exe";  // sh
    FontSpec font_output_, font_inventory_, font_buttons_;
    int drag_bar_ = 0;  // 1 res1, 2 res2 while dragged
    bool closing_ = false;
    bool started_ = false;
};

}  // namespace tavrin::ui
