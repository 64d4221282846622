/*
 * Carries out the game's calls directly on the main window's widgets, converting at the border
 * between Windows-1251 and Unicode, twips and pixels, BGR integers and colours. Answers such as
 * the HTML mode, the button count and the caption are read back from the widgets. ProcessEvents,
 * Sleep and the network wait can run the event loop inside a call from the game, so user events
 * may be handled before that call returns. The window's closing_ flag keeps such waits from
 * starting once it has closed.
 */
#include "player/ui/window_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "player/ui/audio.h"
#include "player/ui/game.h"
#include "player/ui/html_pane.h"
#include "player/ui/main_window.h"
#include "player/ui/network_wait.h"
#include "player/ui/output_pane.h"
#include "player/ui/panels.h"
#include "player/ui/picture_window.h"
#include "player/ui/units.h"

namespace tavrin::ui {

// Text and colour go to the pane as the quest gave them; unlike button captions, neither is
// converted here.
void WindowView::AppendOutput(std::string_view text, std::int32_t colour) {
    w_.txt_->Append(text, colour);
}
void WindowView::FlushOutput() { w_.txt_->Flush(); }
void WindowView::ClearOutput() { w_.txt_->Clear(); }
std::string WindowView::VisibleText() { return w_.txt_->VisibleText(); }

void WindowView::AddButton(std::string_view caption) { w_.list1_->addItem(FromQuest(caption)); }
void WindowView::ClearButtons() { w_.list1_->clear(); }
int WindowView::ButtonCount() { return w_.list1_->count(); }

void WindowView::ShowInventory(const std::vector<std::string>& rows) {
    // Clearing the list loses the selection, so it is put back by position, not by text. With row
    // 2 selected, a new list of three rows selects row 2 again, while a list of two rows gets no
    // selection back.
    const int current = w_.items_->currentRow();
    w_.items_->clear();
    for (const std::string& row : rows) w_.items_->addItem(FromQuest(row));
    if (current >= 0 && current < w_.items_->count()) w_.items_->setCurrentRow(current);
}

void WindowView::SetInventoryVisible(bool on) { w_.SetInventoryShown(on); }

// The pane's own hidden flag is read, so the mode is still reported correctly while the main
// window is not on screen.
bool WindowView::IsHtmlMode() { return !w_.wb_->isHidden(); }

void WindowView::SetHtmlMode(bool on) {
    w_.wb_->setVisible(on);
    w_.txt_->setVisible(!on);
}

void WindowView::ShowHtmlFile(const std::filesystem::path& file) { w_.wb_->ShowFile(FromPath(file)); }

void WindowView::BeginInput() { w_.BeginInput(); }

std::string WindowView::AskText(std::string_view prompt, std::string_view title) {
    // The answer is the return value, so the game's call waits here until the dialog is done.
    return ToQuest(w_.dialogs_->AskText(&w_, FromQuest(prompt), FromQuest(title)));
}

int WindowView::ShowMessage(std::string_view text, int style, std::string_view title) {
    return w_.dialogs_->Message(&w_, FromQuest(text), style, FromQuest(title));
}

std::filesystem::path WindowView::AskSaveFile(const std::filesystem::path& folder) {
    (void)folder;  // saved games go to the player's quests folder, which survives an uninstall
    std::error_code ec;
    // An error is ignored; the dialog opens even if the folder could not be made.
    std::filesystem::create_directories(w_.options_.places.quests_folder, ec);
    const QString file = w_.dialogs_->SaveFile(&w_, QString::fromUtf8("Сохранить игру"),
                                               FromPath(w_.options_.places.quests_folder),
                                               QString::fromUtf8("Сохранения квестов (*.qsv)"));
    // An empty path tells the caller that the save was cancelled.
    return file.isEmpty() ? std::filesystem::path() : ToPath(file);
}

bool WindowView::OptionOn(std::string_view item) {
    // Options are menu actions found by object name. An unknown name or an action that is not
    // checkable counts as off.
    QAction* a = w_.findChild<QAction*>(QString::fromStdString(std::string(item)));
    return a && a->isChecked();
}

void WindowView::PlaySound(const std::filesystem::path& file) { w_.audio_->PlaySound(file); }
void WindowView::StopSound() { w_.audio_->StopSound(); }
void WindowView::PlayMusic(const std::filesystem::path& file) { w_.audio_->PlayMusic(file); }
void WindowView::StopMusic() { w_.audio_->StopMusic(); }
bool WindowView::MusicPlaying() { return w_.audio_->MusicPlaying(); }

void WindowView::SetWindowSize(std::int32_t height_twips, std::int32_t width_twips) {
    // Zero keeps that dimension: a height of 0 with a width of 9600 changes only the width. Height
    // comes first in the parameters, but resize takes the width first.
    const int h = height_twips ? w_.PxY(height_twips) : w_.height();
    const int wd = width_twips ? w_.PxX(width_twips) : w_.width();
    w_.resize(wd, h);
}

void WindowView::SetPanelColours(std::int32_t fore, std::int32_t back) {
    w_.ApplyPanelColours(ColourFromBgr(fore), ColourFromBgr(back));
}

void WindowView::SetWindowPicture(const std::filesystem::path& file) {
    QPixmap pixmap;
    if (!pixmap.load(FromPath(file))) return;  // the previous picture stays
    QPalette p = w_.client_->palette();
    // A pixmap brush is tiled when the widget is larger than the picture. A plain child widget
    // does not paint its own background unless auto-fill is on, so both settings are needed.
    p.setBrush(QPalette::Window, QBrush(pixmap));
    w_.client_->setPalette(p);
    w_.client_->setAutoFillBackground(true);
}

void WindowView::SetMainPicture(const std::optional<std::filesystem::path>& file) {
    // No file is passed on as an absent value, distinct from an empty path.
    w_.form1_->SetMainPicture(file ? std::optional<QString>(FromPath(*file)) : std::nullopt);
}

void WindowView::SetOverlay(int n, const std::optional<std::filesystem::path>& file, bool shown,
                            float left, float top) {
    w_.form1_->SetOverlay(n, file ? std::optional<QString>(FromPath(*file)) : std::nullopt, shown,
                          left, top);
}

void WindowView::SetPictureWindowFrame(const std::optional<std::string>& caption) {
    w_.form1_->SetFrame(caption ? std::optional<QString>(FromQuest(*caption)) : std::nullopt);
}

void WindowView::ShowPictureWindow() {
    PictureWindow* form = w_.form1_;
    // A property that was never set reads as false, so the first showing needs no set-up.
    if (!form->property("placed").toBool()) {
        // First shown at the main window's upper right corner; the user moves it from there.
        const QRect r = w_.frameGeometry();
        // Lines up the right edges: with the main window from 100 to 899 and a form 300 wide, the
        // left edge lands at 599. A form 1000 wide would give -101, so it starts at the main
        // window's left edge, 100.
        form->move(std::max(r.left(), r.right() - form->width()), r.top());
        form->setProperty("placed", true);
    }
    form->show();
}
void WindowView::HidePictureWindow() { w_.form1_->hide(); }

std::string WindowView::Caption() { return ToQuest(w_.windowTitle()); }
void WindowView::SetCaption(std::string_view caption) { w_.setWindowTitle(FromQuest(caption)); }

void WindowView::EnableGameMenus() {
    w_.new_game_->setEnabled(true);
    w_.load_game_->setEnabled(true);
}

void WindowView::ProcessEvents() {
    // After the window closed the game is over: a run still unwinding waits for nothing.
    if (w_.closing_) return;
    // User input is included, so a click or a close can be handled in the middle of the game's
    // call; state read before it may be out of date afterwards.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool WindowView::KeepWaitingForNetwork() {
    // Passes this class's ProcessEvents and not Qt's own, so the closing check applies to the
    // network wait as well.
    return PumpWhileNetworkWaits([this] { ProcessEvents(); });
}

void WindowView::Sleep(int ms) {
    if (w_.closing_) return;
    // The wait runs the event loop, so the window stays alive while a quest pauses.
    QEventLoop loop;
    // The timer has to be set before exec, which does not return until the loop is told to quit.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Undoes what a quest may have done to the view. The picture window's "placed" mark is left alone,
// so it reappears where the user last had it.
void WindowView::ResetView() {
    SetHtmlMode(false);
    w_.form1_->ClearAll();
    w_.form1_->hide();
    w_.audio_->StopSound();
    w_.audio_->StopMusic();
    w_.client_->setAutoFillBackground(false);
    // An empty palette lets the client area inherit its parent's colours again and drops the
    // picture brush.
    w_.client_->setPalette(QPalette());
    w_.ResetActionsMenu();
}

void WindowView::ApplyColours() { w_.ApplyScheme(w_.svet1_->isChecked()); }

void WindowView::AddRecentQuest(const std::filesystem::path& quest) {
    w_.recent_.Add(quest.string());
    // The menu is built from the list, so it has to be rebuilt after each addition.
    w_.BuildRecentMenu();
}

void WindowView::LoadQuestSettings(const std::filesystem::path& ini) {
    // Starting from a copy means that whatever the reader does not set keeps its present value.
    // ApplySettings gets both states, and nothing is applied when the reader returns false.
    const Settings before = w_.CurrentSettings();
    Settings after = before;
    // A quest's own file changes the look and the options, never the recent list.
    if (ReadSettingsFile(ini, after, nullptr)) w_.ApplySettings(before, after);
}

void WindowView::ShowError(std::string_view message) {
    w_.dialogs_->Message(&w_, FromQuest(message), 16, w_.windowTitle());
}

}  // namespace tavrin::ui
