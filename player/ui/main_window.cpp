#include "player/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>

#include "player/ui/audio.h"
#include "player/ui/game.h"
#include "player/ui/html_pane.h"
#include "player/ui/output_pane.h"
#include "player/ui/panels.h"
#include "player/ui/picture_window.h"
#include "player/ui/saved_game_quest.h"
#include "player/ui/splash.h"
#include "player/ui/units.h"
#include "player/ui/window_view.h"
#include "player/values/files.h"

namespace tavrin::ui {

namespace fs = std::filesystem;

namespace {

const char* const kCaption = "Tavrin 1.27 beta 2";

// Fonts that quests and settings name are Windows fonts; the nearest installed
// families stand in for them, and the names stay as written.
void SubstituteFonts() {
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

QFont MakeFont(const FontSpec& f) {
    QFont font(QString::fromStdString(f.name));
    font.setPointSizeF(f.size > 0 ? f.size : 9);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    return font;
}

// The key codes quests compare with: Windows virtual-key codes.
int KeyCode(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) return 96 + (k - Qt::Key_0);
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z)) return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        default:
            break;
    }
    // Russian letters come from the keys that carry them on the usual layout.
    static const char16_t kRussian[] = u"ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮ";
    static const int kKeys[] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 219,
                                221, 'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 186,
                                222, 'Z', 'X', 'C', 'V', 'B', 'N', 'M', 188, 190};
    const QString text = e->text().toUpper();
    if (text.size() == 1) {
        for (int i = 0; kRussian[i]; ++i) {
            if (text.at(0).unicode() == kRussian[i]) return kKeys[i];
        }
    }
    return 0;
}

}  // namespace

QString QuestPathFromCommandLine(const QStringList& arguments) {
    QString path = arguments.join(' ');
    while (path.startsWith('"')) path = path.size() >= 2 ? path.mid(1, path.size() - 2) : QString();
    return path;
}

MainWindow::MainWindow(WindowOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), dialogs_(std::make_unique<Dialogs>()) {
    SubstituteFonts();
    setObjectName("frmmain");
    setWindowTitle(kCaption);
    setAccessibleName(kCaption);
    setAcceptDrops(true);
    view_ = std::make_unique<WindowView>(*this);
    game_ = std::make_unique<Game>(*view_);
    audio_ = new Audio(this);
    connect(audio_, &Audio::musicFinished, this, [this] { game_->MusicUpdate(); });
    BuildWidgets();
    BuildMenus();
    font_output_ = Settings().font1;
    font_inventory_ = Settings().font2;
    font_buttons_ = Settings().font3;
    SetFonts(font_output_, font_inventory_, font_buttons_);
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    closing_ = true;
}

void MainWindow::BuildWidgets() {
    client_ = new QWidget(this);
    client_->setObjectName("client");
    setCentralWidget(client_);
    txt_ = new OutputPane(client_);
    wb_ = new HtmlPane(client_);
    wb_->hide();
    items_ = new InventoryList(client_);
    items_->hide();
    list1_ = new ButtonList(client_);
    text1_ = new InputLine(client_);
    text1_->hide();
    res1_ = new QLabel(client_);
    res1_->setObjectName("res1");
    res1_->setAccessibleName(QString::fromUtf8("Граница кнопок"));
    res1_->setCursor(Qt::SizeVerCursor);
    res2_ = new QLabel(client_);
    res2_->setObjectName("res2");
    res2_->setAccessibleName(QString::fromUtf8("Граница инвентаря"));
    res2_->setCursor(Qt::SizeHorCursor);
    res1_->installEventFilter(this);
    res2_->installEventFilter(this);
    form1_ = new PictureWindow(this);

    connect(txt_, &OutputPane::focusBack, this, &MainWindow::FocusBack);
    connect(txt_, &OutputPane::contextMenuAt, this, [this](const QPoint& p) { vid_->popup(p); });
    connect(wb_, &HtmlPane::contextMenuAt, this, [this](const QPoint& p) { vid_->popup(p); });
    connect(wb_, &HtmlPane::focusWanted, this, [this] { QTimer::singleShot(0, this, &MainWindow::FocusBack); });
    connect(list1_, &ButtonList::choose, this, &MainWindow::ChooseButton);
    connect(list1_, &ButtonList::pressedEmpty, this, [this] { game_->KeyPressed(13); });
    connect(items_, &InventoryList::rowSelected, this, [this](int) { PrepareActions(); });
    connect(items_, &InventoryList::popupAt, this, [this](const QPoint& p) { inventar_->popup(p); });
    connect(items_, &InventoryList::released, this, [this] { list1_->setFocus(); });
    connect(text1_, &QLineEdit::returnPressed, this, &MainWindow::EnterInput);
    connect(form1_, &PictureWindow::pictureClicked, this,
            [this](int n, double x, double y, int button) { game_->PictureClick(n, x, y, button); });
    connect(form1_, &PictureWindow::activated, this, [this] {
        activateWindow();
        FocusBack();
    });
}

