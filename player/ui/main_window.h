#pragma once
// frmmain: the quest player's main window. It assembles the parts (text panes, choice panel,
// inventory panel, picture window, audio, splitter bars), builds the menus from the menu
// table and binds their check marks to the preferences, shows the game's screen, turns keys
// and drops into the session's verbs, and starts and ends the program's session with the
// settings file.

#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <optional>

#include "player/engine/screen.h"
#include "player/engine/session.h"
#include "player/ui/dialogs.h"
#include "player/ui/layout.h"
#include "player/ui/menu_commands.h"
#include "player/ui/menu_table.h"
#include "player/prefs/preferences.h"
#include "player/ui/recent_quests.h"
#include "player/prefs/settings.h"
#include "player/saves/autosaver.h"
#include "player/ui/spoken_text.h"

class QLabel;
class QMenu;

namespace common::ui {
class Announcer;
}

namespace tavrin::records {
class GameRecorder;
}

namespace tavrin::ui {

class Audio;
class ButtonList;
class ChoicePanel;
class HtmlPane;
class InputLine;
class InventoryList;
class InventoryPanel;
class OutputPane;
class PictureWindow;
class RecentMenu;
class RunClock;
class Splash;
class SplitterBars;
class TextPanes;
class WindowPort;

// The path a command line names: its arguments joined by blanks, and while it starts
// with a double quote, its first and last characters dropped.
QString QuestPathFromCommandLine(const QStringList& arguments);

struct WindowOptions {
    Places places;
    bool splash = true;
    // Where the quest editor and the manual are looked for; empty: the program's folder.
    QString program_folder;
};

class MainWindow : public QMainWindow, private ScreenObserver, private MenuCommandsHost {
    Q_OBJECT
  public:
    explicit MainWindow(WindowOptions options, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up after construction: settings, recent quests, showing, the command line.
    void Start(const QString& command_line_path);
    // Ends as the exit does, but asks nothing: an existing settings file is updated, a
    // missing one is not made, and a question already open is left unanswered.
    void EndWithoutAsking();

    // Opens a quest when the file exists; false otherwise or when it cannot be read. With
    // the resume option on, its game goes on from its autosave.
    bool OpenQuest(const QString& path, bool resume = true);
    // "Новая игра": the quest from the top, its autosave set aside.
    void NewGame();
    // From the command line or a drop: a quest opens; a saved game (".qsv") opens its
    // quest and is restored in it, or a message says its quest is not found.
    void OpenFile(const QString& path);
    // Restores a saved game in the quest open; false when it cannot be read.
    bool LoadGame(const QString& file);
    // Files dropped on the window; true when one is taken.
    bool DropUrls(const QList<QUrl>& urls);
    void SetDialogs(std::unique_ptr<Dialogs> dialogs);
    // The "Инвентарь" menu command when the mark differs.
    void SetInventoryShown(bool on);
    // Horizontal and vertical splitter drags to a client position in twips.
    void DragSplitterTo(bool horizontal, double twips);
    void LayOutPanes();

    Session& session() { return *session_; }
    // The record of the game being played; null when the window keeps no records.
    records::GameRecorder* recorder() { return recorder_.get(); }
    // The notice that a game was continued; null until one was shown.
    QLabel* resumeNotice() const { return resume_notice_; }
    Audio& audio() { return *audio_; }
    const PaneGeometry& geometry() const { return geometry_; }
    const RecentQuests& recent() const { return recent_; }
    OutputPane* outputPane() const;
    HtmlPane* htmlPane() const;
    ButtonList* buttonList() const;
    InventoryList* inventoryList() const;
    InputLine* inputLine() const;
    PictureWindow* pictureWindow() const { return picture_window_; }
    QMenu* inventoryMenu() const;
    // The preferences with the window's size and panes as they are now.
    Preferences CurrentPreferences() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The screen's changes, to the parts that show them.
    void ScreenChanged(unsigned parts) override;
    void FollowAwaited(const Awaited& awaited);
    void ShowPanelColours(const Screen& screen);
    void ShowBackground(const std::optional<std::filesystem::path>& file);
    void ResizeAsAsked(const Screen& screen);
    void TellPictureRefused(const QString& name);
    void ResizeWindow(int w, int h);
    bool HandleKey(QKeyEvent* event);
    void FocusBack();
    void QuestOpening(const std::filesystem::path& quest, const std::filesystem::path& settings);
    const Preferences& preferences() const { return session_->preferences(); }
    bool SaveSettingsOnExit();
    // The game is kept at each stop where the user acts: serialized on the event loop once
    // its turn's changes are all shown, written on the writer's thread.
    void ScheduleAutosave();
    void Autosave(bool stops_only);
    void ShowResumeNotice();

    // Menus and preferences (menus.cpp).
    void BuildMenus();
    void SetSwitch(bool Preferences::*field, bool on);
    // The check marks, the panels and the game's options as the preferences say.
    void ApplyOptions();
    // A settings file over the preferences `before`: what it changes takes effect. *refused as
    // ReadSettingsFile tells it.
    bool ReadPreferences(const std::filesystem::path& file, const Preferences& before,
                         std::vector<std::string>* recent, bool* refused = nullptr);
    // The session's preferences, which were `before`, shown: sizes, fonts and marks.
    void ApplyPreferences(const Preferences& before);
    void ApplyFonts();
    void SaveSettings();
    void LoadGameDialog();
    void LoadQuestDialog();
    void OpenRecordsFolder();
    QWidget* Owner() override;
    Dialogs& dialogs() override;
    QString LastQuestPath() override;
    QString QuestsFolder() override;
    QString NotepadSetting() override;
    QFont TargetFont(FontTarget target) override;
    void ApplyFont(FontTarget target, const QFont& font) override;

    // Layout (layout in twips, widgets in pixels).
    void ApplyGeometry();
    QRect PxRect(const TwipsRect& r) const;
    double TwipsX(double px) const;
    double TwipsY(double px) const;
    int PxX(double twips) const;
    int PxY(double twips) const;

    WindowOptions options_;
    std::unique_ptr<Dialogs> dialogs_;
    Audio* audio_ = nullptr;
    std::unique_ptr<WindowPort> port_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<records::GameRecorder> recorder_;
    std::unique_ptr<Autosaver> autosaver_;
    std::unique_ptr<AutosaveWriter> autosave_writer_;
    bool autosave_due_ = false;
    bool told_autosave_failed_ = false;
    QLabel* resume_notice_ = nullptr;
    unsigned told_caps_ = 0;  // the Screen::Cap bits the user was told of
    bool told_picture_refused_ = false;
    bool settings_refused_ = false;  // the settings file was refused at the start: left as it is
    PaneGeometry geometry_;
    QSize least_allowed_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};  // below the least size, as asked
    RecentQuests recent_;

    QWidget* client_ = nullptr;
    TextPanes* text_panes_ = nullptr;
    ChoicePanel* choice_panel_ = nullptr;
    InventoryPanel* inventory_panel_ = nullptr;
    SplitterBars* splitter_bars_ = nullptr;
    PictureWindow* picture_window_ = nullptr;
    RunClock* run_clock_ = nullptr;
    QPointer<Splash> splash_;
    // The screen's new text goes to the reader while the focus stays on the panels.
    common::ui::Announcer* announcer_ = nullptr;
    SpokenText spoken_;
    std::optional<std::filesystem::path> background_;  // the picture shown behind the panes

    PlayerMenus menus_;  // the menu bar by command
    RecentMenu* recent_menu_ = nullptr;
    bool started_ = false;
    bool ending_ = false;       // the exit has begun
    bool terminating_ = false;  // ending without asking
};

}  // namespace tavrin::ui
