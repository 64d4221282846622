// The main window's menus and the preferences behind their check marks.
#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <cmath>

#include "player/records/game_record.h"
#include "player/ui/choice_panel.h"
#include "player/ui/external_programs.h"
#include "player/ui/inventory_panel.h"
#include "player/ui/main_window.h"
#include "player/ui/output_pane.h"
#include "player/ui/recent_menu.h"
#include "player/ui/splitter_bars.h"
#include "player/ui/text_panes.h"
#include "player/ui/units.h"

namespace tavrin::ui {

namespace fs = std::filesystem;

namespace {

// Used for the fonts of the three panes, each time from the preferences.
QFont MakeFont(const FontSpec& f) {
    QFont font(QString::fromStdString(f.name));
    // Qt needs a point size above zero, so a size of 0 or less becomes 9 points.
    font.setPointSizeF(f.size > 0 ? f.size : 9);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    return font;
}

}  // namespace

// Builds the bar and connects its commands. The text panes, the splitter bars and the recorder, if
// there is to be one, must exist before this runs: their signals and slots are connected here, and
// the recorder decides which items are visible.
void MainWindow::BuildMenus() {
    using C = MenuCommand;
    menus_ = BuildMenuBar(menuBar());
    // The commands asked for here must be in the menu table; a debug build stops at once if one is
    // not.
    auto item = [this](MenuCommand command) {
        QAction* a = menus_.action(command);
        Q_ASSERT(a);
        return a;
    };

    connect(item(C::kNewGame), &QAction::triggered, this, [this] { NewGame(); });
    connect(item(C::kLoadGame), &QAction::triggered, this, &MainWindow::LoadGameDialog);
    connect(item(C::kUndo), &QAction::triggered, this, [this] {
        // The recorder is told only when the session really took a step back, so the record does
        // not lose a step the game still has.
        if (session_->Undo() && recorder_) recorder_->Undone();
    });
    connect(item(C::kLoadQuest), &QAction::triggered, this, &MainWindow::LoadQuestDialog);
    recent_menu_ = new RecentMenu(menus_.menu(C::kHistoryMenu), item(C::kHistoryEmpty), recent_);
    // Opened with the default resume option, so a recent quest can go on from its autosave just as
    // one chosen in the dialog can.
    connect(recent_menu_, &RecentMenu::chosen, this, [this](const QString& path) { OpenQuest(path); });
    connect(item(C::kRecords), &QAction::triggered, this, &MainWindow::OpenRecordsFolder);
    // Without a recorder, neither the records folder nor the recording switch has anything to act
    // on, so both items are hidden.
    item(C::kRecords)->setVisible(recorder_ != nullptr);
    item(C::kRecordGames)->setVisible(recorder_ != nullptr);
    connect(item(C::kExit), &QAction::triggered, this, &QWidget::close);

    QMenu* view = menus_.menu(C::kViewMenu);
    // A context menu asked for over the text panes is the bar's own view menu shown at that point,
    // so its marks are the same in both places.
    connect(text_panes_, &TextPanes::contextMenuAt, view, [view](const QPoint& p) { view->popup(p); });
    // Each switch is tied to its item by name: the preference's name must be the object name of a
    // table entry. The field is captured by value, since sw lasts only for one turn of the loop.
    for (const Switch& sw : Switches()) {
        // This handler passes on the item's new mark. A click on the scheme already chosen would
        // clear its mark and so switch the scheme off, which is why the schemes are connected
        // separately below.
        if (sw.field == &Preferences::dos_scheme) continue;
        connect(item(CommandNamed(sw.name)), &QAction::triggered, this,
                [this, field = sw.field](bool on) { SetSwitch(field, on); });
    }
    // Each scheme's item chooses its scheme, checked or not.
    connect(item(C::kDesktopScheme), &QAction::triggered, this,
            [this] { SetSwitch(&Preferences::dos_scheme, false); });
    connect(item(C::kDosScheme), &QAction::triggered, this, [this] { SetSwitch(&Preferences::dos_scheme, true); });
    // The menu command also shows the bars' pointers as pinned or not; the settings file
    // only sets the mark.
    connect(item(C::kPinWindows), &QAction::triggered, splitter_bars_, &SplitterBars::ShowPinned);
    connect(item(C::kSaveSettings), &QAction::triggered, this, &MainWindow::SaveSettings);
    connect(item(C::kDeleteSettings), &QAction::triggered, this,
            [this] { DeleteSettingsFile(options_.places.settings_file); });
    // The window is the parent, so Qt deletes the object along with it and no pointer needs to be
    // kept. An empty folder option means the folder of the running program.
    new MenuCommands(menus_, *this,
                     options_.program_folder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                       : options_.program_folder,
                     this);
}

// ---------------------------------------------------------------- preferences

void MainWindow::SetSwitch(bool Preferences::*field, bool on) {
    // Changes one field in a copy and gives the whole set back to the session, which holds the
    // preferences; the marks and panels are then brought into line by ApplyOptions.
    Preferences p = preferences();
    // Kept so that only a real change is recorded. Choosing the scheme already in use gives was ==
    // on: nothing is recorded, but ApplyOptions below still restores the mark the click cleared.
    const bool was = p.*field;
    p.*field = on;
    session_->SetPreferences(p);
    // The game's record replays the game with its options as they were switched.
    const Switch& sw = SwitchOf(field);
    if (recorder_ && was != on && SwitchReachesTheGame(sw)) recorder_->OptionSwitched(sw.name, on);
    ApplyOptions();
}

// Can be called at any time and repeated without harm: it derives the marks and panels from the
// preferences and changes none of them.
void MainWindow::ApplyOptions() {
    const Preferences& p = preferences();
    // setChecked does not emit triggered, the signal the handlers are connected to, so setting the
    // marks here does not lead back into SetSwitch.
    for (const Switch& sw : Switches()) menus_.action(CommandNamed(sw.name))->setChecked(p.*sw.field);
    // The desktop scheme has no field of its own; its mark is the opposite of dos_scheme, so
    // exactly one of the two items is checked.
    menus_.action(MenuCommand::kDesktopScheme)->setChecked(!p.dos_scheme);
    choice_panel_->SetOneClick(p.one_click);
    // Told only on a change, so switching some other option leaves a recording in progress alone.
    if (recorder_ && recorder_->enabled() != p.record_games) recorder_->SetEnabled(p.record_games);
    // Hidden equal to shown means that the list and the preference disagree. Only then is the list
    // changed and the panes laid out again, since its visibility affects their places.
    if (inventoryList()->isHidden() == p.inventory_shown) {
        inventoryList()->setVisible(p.inventory_shown);
        LayOutPanes();
    }
}

bool MainWindow::ReadPreferences(const fs::path& file, const Preferences& before,
                                 std::vector<std::string>* recent, bool* refused) {
    // Reading starts from a copy of the old values, and the session gets the result only if the
    // read succeeds; on failure its preferences and the window stay as they were.
    Preferences after = before;
    if (!ReadSettingsFile(file, after, recent, refused)) return false;
    session_->SetPreferences(after);
    ApplyPreferences(before);
    return true;
}

// The session must already hold the new preferences when this is called; `before` serves only to
// find what changed, so that an unchanged size, state or font is not set again.
void MainWindow::ApplyPreferences(const Preferences& before) {
    const Preferences& after = preferences();
    ApplyOptions();
    if (after.width != before.width || after.height != before.height) {
        // Both sizes must be positive; a width of 9000 with a height of 0 leaves the window as it
        // is. Preferences are in twips, the window in pixels.
        if (after.width > 0 && after.height > 0) ResizeWindow(PxX(after.width), PxY(after.height));
    }
    // The stored state is 2 for maximized, 1 for minimized and 0 for normal, the same numbers
    // CurrentPreferences writes.
    if (after.window_state != before.window_state) {
        setWindowState(after.window_state == 2   ? Qt::WindowMaximized
                       : after.window_state == 1 ? Qt::WindowMinimized
                                                 : Qt::WindowNoState);
    }
    // A value of 0 or less keeps the present pane size. These go into geometry_ without being
    // compared with `before`, and the layout at the end puts them into effect.
    if (after.inventory_width > 0) geometry_.items.width = after.inventory_width;
    if (after.buttons_height > 0) geometry_.buttons.height = after.buttons_height;
    if (after.output_font != before.output_font || after.inventory_font != before.inventory_font ||
        after.buttons_font != before.buttons_font)
        ApplyFonts();
    LayOutPanes();
}

// Returns a copy with the live sizes filled in; the session's own preferences are not updated by
// it.
Preferences MainWindow::CurrentPreferences() const {
    Preferences p = preferences();
    p.window_state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    // For a maximized or minimized window the size to restore is stored, not the present one, so
    // that leaving that state later gives the user's own size back.
    const QSize size = isMaximized() || isMinimized() ? normalGeometry().size() : this->size();
    p.width = std::round(TwipsX(size.width()));
    p.height = std::round(TwipsY(size.height()));
    p.inventory_width = geometry_.items.width;
    p.buttons_height = geometry_.buttons.height;
    return p;
}

// Sets the fonts of all three panes from the preferences, even when only one of them changed.
void MainWindow::ApplyFonts() {
    const Preferences& p = preferences();
    text_panes_->SetOutputFont(MakeFont(p.output_font));
    inventoryList()->setFont(MakeFont(p.inventory_font));
    choice_panel_->SetButtonsFont(MakeFont(p.buttons_font));
}

void MainWindow::SetInventoryShown(bool on) { SetSwitch(&Preferences::inventory_shown, on); }

void MainWindow::SaveSettings() {
    // Writes the sizes as they are now together with the recent quests; a failed write is reported
    // to the user and changes nothing in the session.
    if (!WriteSettingsFile(options_.places.settings_file, CurrentPreferences(), recent_.SavedPaths()))
        dialogs_->Message(this, QString::fromUtf8("Не удалось записать файл настроек ") +
                                    FromPath(options_.places.settings_file),
                          msgbox::kCritical, QString::fromUtf8("Таврин"));
}

// ---------------------------------------------------------------- file dialogs

void MainWindow::LoadGameDialog() {
    const QString file = dialogs_->OpenFile(this, QString::fromUtf8("Загрузить квест"),
                                            FromPath(options_.places.quests_folder),
                                            QString::fromUtf8("Сохранения квестов (*.qsv)"));
    // A cancelled dialog gives an empty name, which is dropped here along with anything that is
    // not a regular file.
    if (!file.isEmpty() && QFileInfo(file).isFile()) LoadGame(file);
}

void MainWindow::OpenRecordsFolder() {
    if (!recorder_) return;
    const fs::path& folder = recorder_->folder();
    std::error_code ec;
    // The folder may not exist yet. The error code form does not throw, and its result is not
    // looked at: what the user is told depends on whether the opener starts.
    fs::create_directories(folder, ec);
    // The desktop's opener shows the folder in the file manager.
    if (!StartDetached(Command{QStringLiteral("xdg-open"), {FromPath(folder)}}))
        dialogs_->Message(this, QString::fromUtf8("Не удалось открыть папку записей игр ") + FromPath(folder),
                          msgbox::kCritical, QString::fromUtf8("Таврин"));
}

void MainWindow::LoadQuestDialog() {
    // The result goes on unchecked because OpenQuest itself returns false when there is no such
    // file, as after a cancelled dialog.
    OpenQuest(dialogs_->OpenFile(this, QString::fromUtf8("Загрузить квест"),
                                 FromPath(options_.places.quests_folder),
                                 QString::fromUtf8("Все поддерживаемые типы квестов (*.qst *.qs1 *.qs3)")));
}

// ---------------------------------------------------------------- the commands of "Шрифт", "Утилиты" and "?"

QWidget* MainWindow::Owner() { return this; }

Dialogs& MainWindow::dialogs() { return *dialogs_; }

QString MainWindow::LastQuestPath() { return QString::fromStdString(session_->quest_path().string()); }

QString MainWindow::QuestsFolder() { return FromPath(options_.places.quests_folder); }

QString MainWindow::NotepadSetting() { return QString::fromStdString(preferences().notepad); }

// Gives the font the pane has now, read from the widget and not from the preferences. The buttons'
// case leaves the switch, so the function also ends with a return for a value outside the list.
QFont MainWindow::TargetFont(FontTarget target) {
    switch (target) {
        case FontTarget::kOutput: return outputPane()->font();
        case FontTarget::kInventory: return inventoryList()->font();
        case FontTarget::kButtons: break;
    }
    return buttonList()->font();
}

// The counterpart of MakeFont: the font is broken into the fields the settings keep, stored for
// one target, and then put on the panes from there, so panes and preferences agree.
void MainWindow::ApplyFont(FontTarget target, const QFont& font) {
    FontSpec chosen;
    chosen.name = font.family().toStdString();
    chosen.size = font.pointSizeF();
    chosen.bold = font.bold();
    chosen.italic = font.italic();
    chosen.underline = font.underline();
    chosen.strikeout = font.strikeOut();
    Preferences p = preferences();
    switch (target) {
        case FontTarget::kOutput: p.output_font = chosen; break;
        case FontTarget::kInventory: p.inventory_font = chosen; break;
        case FontTarget::kButtons: p.buttons_font = chosen; break;
    }
    session_->SetPreferences(p);
    ApplyFonts();
}

}  // namespace tavrin::ui