// ---------------------------------------------------------------- start and end

void MainWindow::Start(const QString& command_line_path) {
    ApplyScheme(true);
    Settings s;
    std::vector<std::string> entries;
    std::error_code ec;
    if (fs::exists(options_.places.settings_file, ec) &&
        ReadSettingsFile(options_.places.settings_file, s, &entries)) {
        Settings defaults;
        defaults.width = defaults.height = -1;  // the file's size always applies
        ApplySettings(defaults, s);
    } else {
        resize(PxX(10000), PxY(7350));
    }
    recent_.Build(entries);
    BuildRecentMenu();
    show();
    LayOutPanes();
    started_ = true;
    if (options_.splash) {
        splash_ = new Splash(this);
        connect(splash_, &Splash::closed, this, [this] { list1_->setFocus(); });
        splash_->ShowFor(3000);
    }
    if (!command_line_path.isEmpty() && QFileInfo(command_line_path).isFile()) {
        if (splash_) splash_->close();
        OpenFile(command_line_path);
    }
}

bool MainWindow::SaveSettingsOnExit() {
    const fs::path& file = options_.places.settings_file;
    std::error_code ec;
    bool ok = true;
    if (fs::exists(file, ec)) {
        ok = game_->Loaded() ? WriteRecentOnlyFile(file, recent_.SavedPaths())
                             : WriteSettingsFile(file, CurrentSettings(), recent_.SavedPaths());
    } else {
        const QString question = QString::fromUtf8("Файл \"tavrin.ini\" не найден. Создать?");
        if (dialogs_->Message(this, question, 4 + 32, QString::fromUtf8("Таврин")) == 6)
            ok = WriteSettingsFile(file, CurrentSettings(), recent_.SavedPaths());
    }
    if (!ok) {
        dialogs_->Message(this,
                          QString::fromUtf8("Не удалось записать файл настроек ") + FromPath(file),
                          16, QString::fromUtf8("Таврин"));
    }
    return ok;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    SaveSettingsOnExit();
    audio_->StopSound();
    audio_->StopMusic();
    // A waiting run unwinds at once; nothing starts after it.
    closing_ = true;
    game_->Quit();
    form1_->close();
    if (splash_) splash_->close();
    event->accept();
}

// ---------------------------------------------------------------- settings

Settings MainWindow::CurrentSettings() const {
    Settings s;
    s.dos = svet3_->isChecked();
    s.inv_visible = !items_->isHidden();
    s.maximized = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    const QSize size = isMaximized() || isMinimized() ? normalGeometry().size() : this->size();
    s.width = std::round(TwipsX(size.width()));
    s.height = std::round(TwipsY(size.height()));
    s.width_inv = geom_.items.width;
    s.height_btn = geom_.list1.height;
    s.notepad = notepad_;
    s.sound = zvuk_->isChecked();
    s.music = music_->isChecked();
    s.image = pic_->isChecked();
    s.click = clk_->isChecked();
    s.mark = mark_->isChecked();
    s.fixed = clocwindow_->isChecked();
    s.font1 = font_output_;
    s.font2 = font_inventory_;
    s.font3 = font_buttons_;
    return s;
}

