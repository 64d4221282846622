/*
 * Joins a quest session to the widgets that show it. The session reports changes to ScreenChanged,
 * which passes them to the panes, menus, speech and picture window; keys and picture clicks go the
 * other way, through records::TakeAction, so that a recorder can note them. Pane positions live in
 * geometry_ in twips, are changed by LayOutPanes or a splitter drag, and become pixels in
 * ApplyGeometry. The constructor only builds the window; Start reads the settings, shows it and
 * may open a file. Closing by the user or by a termination request runs through closeEvent, which
 * saves settings and game before the session quits.
 */
#include "player/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "common/ui/accessibility.h"
#include "player/records/game_record.h"
#include "player/ui/audio.h"
#include "player/ui/caption.h"
#include "player/ui/choice_panel.h"
#include "player/ui/html_pane.h"
#include "player/ui/inventory_panel.h"
#include "player/ui/key_map.h"
#include "player/ui/output_pane.h"
#include "player/ui/picture_window.h"
#include "player/ui/recent_menu.h"
#include "player/ui/run_clock.h"
#include "player/ui/saved_game_quest.h"
#include "player/ui/splash.h"
#include "player/ui/splitter_bars.h"
#include "player/ui/text_panes.h"
#include "player/ui/units.h"
#include "player/ui/window_port.h"

