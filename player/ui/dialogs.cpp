#include "player/ui/dialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace tavrin::ui {

QString QtDialogs::OpenFile(QWidget* owner, const QString& title, const QString& folder,
                            const QString& filter) {
    return QFileDialog::getOpenFileName(owner, title, folder, filter);
}

QString QtDialogs::SaveFile(QWidget* owner, const QString& title, const QString& folder,
                            const QString& filter) {
    return QFileDialog::getSaveFileName(owner, title, folder, filter);
}

std::optional<QFont> QtDialogs::ChooseFont(QWidget* owner, const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, owner);
    if (!ok) return std::nullopt;
    return font;
}

int QtDialogs::Message(QWidget* owner, const QString& text, int style, const QString& title) {
    using B = QMessageBox::StandardButton;
    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setText(text);
    switch (style & 0x70) {
        case msgbox::kCritical: box.setIcon(QMessageBox::Critical); break;
        case msgbox::kQuestion: box.setIcon(QMessageBox::Question); break;
        case msgbox::kExclamation: box.setIcon(QMessageBox::Warning); break;
        case msgbox::kInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    QMessageBox::StandardButtons buttons;
    switch (style & msgbox::kButtonsMask) {
        case msgbox::kOkCancel: buttons = B::Ok | B::Cancel; break;
        case msgbox::kAbortRetryIgnore: buttons = B::Abort | B::Retry | B::Ignore; break;
        case msgbox::kYesNoCancel: buttons = B::Yes | B::No | B::Cancel; break;
        case msgbox::kYesNo: buttons = B::Yes | B::No; break;
        case msgbox::kRetryCancel: buttons = B::Retry | B::Cancel; break;
        default: buttons = B::Ok; break;
    }
    box.setStandardButtons(buttons);
    switch (box.exec()) {
        case B::Cancel: return msgbox::kPressedCancel;
        case B::Abort: return msgbox::kPressedAbort;
        case B::Retry: return msgbox::kPressedRetry;
        case B::Ignore: return msgbox::kPressedIgnore;
        case B::Yes: return msgbox::kPressedYes;
        case B::No: return msgbox::kPressedNo;
        case B::Ok: return msgbox::kPressedOk;
        default:  // closed by Escape or the frame's close button
            return buttons.testFlag(B::Cancel) ? msgbox::kPressedCancel
                   : buttons.testFlag(B::No)   ? msgbox::kPressedNo
                                               : msgbox::kPressedOk;
    }
}

std::optional<QString> QtDialogs::AskText(QWidget* owner, const QString& prompt,
                                          const QString& title, const QString& initial) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok) return std::nullopt;
    return text;
}

QString QtFilter(std::string_view pipes) {
    const QStringList parts = QString::fromUtf8(pipes.data(), static_cast<qsizetype>(pipes.size()))
                                  .split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) continue;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the last parentheses of the description.
        const QString tail = QStringLiteral("(") + patterns + QLatin1Char(')');
        filters << (parts[i].endsWith(tail) ? parts[i] : parts[i] + QLatin1Char(' ') + tail);
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace tavrin::ui