void MainWindow::ApplySettings(const Settings& before, const Settings& after) {
    if (after.dos && !before.dos) ApplyScheme(false);
    if (after.inv_visible && !inv_->isChecked()) SetInventoryShown(true);
    if (after.width != before.width || after.height != before.height) {
        if (after.width > 0 && after.height > 0) resize(PxX(after.width), PxY(after.height));
    }
    if (after.maximized != before.maximized) {
        setWindowState(after.maximized == 2   ? Qt::WindowMaximized
                       : after.maximized == 1 ? Qt::WindowMinimized
                                              : Qt::WindowNoState);
    }
    if (after.width_inv > 0) geom_.items.width = after.width_inv;
    if (after.height_btn > 0) geom_.list1.height = after.height_btn;
    notepad_ = after.notepad;
    clk_->setChecked(after.click);
    music_->setChecked(after.music);
    zvuk_->setChecked(after.sound);
    pic_->setChecked(after.image);
    mark_->setChecked(after.mark);
    clocwindow_->setChecked(after.fixed);
    if (after.font1 != before.font1 || after.font2 != before.font2 || after.font3 != before.font3)
        SetFonts(after.font1, after.font2, after.font3);
    LayOutPanes();
}

void MainWindow::SetFonts(const FontSpec& output, const FontSpec& inventory, const FontSpec& buttons) {
    font_output_ = output;
    font_inventory_ = inventory;
    font_buttons_ = buttons;
    txt_->SetPaneFont(MakeFont(output));
    items_->setFont(MakeFont(inventory));
    list1_->setFont(MakeFont(buttons));
    text1_->setFont(MakeFont(buttons));
}

void MainWindow::ApplyScheme(bool first) {
    svet1_->setChecked(first);
    svet3_->setChecked(!first);
    const QColor fore = first ? QApplication::palette().color(QPalette::Text) : ColourFromBgr(12632256);
    const QColor back = first ? QApplication::palette().color(QPalette::ToolTipBase) : ColourFromBgr(0);
    ApplyPanelColours(fore, back);
    game_->SetColourVariables(BgrFromColour(fore), BgrFromColour(back));
}

void MainWindow::ApplyPanelColours(const QColor& fore, const QColor& back) {
    for (QWidget* w : {static_cast<QWidget*>(items_), static_cast<QWidget*>(list1_),
                       static_cast<QWidget*>(text1_)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, fore);
        p.setColor(QPalette::Base, back);
        w->setPalette(p);
    }
    QPalette p = txt_->palette();
    p.setColor(QPalette::Base, back);
    txt_->setPalette(p);
}

// ---------------------------------------------------------------- layout

double MainWindow::TwipsX(double px) const { return PixelsToTwips(px, ScreenDpi(this).x); }
double MainWindow::TwipsY(double px) const { return PixelsToTwips(px, ScreenDpi(this).y); }
int MainWindow::PxX(double twips) const { return TwipsToPixels(twips, ScreenDpi(this).x); }
int MainWindow::PxY(double twips) const { return TwipsToPixels(twips, ScreenDpi(this).y); }

void MainWindow::LayOutPanes() {
    geom_.items_visible = !items_->isHidden();
    geom_.text1_visible = !text1_->isHidden();
    LayOut(geom_, TwipsX(client_->width()), TwipsY(client_->height()));
    ApplyGeometry();
    // A window moved off the screen to the left or the top comes back to its edge.
    if (x() < 0 || y() < 0) move(std::max(0, x()), std::max(0, y()));
}

void MainWindow::ApplyGeometry() {
    auto place = [this](QWidget* w, const TwipsRect& r) {
        w->setGeometry(PxX(r.left), PxY(r.top), std::max(0, PxX(r.width)), std::max(0, PxY(r.height)));
    };
    place(txt_, geom_.txt);
    place(wb_, geom_.wb);
    place(items_, geom_.items);
    place(list1_, geom_.list1);
    place(text1_, geom_.text1);
    // The bars cover the gaps between the panes they divide, at least a few pixels.
    const int bar_left = PxX(geom_.res2.left);
    const int gap = std::max(4, PxX(geom_.items.left) - bar_left);
    res2_->setGeometry(bar_left, PxY(geom_.res2.top), gap, PxY(geom_.items.height));
    res2_->setVisible(!items_->isHidden());
    const int bar_top = PxY(geom_.txt.top + geom_.txt.height);
    const int vgap = std::max(4, PxY(geom_.list1.top) - bar_top -
                                     (text1_->isHidden() ? 0 : PxY(geom_.text1.height + 12)));
    res1_->setGeometry(PxX(geom_.res1.left), PxY(geom_.res1.top), PxX(geom_.res1.width), vgap);
    res1_->raise();
    res2_->raise();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (started_) LayOutPanes();
}

