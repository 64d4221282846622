#include "player/ui/dialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace tavrin::ui {

QString Dialogs::OpenFile(QWidget* owner, const QString& title, const QString& folder,
                          const QString& filter) {
    return QFileDialog::getOpenFileName(owner, title, folder, filter);
}

QString Dialogs::SaveFile(QWidget* owner, const QString& title, const QString& folder,
                          const QString& filter) {
    return QFileDialog::getSaveFileName(owner, title, folder, filter);
}

std::optional<QFont> Dialogs::ChooseFont(QWidget* owner, const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, owner);
    if (!ok) return std::nullopt;
    return font;
}

int Dialogs::Message(QWidget* owner, const QString& text, int style, const QString& title) {
    struct Choice {
        int code;
        const char* caption;
        QMessageBox::ButtonRole role;
    };
    using R = QMessageBox::ButtonRole;
    static const std::vector<std::vector<Choice>> kSets = {
        {{1, "ОК", R::AcceptRole}},
        {{1, "ОК", R::AcceptRole}, {2, "Отмена", R::RejectRole}},
        {{3, "Прервать", R::RejectRole}, {4, "Повтор", R::AcceptRole}, {5, "Пропустить", R::AcceptRole}},
        {{6, "Да", R::YesRole}, {7, "Нет", R::NoRole}, {2, "Отмена", R::RejectRole}},
        {{6, "Да", R::YesRole}, {7, "Нет", R::NoRole}},
        {{4, "Повтор", R::AcceptRole}, {2, "Отмена", R::RejectRole}},
    };
    std::size_t set = static_cast<std::size_t>(style & 7);
    if (set >= kSets.size()) set = 0;
    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setText(text);
    switch (style & 0x70) {
        case 16:
            box.setIcon(QMessageBox::Critical);
            break;
        case 32:
            box.setIcon(QMessageBox::Question);
            break;
        case 48:
            box.setIcon(QMessageBox::Warning);
            break;
        case 64:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    std::vector<std::pair<QAbstractButton*, int>> buttons;
    for (const Choice& c : kSets[set]) {
        buttons.emplace_back(box.addButton(QString::fromUtf8(c.caption), c.role), c.code);
    }
    // Default button: 256 the second, 512 the third.
    const std::size_t def = (style & 0x300) == 0x100 ? 1 : (style & 0x300) == 0x200 ? 2 : 0;
    if (def < buttons.size()) box.setDefaultButton(static_cast<QPushButton*>(buttons[def].first));
    box.exec();
    for (const auto& [button, code] : buttons) {
        if (box.clickedButton() == button) return code;
    }
    // Closed without a button: Cancel where there is one, else the first.
    for (const Choice& c : kSets[set]) {
        if (c.code == 2) return 2;
    }
    return kSets[set].front().code;
}

QString Dialogs::AskText(QWidget* owner, const QString& prompt, const QString& title) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

}  // namespace tavrin::ui
