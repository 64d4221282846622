/*
 * Joins the console widget, the runner and the folder watch in one window. The first show queues
 * FormShow, which settles the game path, starts the watch, then the runner, and sets started_;
 * until then the input handlers do nothing. Handled keys and clicks go to the runner and are
 * followed by updateReadOnly(), while changes to the game's folder are gathered into one queued
 * reload check.
 */
#include "runner/ui/main_win.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>

#include "common/ui/accessibility.h"

TMainWin::TMainWin(const QString& gamePath, QWidget* parent)
    : QMainWindow(parent), gamePath_(gamePath) {
    setObjectName("MainWin");
    setWindowTitle("Orvane");
    move(159, 111);
    resize(583, 410);

    Console = new ConsoleEdit(this);
    setCentralWidget(Console);
    Console->onKeyDown = [this](QKeyEvent* e) { return ConsoleKeyDown(e); };
    Console->onMouseDownUp = [this](QMouseEvent* e) { ConsoleMouseDown(e); };
    Console->onUrlClick = [this](QMouseEvent* e) { return ConsoleURLClick(e); };

    OpenDialog = new QFileDialog(this);
    OpenDialog->setObjectName("OpenDialog");
    OpenDialog->setNameFilter("Lua files (*.lua)");
    OpenDialog->setFileMode(QFileDialog::ExistingFile);

    runner_ = std::make_unique<orvane::Runner>(*Console);
    // The game's answer is spoken while the caret stays at the prompt; the start's text
    // follows the window's title.
    announcer_ = new common::ui::Announcer(this, common::ui::Announcer::Inactive::kHold);
    Console->onOutputComplete = [this](const QString& text) { announcer_->Announce(text); };

    // Keyboard moves into past output protect it as a click there does.
    auto protect = [this] {
        // The caret can move before FormShow has started the runner, so such signals are ignored.
        if (started_) runner_->updateReadOnly();
    };
    connect(Console, &QTextEdit::cursorPositionChanged, this, protect);
    connect(Console, &QTextEdit::selectionChanged, this, protect);
    // The reload check runs once pending events are handled, so never inside a command.
    connect(&watch_, &FolderWatch::changed, this, [this] {
        // A burst of changed() signals gives one check: the first queues it, the rest return here
        // until ApplicationEvents1Idle clears the flag.
        if (idleQueued_) return;
        idleQueued_ = true;
        QTimer::singleShot(0, this, &TMainWin::ApplicationEvents1Idle);
    });
}

TMainWin::~TMainWin() {
    // The runner was given a reference to Console and a pointer to watch_. Members are destroyed
    // in reverse order, which would take watch_ first, so the runner is released here while both
    // still exist.
    FormDestroy();
}

void TMainWin::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // A window gets a show event each time it is shown again; only the first may start the game.
    // The zero timer lets this event finish before FormShow opens a modal dialog.
    if (!shown_) {
        shown_ = true;
        QTimer::singleShot(0, this, &TMainWin::FormShow);
    }
}

void TMainWin::FormShow() {
    // This is a public slot, so a direct call may come before the queued one; whichever comes
    // second finds the game started and returns.
    if (started_) return;
    QString path = gamePath_;
    if (path.isEmpty()) {
        if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty()) {
            close();
            QCoreApplication::quit();
            return;
        }
        path = OpenDialog->selectedFiles().constFirst();
    }
    gamePath_ = path;
    watch_.start(path);
    runner_->start(QFile::encodeName(path).toStdString(), &watch_);
    started_ = true;
    runner_->updateReadOnly();
    Console->setFocus();
    emit startedUp();
}

void TMainWin::ApplicationEvents1Idle() {
    // Cleared before the check, so a change noticed during it can queue another.
    idleQueued_ = false;
    if (started_) runner_->reloadCheck();
}

void TMainWin::FormDestroy() {
    runner_.reset();  // closes the Lua state
    watch_.stop();
}

bool TMainWin::ConsoleKeyDown(QKeyEvent* e) {
    if (!started_) return false;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // The links from the keyboard: the menu key or Shift+F10.
    if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && shift)) {
        QMenu* menu = linksMenu();
        // constFirst() below needs at least one action, so without links the key is consumed and
        // no menu opens.
        if (menu->isEmpty()) return true;
        menu->popup(Console->viewport()->mapToGlobal(Console->cursorRect().bottomLeft()));
        menu->setActiveAction(menu->actions().constFirst());  // named by the reader at once
        return true;
    }
    orvane::Key key;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key = orvane::Key::Enter;
            break;
        case Qt::Key_Backspace:
            key = orvane::Key::Backspace;
            break;
        case Qt::Key_Left:
            key = orvane::Key::Left;
            break;
        case Qt::Key_Up:
            key = orvane::Key::Up;
            break;
        case Qt::Key_Down:
            key = orvane::Key::Down;
            break;
        case Qt::Key_Home:
            key = orvane::Key::Home;
            break;
        case Qt::Key_End:
            key = orvane::Key::End;
            break;
        default:
            return false;
    }
    // The runner decides first; Ctrl+Backspace is handled here only when the runner leaves the key
    // alone.
    bool consumed = runner_->keyDown(key, shift);
    if (!consumed && key == orvane::Key::Backspace && (e->modifiers() & Qt::ControlModifier) &&
        !Console->isReadOnly() && !Console->textCursor().hasSelection()) {
        // A word back, but never past the prompt.
        QTextCursor c = Console->textCursor();
        c.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
        // The anchor stays at the caret while the other end is held at the prompt. With input
        // starting at 20, the caret at 23 and the word at 18, the selection becomes 20 to 23 and
        // three characters go.
        if (c.position() < runner_->inputStart())
            c.setPosition(runner_->inputStart(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
        consumed = true;
    }
    if (consumed) runner_->updateReadOnly();
    return consumed;
}

QMenu* TMainWin::linksMenu() {
    // One menu is kept as a child of the window, found by its object name and refilled at each
    // call.
    auto* menu = findChild<QMenu*>("links");
    if (!menu) {
        menu = new QMenu(QString::fromUtf8("Ссылки"), this);
        menu->setObjectName("links");
    }
    menu->clear();
    QSet<QString> listed;
    const auto runs = Console->linkRuns();
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (listed.contains(run->text)) continue;
        listed.insert(run->text);
        // Copied because the action fires after this method has returned and the list of runs is
        // gone.
        const int position = run->position;
        // A single & in an action's text marks a shortcut letter, so "A & B" must be passed as "A
        // && B" to be shown whole.
        menu->addAction(QString(run->text).replace('&', "&&"), this, [this, position] {
            runner_->clickLink(position);
            runner_->updateReadOnly();
        });
    }
    return menu;
}

void TMainWin::ConsoleMouseDown(QMouseEvent*) {
    if (started_) runner_->updateReadOnly();
}

bool TMainWin::ConsoleURLClick(QMouseEvent* e) {
    if (!started_) return false;
    int pos = Console->characterAt(e->position().toPoint());
    if (pos < 0 || !Console->isLink(pos)) return false;
    runner_->clickLink(pos);
    runner_->updateReadOnly();
    return true;
}