void MainWindow::DragSplitterTo(bool horizontal, double twips) {
    if (clocwindow_->isChecked()) return;
    const bool moved = horizontal ? DragHorizontal(geom_, twips, TwipsY(client_->height()))
                                  : DragVertical(geom_, twips, TwipsX(client_->width()));
    if (moved) ApplyGeometry();
}

void MainWindow::SetInventoryShown(bool on) {
    if (inv_->isChecked() == on) return;
    inv_->setChecked(on);
    items_->setVisible(on);
    LayOutPanes();
}

// ---------------------------------------------------------------- events

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                       type == QEvent::MouseButtonRelease;
    if (mouse && (watched == res1_ || watched == res2_) && !clocwindow_->isChecked()) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            drag_bar_ = watched == res1_ ? 1 : 2;
            return true;
        }
        if (event->type() == QEvent::MouseMove && drag_bar_ && (m->buttons() & Qt::LeftButton)) {
            const QPoint p = client_->mapFromGlobal(m->globalPosition().toPoint());
            // Pixels count from 1 here, as the pointer's cell does.
            if (drag_bar_ == 1) DragSplitterTo(true, TwipsY(p.y() + 1));
            else DragSplitterTo(false, TwipsX(p.x() + 1));
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) drag_bar_ = 0;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        QWidget* w = static_cast<QWidget*>(watched);
        // The window sees each key once, before the control that gets it: at the panel
        // it is sent to, or at the window when no panel has the focus.
        const QWidget* focus = QApplication::focusWidget();
        const bool panel = w == list1_ || w == items_ || w == text1_ || w == txt_ ||
                           wb_->isAncestorOf(w);
        const bool window_itself = w == this && (!focus || focus->window() != this);
        if (panel || window_itself) return HandleKey(static_cast<QKeyEvent*>(event));
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::HandleKey(QKeyEvent* e) {
    const bool html = !wb_->isHidden();
    switch (e->key()) {
        case Qt::Key_Home:
            html ? wb_->ScrollTo(0) : txt_->ScrollHome();
            return true;
        case Qt::Key_End:
            html ? wb_->ScrollTo(99999999) : txt_->ScrollEnd();
            return true;
        case Qt::Key_PageUp:
            html ? wb_->ScrollBy(-10) : txt_->ScrollLines(-1);
            return true;
        case Qt::Key_PageDown:
            html ? wb_->ScrollBy(10) : txt_->ScrollLines(1);
            return true;
        default:
            break;
    }
    // Menu shortcuts and modifier chords are the menus' business.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const int code = KeyCode(e);
    if (game_->Waiting()) {
        if (code) game_->KeyPressed(code);
        return false;
    }
    if (code == 13 && list1_->count() > 0 && list1_->currentRow() >= 0 &&
        !list1_->selectedItems().isEmpty()) {
        ChooseButton(list1_->currentRow() + 1);
        return true;
    }
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (!keypad && e->key() >= Qt::Key_1 && e->key() <= Qt::Key_9) {
        const int d = e->key() - Qt::Key_0;
        if (list1_->count() >= d) {
            list1_->setCurrentRow(d - 1);
            if (list1_->currentRow() == d - 1) ChooseButton(d);
        }
        return true;
    }
    if (code) game_->KeyPressed(code);
    return false;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (DropUrls(event->mimeData()->urls())) event->acceptProposedAction();
}

bool MainWindow::DropUrls(const QList<QUrl>& urls) {
    // Exactly one file opens; two or more open nothing.
    if (urls.size() != 1 || !urls.front().isLocalFile()) return false;
    const QString path = urls.front().toLocalFile();
    QTimer::singleShot(0, this, [this, path] { OpenFile(path); });
    return true;
}

void MainWindow::FocusBack() {
    if (!text1_->isHidden()) {
        text1_->setFocus();
    } else {
        list1_->setFocus();
    }
}

// ---------------------------------------------------------------- verbs

