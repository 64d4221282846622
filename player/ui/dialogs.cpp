/*
 * Implements the dialogs with Qt's own. The modal methods block and return the answer, while the
 * Open ones create a dialog on the heap, return at once and deliver the answer from its finished
 * signal. Those dialogs delete themselves once closed, so nothing may keep a pointer to them.
 */
#include "player/ui/dialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "player/engine/port.h"
#include "player/ui/message_box.h"

namespace tavrin::ui {

QString Dialogs::OpenFile(QWidget* owner, const QString& title, const QString& folder,
                          const QString& filter) {
    return QFileDialog::getOpenFileName(owner, title, folder, filter);
}

QString Dialogs::SaveFile(QWidget* owner, const QString& title, const QString& folder,
                          const QString& filter) {
    return QFileDialog::getSaveFileName(owner, title, folder, filter);
}

// The ok flag is needed because getFont returns a font on cancel too.
std::optional<QFont> Dialogs::ChooseFont(QWidget* owner, const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, owner);
    if (!ok) return std::nullopt;
    return font;
}

// Cancelling and accepting an empty line both give empty text, so a caller can't tell them apart.
QString Dialogs::AskText(QWidget* owner, const QString& prompt, const QString& title) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

void Dialogs::OpenMessage(QWidget* owner, const QString& text, int style, const QString& title,
                          std::function<void(int)> answered) {
    QMessageBox* box = MakeMessageBox(owner, text, style, title);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is still alive here, as deletion on close is deferred, so its pressed button can be
    // read. An empty answered is accepted.
    QObject::connect(box, &QDialog::finished, box, [box, style, answered = std::move(answered)] {
        if (answered) answered(PressedIn(*box, style));
    });
    box->open();
}

void Dialogs::OpenAskText(QWidget* owner, const QString& prompt, const QString& title,
                          std::function<void(QString)> answered) {
    auto* dialog = new QInputDialog(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setLabelText(prompt);
    // Here answered is called without a check, so it must hold a function. It is called on cancel
    // too, with empty text.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answered = std::move(answered)](int result) {
                         answered(result == QDialog::Accepted ? dialog->textValue() : QString());
                     });
    dialog->open();
}

void Dialogs::OpenSaveFile(QWidget* owner, const QString& title, const QString& folder,
                           const QString& filter, std::function<void(QString)> answered) {
    auto* dialog = new QFileDialog(owner, title, folder, filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answered = std::move(answered)](int result) {
                         const QStringList files = dialog->selectedFiles();
                         // The dialog may report a selected name even when it was cancelled, so
                         // the result decides; the empty check keeps front() valid.
                         answered(result == QDialog::Accepted && !files.isEmpty() ? files.front()
                                                                                  : QString());
                     });
    dialog->open();
}

}  // namespace tavrin::ui
