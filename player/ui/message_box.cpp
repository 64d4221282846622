/*
 * Builds a Qt message box from a msgbox style number and later reads the user's answer back as a
 * msgbox number. MakeMessageBox keeps each button's answer on the button itself as a property, and
 * PressedIn takes it from the clicked button. Both need the same style: without a clicked button,
 * the answer comes from the style alone.
 */
#include "player/ui/message_box.h"

#include <QPushButton>

#include "player/engine/port.h"

namespace tavrin::ui {

namespace {
constexpr const char* kPressed = "pressed";
}  // namespace

QMessageBox* MakeMessageBox(QWidget* owner, const QString& text, int style, const QString& title) {
    auto* box = new QMessageBox(owner);
    box->setWindowTitle(title);
    box->setText(text);
    // The mask leaves only the icon bits; a value outside the four cases keeps the box without an
    // icon.
    switch (style & msgbox::kIconMask) {
        case msgbox::kCritical:
            box->setIcon(QMessageBox::Critical);
            break;
        case msgbox::kQuestion:
            box->setIcon(QMessageBox::Question);
            break;
        case msgbox::kExclamation:
            box->setIcon(QMessageBox::Warning);
            break;
        case msgbox::kInformation:
            box->setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    using R = msgbox::Button::Role;
    const std::span<const msgbox::Button> buttons = msgbox::ButtonsOf(style);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const msgbox::Button& b = buttons[i];
        const QMessageBox::ButtonRole role = b.role == R::kYes      ? QMessageBox::YesRole
                                             : b.role == R::kNo     ? QMessageBox::NoRole
                                             : b.role == R::kReject ? QMessageBox::RejectRole
                                                                    : QMessageBox::AcceptRole;
        QPushButton* button = box->addButton(
            QString::fromUtf8(b.caption.data(), static_cast<qsizetype>(b.caption.size())), role);
        button->setProperty(kPressed, b.pressed);
        if (i == msgbox::DefaultButtonOf(style)) box->setDefaultButton(button);
    }
    return box;
}

int PressedIn(const QMessageBox& box, int style) {
    if (const QAbstractButton* clicked = box.clickedButton()) {
        const QVariant pressed = clicked->property(kPressed);
        // A button without the property gives an invalid QVariant, whose toInt() would be 0, so it
        // falls through to the closed answer.
        if (pressed.isValid()) return pressed.toInt();
    }
    return msgbox::ClosedAnswerOf(style);
}

}  // namespace tavrin::ui