namespace tavrin::ui {

namespace fs = std::filesystem;

namespace {

// Fonts that quests and settings name are Windows fonts; the nearest installed
// families stand in for them, and the names stay as written.
void SubstituteFonts() {
    // Qt keeps font substitutions for the whole process, so a second window must not add them
    // again.
    static bool done = false;
    if (done) return;
    done = true;
    const struct {
        const char* name;
        QStringList with;
    } table[] = {
        {"Lucida Console", {"Liberation Mono", "DejaVu Sans Mono"}},
        {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
        {"Courier", {"Liberation Mono", "DejaVu Sans Mono"}},
        {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
        {"Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
        {"Arial", {"Liberation Sans", "DejaVu Sans"}},
        {"Tahoma", {"DejaVu Sans", "Liberation Sans"}},
        {"Verdana", {"DejaVu Sans", "Liberation Sans"}},
        {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
        {"MS Serif", {"Liberation Serif", "DejaVu Serif"}},
    };
    for (const auto& t : table) QFont::insertSubstitutions(t.name, t.with);
}

}  // namespace

// Joins the arguments with spaces, so a path typed without quotes still arrives whole: My and
// Quest.qst become "My Quest.qst". A path that comes in quotes loses them one pair at a time, and
// a lone quote becomes an empty path, which ends the loop.
QString QuestPathFromCommandLine(const QStringList& arguments) {
    QString path = arguments.join(' ');
    while (path.startsWith('"')) path = path.size() >= 2 ? path.mid(1, path.size() - 2) : QString();
    return path;
}

// The order of construction follows what each object is given: the port needs the dialogs and the
// audio, the session needs the port, and the recorder, the autosaver and the panels need the
// session. Nothing is shown here.
MainWindow::MainWindow(WindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), dialogs_(std::make_unique<Dialogs>()) {
    SubstituteFonts();
    setObjectName("frmmain");
    setAccessibleName(QString::fromLatin1(kPlayerCaption));
    setAcceptDrops(true);
    const QPalette desktop = QApplication::palette();
    const ColourScheme desktop_scheme{BgrFromColour(desktop.color(QPalette::Text)),
                                      BgrFromColour(desktop.color(QPalette::ToolTipBase))};

    audio_ = new Audio(this);
    // The callbacks look up inventory_panel_ when they run, which is why they can be set before
    // the panel exists. No quest may open until the constructor has made it.
    port_ = std::make_unique<WindowPort>(
        *this, dialogs_, *audio_, options_.places.quests_folder,
        WindowPort::Notified{
            [this](const fs::path& quest, const fs::path& settings) { QuestOpening(quest, settings); },
            [this] { inventory_panel_->ResetActions(); },
            [this](const Preferences& before) { ApplyPreferences(before); }});
    session_ = std::make_unique<Session>(port_->port(), PlayerOptions{}, kPlayerCaption);
    session_->AddScreenObserver(this);
    // Without a records folder recorder_ stays null, and the panels and TakeAction are handed that
    // null.
    if (!options_.places.records_folder.empty()) {
        recorder_ = std::make_unique<records::GameRecorder>(*session_, options_.places.records_folder);
        port_->SetRecorder(recorder_.get());
    }
    autosaver_ = std::make_unique<Autosaver>(*session_, options_.places.autosave_folder);
    // The autosaver always exists, because OpenQuest and NewGame go through it. The writer exists
    // only when there is a folder, and a null writer is what turns autosaving off.
    if (!options_.places.autosave_folder.empty()) autosave_writer_ = std::make_unique<AutosaveWriter>();
    connect(audio_, &Audio::musicFinished, this, [this] { session_->MusicEnded(); });

    client_ = new QWidget(this);
    client_->setObjectName("client");
    setCentralWidget(client_);
    text_panes_ = new TextPanes(client_);
    inventory_panel_ = new InventoryPanel(client_, *session_);
    choice_panel_ = new ChoicePanel(client_, *session_);
    splitter_bars_ = new SplitterBars(client_);
    // A text told before the window is first active follows its title.
    announcer_ = new common::ui::Announcer(client_, common::ui::Announcer::Inactive::kHold);
    picture_window_ = new PictureWindow(this);
    run_clock_ = new RunClock(*session_, this);
    choice_panel_->SetRecorder(recorder_.get());
    inventory_panel_->SetRecorder(recorder_.get());
    connect(text_panes_, &TextPanes::focusBack, this, &MainWindow::FocusBack);
    connect(inventory_panel_, &InventoryPanel::released, this, [this] { choice_panel_->buttons()->setFocus(); });
    connect(splitter_bars_, &SplitterBars::dragged, this, &MainWindow::DragSplitterTo);
    connect(picture_window_, &PictureWindow::pictureClicked, this,
            [this](int n, double x, double y, int button) {
                // The walkthrough gives the place in pixels of a 96-dpi screen.
                records::Action click = records::NumberAction(records::Action::Kind::kClick, n);
                // A twip is 1/1440 inch, so a 96-dpi pixel is 15 twips and x = 1500 is recorded as
                // 100. Only the record is rounded; the session gets the place in twips as it came.
                click.x = static_cast<int>(std::lround(x / kTwipsPerPixelAt96Dpi));
                click.y = static_cast<int>(std::lround(y / kTwipsPerPixelAt96Dpi));
                click.button = button;
                records::TakeAction(recorder_.get(), click, [&] {
                    session_->ClickPicture(n, x, y, button);
                    return true;
                });
            });
    connect(picture_window_, &PictureWindow::pictureRefused, this, &MainWindow::TellPictureRefused);
    // The picture window is not where keys are handled, so the main window takes the activation
    // back and returns the focus to its own panel.
    connect(picture_window_, &PictureWindow::activated, this, [this] {
        activateWindow();
        FocusBack();
    });

    BuildMenus();
    ApplyFonts();
    // Waits until panels and menus exist, since ScreenChanged uses them without a check for null.
    // The colours themselves were read at the top, from the application's palette.
    session_->SetDesktopScheme(desktop_scheme);
    ApplyOptions();
    setWindowTitle(FromQuest(session_->screen().caption()));
    // Set on the application, because a key press goes to the focused child and not to this
    // window. It comes last since eventFilter asks the panels for their widgets.
    qApp->installEventFilter(this);
}

// The filter and the observer go first, so that neither calls into a window that is being taken
// apart. The recorder was built on the session and is dropped while the session still exists.
MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    session_->RemoveScreenObserver(this);
    recorder_.reset();
}

OutputPane* MainWindow::outputPane() const { return text_panes_->output(); }
HtmlPane* MainWindow::htmlPane() const { return text_panes_->html(); }
ButtonList* MainWindow::buttonList() const { return choice_panel_->buttons(); }
InventoryList* MainWindow::inventoryList() const { return inventory_panel_->list(); }
InputLine* MainWindow::inputLine() const { return choice_panel_->input(); }
QMenu* MainWindow::inventoryMenu() const { return inventory_panel_->actions_menu(); }

// ---------------------------------------------------------------- start and end

void MainWindow::Start(const QString& command_line_path) {
    std::vector<std::string> entries;
    Preferences before = CurrentPreferences();
    before.width = before.height = -1;  // the file's size always applies
    std::error_code ec;
    if (!fs::exists(options_.places.settings_file, ec) ||
        !ReadPreferences(options_.places.settings_file, before, &entries, &settings_refused_)) {
        // Reached when the file is missing or could not be read. At 96 dpi this is about 667 by
        // 490 pixels.
        resize(PxX(10000), PxY(7350));
        // A file refused whole is no absent file: the user is told, and the file is kept.
        if (settings_refused_) {
            dialogs_->Message(this,
                              QString::fromUtf8("Файл настроек %1 не прочитан: это не обычный файл "
                                                "или он больше 4 МБ. Он не будет перезаписан.")
                                  .arg(FromPath(options_.places.settings_file)),
                              msgbox::kExclamation, QString::fromUtf8("Таврин"));
        }
    } else if (preferences().width <= 0 || preferences().height <= 0) {
        // A size key the file lacks falls back to the design size.
        Preferences sized = preferences();
        // Each side falls back on its own: a file that gives only a width keeps it and takes the
        // design height.
        const Preferences design;
        if (sized.width <= 0) sized.width = design.width;
        if (sized.height <= 0) sized.height = design.height;
        session_->SetPreferences(sized);
        ResizeWindow(PxX(sized.width), PxY(sized.height));
    }
    // Must come before a file is opened below: OpenFile searches these paths for the quest of a
    // saved game, and QuestOpening adds to them.
    recent_.Build(entries);
    recent_menu_->Rebuild();
    show();
    LayOutPanes();
    // Until now resizeEvent left the panes alone; from here each resize lays them out again.
    started_ = true;
    if (options_.splash) {
        splash_ = new Splash(this);
        connect(splash_, &Splash::closed, this, [this] { choice_panel_->buttons()->setFocus(); });
        splash_->ShowFor(3000);
    }
    // A path that names no file is passed over without a message, and the window stays open with
    // no quest.
    if (!command_line_path.isEmpty() && QFileInfo(command_line_path).isFile()) {
        // Closed ahead of the quest, because its closing moves the focus to the button list and
        // would otherwise do so in the middle of play.
        if (splash_) splash_->close();
        OpenFile(command_line_path);
    }
}

// Returns false only when a write was tried and failed. A refused file, or an offer to create one
// that was not accepted, counts as success.
bool MainWindow::SaveSettingsOnExit() {
    const fs::path& file = options_.places.settings_file;
    if (settings_refused_) return true;
    std::error_code ec;
    bool ok = true;
    if (fs::exists(file, ec)) {
        // With a quest loaded the current preferences may hold values from the quest's own
        // settings, so only the list of recent quests is written and the rest of the user's file
        // is kept.
        ok = session_->quest_loaded() ? WriteRecentOnlyFile(file, recent_.SavedPaths())
                                      : WriteSettingsFile(file, CurrentPreferences(), recent_.SavedPaths());
    } else if (!terminating_) {
        const QString question = QString::fromUtf8("Файл \"tavrin.ini\" не найден. Создать?");
        const int answer = dialogs_->Message(this, question, msgbox::kYesNo + msgbox::kQuestion,
                                             QString::fromUtf8("Таврин"));
        // A termination request while the question is open answers nothing.
        if (answer == msgbox::kPressedYes && !terminating_)
            ok = WriteSettingsFile(file, CurrentPreferences(), recent_.SavedPaths());
    }
    if (!ok && !terminating_) {
        dialogs_->Message(this, QString::fromUtf8("Не удалось записать файл настроек ") + FromPath(file),
                          msgbox::kCritical, QString::fromUtf8("Таврин"));
    }
    return ok;
}

void MainWindow::EndWithoutAsking() {
    // Set before close, because closeEvent saves the settings and must already know not to ask or
    // to report a failure.
    terminating_ = true;
    close();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Saving the settings can open a dialog, and a termination request that comes meanwhile calls
    // close again. The flag lets that second event through without ending everything twice.
    if (ending_) return;
    ending_ = true;
    SaveSettingsOnExit();
    // The game as the window leaves it, whatever it waits for; written before the end.
    Autosave(false);
    // The autosave and this wait both belong before Quit: Autosave does nothing once the session
    // has quit.
    if (autosave_writer_) autosave_writer_->Drain();
    // A waiting run is dropped; nothing starts after it.
    session_->Quit();
    audio_->StopSound();
    audio_->StopMusic();
    picture_window_->close();
    if (splash_) splash_->close();
}

// ---------------------------------------------------------------- the screen

void MainWindow::ScreenChanged(unsigned parts) {
    using namespace screen_part;
    // The bits of parts say what changed. The text panes and the speech get the whole mask, while
    // the other widgets are touched only when their bit is set.
    const Screen& screen = session_->screen();
    text_panes_->Render(screen, parts, FromPath(session_->quest_folder()));
    // Told before the buttons change, so the reader says the text, then the button.
    announcer_->Announce(spoken_.Take(screen, parts));
    if (parts & kButtons) choice_panel_->ShowButtons(screen.buttons());
    if (parts & kInventory) inventory_panel_->ShowRows(screen.inventory());
    // Goes through the preference and not straight to the panel, so the switch and what is shown
    // agree.
    if (parts & kInventoryPanel) SetSwitch(&Preferences::inventory_shown, screen.inventory_panel_visible());
    if (parts & kColours) ShowPanelColours(screen);
    if (parts & kCaption) setWindowTitle(FromQuest(screen.caption()));
    if (parts & kPictures) {
        picture_window_->Render(screen.pictures());
        ShowBackground(screen.pictures().background);
    }
    if (parts & kWindowSize) ResizeAsAsked(screen);
    if (parts & kGameMenus) {
        menus_.action(MenuCommand::kNewGame)->setEnabled(screen.game_menus());
        menus_.action(MenuCommand::kLoadGame)->setEnabled(screen.game_menus());
    }
    // Every verb that keeps or takes back a step changes the screen.
    menus_.action(MenuCommand::kUndo)->setEnabled(session_->CanUndo());
    if (parts & kAwaited) FollowAwaited(screen.awaited());
    // Not tied to a bit of parts: any change while the game rests at such a stop may need saving.
    // ScheduleAutosave folds repeated requests into one.
    if (IsAutosaveStop(screen.awaited())) ScheduleAutosave();
    // A bound the quest met is said once.
    if (parts & kCaps) {
        for (const Screen::Cap cap : {Screen::kCapPage, Screen::kCapButtons, Screen::kCapItems}) {
            if (!(screen.caps() & cap) || (told_caps_ & cap)) continue;
            // Marked before the message, so a screen change that arrives while it is open does not
            // say it again.
            told_caps_ |= cap;
            dialogs_->Message(this, QString::fromUtf8(Screen::CapMessage(cap)),
                              msgbox::kExclamation, windowTitle());
        }
    }
}

void MainWindow::FollowAwaited(const Awaited& awaited) {
    // The clock and the port follow each report. The controls and the layout below are touched
    // only when the choice panel's own Follow returns true.
    run_clock_->Follow(awaited);
    port_->Follow(*session_, awaited);
    if (!choice_panel_->Follow(awaited)) return;
    // While the input line shows, no other choice can be made.
    const bool choices = !choice_panel_->input_shown();
    choice_panel_->buttons()->setEnabled(choices);
    inventory_panel_->list()->setEnabled(choices);
    menus_.menu(MenuCommand::kFileMenu)->setEnabled(choices);
    // The input line takes its height from the text pane, so the panes are measured again when it
    // comes or goes.
    LayOutPanes();
}

void MainWindow::ShowPanelColours(const Screen& screen) {
    // Colours apply only as a pair; with one missing the panels keep what they had.
    if (!screen.fore_colour() || !screen.back_colour()) return;
    const QColor fore = ColourFromBgr(*screen.fore_colour());
    const QColor back = ColourFromBgr(*screen.back_colour());
    text_panes_->SetBackColour(back);
    choice_panel_->SetColours(fore, back);
    inventory_panel_->SetColours(fore, back);
}

void MainWindow::ShowBackground(const std::optional<fs::path>& file) {
    // No picture means the plain look again: the remembered file, the fill and the palette are all
    // reset, so the same picture can be set afresh later.
    if (!file) {
        background_.reset();
        client_->setAutoFillBackground(false);
        client_->setPalette(QPalette());
        return;
    }
    // Spares loading the file again when some other picture changed.
    if (file == background_) return;
    QPixmap pixmap;
    bool too_big = false;
    // On failure background_ keeps the old name too, so the refused file is tried again at the
    // next change of pictures.
    if (!LoadPicture(*file, pixmap, &too_big)) {  // the previous picture stays
        if (too_big) TellPictureRefused(FromPath(file->filename()));
        return;
    }
    background_ = file;
    QPalette p = client_->palette();
    p.setBrush(QPalette::Window, QBrush(pixmap));
    client_->setPalette(p);
    // A plain child widget does not paint its window brush unless it fills its background itself.
    client_->setAutoFillBackground(true);
}

void MainWindow::TellPictureRefused(const QString& name) {
    // Said once: a quest may ask for the picture again and again.
    if (told_picture_refused_) return;
    told_picture_refused_ = true;
    dialogs_->Message(
        this,
        QString::fromUtf8("Картинка «%1» слишком велика (больше 64 МБ или 5700 × 5700 точек, "
                          "или все картинки вместе) и не показана.")
            .arg(name),
        msgbox::kExclamation, windowTitle());
}

void MainWindow::ResizeAsAsked(const Screen& screen) {
    // Zero means the quest asked for nothing on that side, and the present size in pixels stays.
    const int h = screen.asked_height() ? PxY(screen.asked_height()) : height();
    const int w = screen.asked_width() ? PxX(screen.asked_width()) : width();
    ResizeWindow(w, h);
}

void MainWindow::ResizeWindow(int w, int h) {
    // The size a quest or a settings file asks for is taken even below the least size the
    // user may make, within the screen and never so small that the window is lost.
    constexpr int kLeastWidth = 120, kLeastHeight = 100;
    const QSize room = screen() ? screen()->availableGeometry().size() : QSize(w, h);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow: on a screen 100 wide the result is 120.
    w = std::clamp(w, kLeastWidth, std::max(kLeastWidth, room.width()));
    h = std::clamp(h, kLeastHeight, std::max(kLeastHeight, room.height()));
    // Must come before resize, or the client's minimum size would push the window larger again.
    // boundedTo takes the smaller of each side, so the limit only shrinks: a window 300 high with
    // a 22 high menu bar lets the client go down to 278.
    least_allowed_ = least_allowed_.boundedTo(QSize(w, h - menuBar()->sizeHint().height()));
    LayOutPanes();
    layout()->activate();  // the window's own least size follows the panes' at once
    resize(w, h);
}

// ---------------------------------------------------------------- events

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // The window sees each key once, before the control that gets it: at the panel
        // it is sent to, or at the window when no panel has the focus.
        const QWidget* focus = QApplication::focusWidget();
        const bool panel = w == buttonList() || w == inventoryList() || w == inputLine() ||
                           text_panes_->Holds(w);
        // A key a panel ignored travels on to the window, no longer spontaneous: it was seen.
        const bool window_itself =
            w == this && event->spontaneous() && (!focus || focus->window() != this);
        // The answer of HandleKey decides whether the control gets the key at all: true stops the
        // event here.
        if (panel || window_itself) return HandleKey(static_cast<QKeyEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

// Tries scrolling first, then a choice by key, then the quest. A key given to the quest still
// returns false, so the list or the input line that has the focus acts on it as well.
bool MainWindow::HandleKey(QKeyEvent* e) {
    if (text_panes_->ScrollKey(e->key())) return true;
    // Menu shortcuts and modifier chords are the menus' business.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    const int code = VirtualKeyCode(e->key(), keypad, e->text());
    // When the quest waits for keys itself, choosing by key is skipped, so that a digit reaches
    // the quest and does not press a button.
    if (!session_->screen().awaited().keys_to_game && choice_panel_->ChooseByKey(e->key(), keypad))
        return true;
    // A key no statement waits for does nothing, and is not recorded.
    if (code) {
        records::TakeAction(recorder_.get(), records::NumberAction(records::Action::Kind::kKey, code),
                            [&] { return session_->PressKey(code); });
    }
    return false;
}

void MainWindow::FocusBack() { choice_panel_->FocusBack(); }

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Accepts anything with addresses in it; how many there are and whether they are local is
    // checked at the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (DropUrls(event->mimeData()->urls())) event->acceptProposedAction();
}

bool MainWindow::DropUrls(const QList<QUrl>& urls) {
    // Exactly one file opens; two or more open nothing.
    if (urls.size() != 1 || !urls.front().isLocalFile()) return false;
    const QString path = urls.front().toLocalFile();
    // The drop is answered first; the quest opens from the window's own loop.
    QTimer::singleShot(0, this, [this, path] { OpenFile(path); });
    // Says only that the drop was taken. Whether the file opens is found out later in OpenFile.
    return true;
}

// ---------------------------------------------------------------- opening

bool MainWindow::OpenQuest(const QString& path, bool resume) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return false;
    if (resume_notice_) resume_notice_->hide();
    // The place of the last exit is taken up only if both the caller and the user's preference
    // allow it. OpenFile passes false for a saved game, which brings its own place.
    const Autosaver::Opened opened = autosaver_->OpenQuest(
        ToPath(QFileInfo(path).absoluteFilePath()), resume && preferences().resume);
    if (!opened.message.empty()) {
        dialogs_->Message(this, QString::fromStdString(opened.message), msgbox::kExclamation,
                          QString::fromUtf8("Таврин"));
    }
    if (opened.continued) {
        if (recorder_) recorder_->GameResumed(ToPath(QFileInfo(path).absoluteFilePath()));
        ShowResumeNotice();
    }
    return opened.ok;
}

void MainWindow::NewGame() {
    if (resume_notice_) resume_notice_->hide();
    autosaver_->NewGame();
}

void MainWindow::ShowResumeNotice() {
    const QString text = QString::fromUtf8(
        "Игра продолжена с места выхода. «Новая игра» в меню «Файл» начинает её сначала.");
    // Made at the first need and used again afterwards. It belongs to no layout, so it is placed
    // by hand over the text pane and raised above it.
    if (!resume_notice_) {
        resume_notice_ = new QLabel(client_);
        resume_notice_->setObjectName("resumeNotice");
        resume_notice_->setWordWrap(true);
        resume_notice_->setMargin(6);
        resume_notice_->setAutoFillBackground(true);
        resume_notice_->setFrameShape(QFrame::StyledPanel);
        resume_notice_->setPalette(QToolTip::palette());
    }
    resume_notice_->setText(text);
    const QRect pane = PxRect(geometry_.output);
    // The width is fixed before adjustSize, which then finds the height of the wrapped text. A
    // pane 513 pixels wide gives 497, with 8 free on either side.
    resume_notice_->setFixedWidth(std::max(120, pane.width() - 16));
    resume_notice_->adjustSize();
    resume_notice_->move(pane.left() + 8, pane.top() + 8);
    resume_notice_->show();
    resume_notice_->raise();
    announcer_->Announce(text);
    // It goes by itself; the game's next change of the screen would hide nothing of it.
    QTimer::singleShot(8000, resume_notice_, &QWidget::hide);
}

void MainWindow::ScheduleAutosave() {
    if (autosave_due_ || !autosave_writer_) return;
    autosave_due_ = true;
    // Waits for the event loop, so a burst of screen changes makes one save of the state they end
    // in.
    QTimer::singleShot(0, this, [this] { Autosave(true); });
}

void MainWindow::Autosave(bool stops_only) {
    // Cleared ahead of the early returns; otherwise one skipped save would block all later ones.
    autosave_due_ = false;
    if (!autosave_writer_ || session_->has_quit()) return;
    // The game may have moved on since the save was scheduled, so the stop is checked again.
    // closeEvent passes false and saves whatever the game waits for.
    if (stops_only && !IsAutosaveStop(session_->screen().awaited())) return;
    if (std::optional<PendingAutosave> pending = autosaver_->Take())
        autosave_writer_->Post(std::move(*pending));
    // A write that failed (a full disk, a folder not ours) is said once, never passed over.
    const std::error_code failed = autosave_writer_->last_error();
    // The test of stops_only also keeps this message from appearing while the window closes.
    if (failed && !told_autosave_failed_ && stops_only) {
        told_autosave_failed_ = true;
        dialogs_->Message(this,
                          QString::fromUtf8("Не удалось сохранить место выхода в %1: %2")
                              .arg(FromPath(options_.places.autosave_folder),
                                   QString::fromLocal8Bit(failed.message().c_str())),
                          msgbox::kExclamation, QString::fromUtf8("Таврин"));
    }
}

void MainWindow::OpenFile(const QString& path) {
    if (!IsSavedGamePath(path)) {
        OpenQuest(path);
        return;
    }
    // A saved game that is not there is dropped before the search, so the message below speaks
    // only of a missing quest.
    if (!QFileInfo(path).isFile()) return;
    QStringList recent;
    // The recent quests are offered as candidates for the one the saved game belongs to.
    for (const std::string& quest : recent_.SavedPaths()) recent << QString::fromStdString(quest);
    const QString quest = QuestOfSavedGame(path, recent);
    if (quest.isEmpty()) {
        dialogs_->Message(this,
                          QString::fromUtf8("Не найден квест, к которому относится сохранённая "
                                            "игра «%1». Откройте квест, а затем загрузите игру "
                                            "через «Файл → Загрузить игру».")
                              .arg(QFileInfo(path).fileName()),
                          msgbox::kExclamation, QString::fromUtf8("Таврин"));
        return;
    }
    // Restored once the quest's first run has stopped or waits: a restore ends any wait, so
    // a quest that starts by asking does not hold the saved game back.
    if (OpenQuest(quest, false)) LoadGame(path);
}

bool MainWindow::LoadGame(const QString& file) {
    // Made absolute so that the recorded action does not depend on the current folder. The record
    // and the session get the same path.
    const QString path = QFileInfo(file).absoluteFilePath();
    const records::Action load = records::TextAction(records::Action::Kind::kLoad, path.toStdString());
    return records::TakeAction(recorder_.get(), load, [&] { return session_->LoadGame(ToPath(path)); });
}

// Runs through the port while the quest is being opened, before its own settings are read. The
// recorder is told first, then the recent list and its menu are brought up to date.
void MainWindow::QuestOpening(const fs::path& quest, const fs::path& settings) {
    if (recorder_) recorder_->GameStarting(quest);
    recent_.Add(quest.string());
    recent_menu_->Rebuild();
    // The session reads the quest's own file next: the sizes it holds compare with the
    // window as it is.
    if (!settings.empty()) session_->SetPreferences(CurrentPreferences());
}

// The new object must not be null: messages call through dialogs_ without a check, and use
// whatever it holds at that moment.
void MainWindow::SetDialogs(std::unique_ptr<Dialogs> dialogs) { dialogs_ = std::move(dialogs); }

// ---------------------------------------------------------------- layout

double MainWindow::TwipsX(double px) const { return PixelsToTwips(px, ScreenDpi(this).x); }
double MainWindow::TwipsY(double px) const { return PixelsToTwips(px, ScreenDpi(this).y); }
// The dpi is asked for at each conversion and not stored. At 96 dpi 1440 twips are 96 pixels.
int MainWindow::PxX(double twips) const { return TwipsToPixels(twips, ScreenDpi(this).x); }
int MainWindow::PxY(double twips) const { return TwipsToPixels(twips, ScreenDpi(this).y); }

QRect MainWindow::PxRect(const TwipsRect& r) const {
    // A small client can give a negative size: with h = 1000 and buttons 1230 high the text pane
    // comes to -264 twips, which becomes 0 pixels here.
    return QRect(PxX(r.left), PxY(r.top), std::max(0, PxX(r.width)), std::max(0, PxY(r.height)));
}

void MainWindow::LayOutPanes() {
    // Both flags are read from the widgets first, since the least size and the layout depend on
    // them. isHidden is true only for a list hidden on purpose, while isVisible would also be
    // false before the window is shown.
    geometry_.items_visible = !inventoryList()->isHidden();
    geometry_.input_visible = choice_panel_->input_shown();
    const TwipsSize least = LeastClientSize(geometry_);
    // The minimum yields to least_allowed_, so a small size that a quest or the settings asked for
    // is not stretched by the panes' own needs.
    client_->setMinimumSize(QSize(PxX(least.width), PxY(least.height)).boundedTo(least_allowed_));
    LayOut(geometry_, TwipsX(client_->width()), TwipsY(client_->height()));
    ApplyGeometry();
    // A window moved off the screen to the left or the top comes back to its edge.
    if (x() < 0 || y() < 0) move(std::max(0, x()), std::max(0, y()));
}

// Hidden panes are placed as well, so they are in position when shown.
void MainWindow::ApplyGeometry() {
    text_panes_->SetGeometry(PxRect(geometry_.output), PxRect(geometry_.page));
    inventoryList()->setGeometry(PxRect(geometry_.items));
    buttonList()->setGeometry(PxRect(geometry_.buttons));
    inputLine()->setGeometry(PxRect(geometry_.input));
    splitter_bars_->Place(geometry_);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Start lays the panes out itself once the window is shown, so earlier resizes can be ignored.
    if (started_) LayOutPanes();
}

void MainWindow::DragSplitterTo(bool horizontal, double twips) {
    if (preferences().pinned_windows) return;
    // The twips are y for the horizontal bar and x for the vertical one, each checked against the
    // client's size along the same axis. A refused drag leaves geometry_ as it was, so there is
    // nothing to apply.
    const bool moved = horizontal ? DragHorizontal(geometry_, twips, TwipsY(client_->height()))
                                  : DragVertical(geometry_, twips, TwipsX(client_->width()));
    if (moved) ApplyGeometry();
}

}  // namespace tavrin::ui