void MainWindow::OpenQuest(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    game_->OpenQuest(ToPath(QFileInfo(path).absoluteFilePath()));
}

void MainWindow::OpenFile(const QString& path) {
    if (!IsSavedGamePath(path)) {
        OpenQuest(path);
        return;
    }
    if (!QFileInfo(path).isFile()) return;
    QStringList recent;
    for (const std::string& quest : recent_.SavedPaths()) recent << QString::fromStdString(quest);
    const QString quest = QuestOfSavedGame(path, recent);
    if (quest.isEmpty()) {
        dialogs_->Message(this,
                          QString::fromUtf8("Не найден квест, к которому относится сохранённая "
                                            "игра «%1». Откройте квест, а затем загрузите игру "
                                            "через «Файл → Загрузить игру».")
                              .arg(QFileInfo(path).fileName()),
                          48, QString::fromUtf8("Таврин"));
        return;
    }
    // Restored as soon as the quest's first run stops or waits: a restore supersedes a
    // waiting run, so a quest that starts by asking does not hold the saved game back.
    const std::filesystem::path saved = ToPath(QFileInfo(path).absoluteFilePath());
    QTimer::singleShot(0, this, [this, saved] { game_->RestoreGame(saved); });
    OpenQuest(quest);
}

void MainWindow::ChooseButton(int row) {
    if (row < 1 || row > list1_->count()) return;
    game_->ChooseButton(row);
    if (closing_ || clk_->isChecked()) return;
    // The chosen row again when it is still there, else the first.
    if (row <= list1_->count()) {
        list1_->setCurrentRow(row - 1);
    } else if (list1_->count() > 0) {
        list1_->setCurrentRow(0);
    }
}

void MainWindow::BeginInput() {
    text1_->setText(">");
    text1_->show();
    list1_->setEnabled(false);
    items_->setEnabled(false);
    file_->setEnabled(false);
    LayOutPanes();
    text1_->setFocus();
    text1_->setCursorPosition(text1_->text().size());
}

void MainWindow::EnterInput() {
    if (text1_->isHidden()) return;
    const QString text = text1_->text();
    text1_->hide();
    list1_->setEnabled(true);
    items_->setEnabled(true);
    file_->setEnabled(true);
    LayOutPanes();
    game_->CompleteInput(ToQuest(text));
    if (closing_) return;
    list1_->setFocus();
    if (list1_->count() > 0) list1_->setCurrentRow(0);
}

void MainWindow::ResetActionsMenu() {
    for (QAction* a : inv_actions_) {
        inventar_->removeAction(a);
        a->deleteLater();
    }
    inv_actions_.clear();
    inventar_empty_->setVisible(true);
}

void MainWindow::PrepareActions() {
    ResetActionsMenu();
    const int row = items_->currentRow();
    if (row < 0) return;
    int n = 0;
    for (const std::string& name : game_->Actions(row)) {
        QAction* a = inventar_->addAction(FromQuest(name));
        a->setObjectName(QString("invS%1").arg(++n));
        inv_actions_.push_back(a);
    }
    if (!inv_actions_.isEmpty()) inventar_empty_->setVisible(false);
}

void MainWindow::RunAction(QAction* action) {
    const int row = items_->currentRow();
    if (row < 0) return;
    game_->RunAction(row, ToQuest(action->text()));
}

void MainWindow::LoadGameDialog() {
    const QString file = dialogs_->OpenFile(this, QString::fromUtf8("Загрузить квест"),
                                            FromPath(options_.places.quests_folder),
                                            QString::fromUtf8("Сохранения квестов (*.qsv)"));
    if (!file.isEmpty() && QFileInfo(file).isFile()) game_->RestoreGame(ToPath(file));
}

void MainWindow::LoadQuestDialog() {
    const QString file = dialogs_->OpenFile(
        this, QString::fromUtf8("Загрузить квест"), FromPath(options_.places.quests_folder),
        QString::fromUtf8("Все поддерживаемые типы квестов (*.qst *.qs1 *.qs3)"));
    OpenQuest(file);
}

void MainWindow::SetDialogs(std::unique_ptr<Dialogs> dialogs) { dialogs_ = std::move(dialogs); }

}  // namespace tavrin::ui
