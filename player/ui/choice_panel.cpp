/*
 * Turns mouse presses, digit keys, Enter and typed lines into session calls, and passes each one
 * through records::TakeAction with the recorder. Row numbers change base on the way: the list's
 * own rows, kept_row_ and row_after_run_ count from 0, while the choose signal, Choose and the
 * session call count from 1. Outside one-click mode, a row that should be selected while a run
 * waits is put aside in row_after_run_. Follow has to be called with the awaited state as it
 * changes, since it gives that row back after the run and shows or hides the input line.
 */
#include "player/ui/choice_panel.h"

#include <QMouseEvent>

#include "common/ui/accessibility.h"
#include "player/engine/session.h"
#include "player/records/game_record.h"
#include "player/ui/units.h"

namespace tavrin::ui {

ButtonList::ButtonList(QWidget* parent) : QListWidget(parent) {
    setObjectName("List1");
    setAccessibleName(QString::fromUtf8("Кнопки"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    common::ui::NameCurrentItemOnFocus(this);
}

void ButtonList::mousePressEvent(QMouseEvent* event) {
    if (count() == 0) {
        emit pressedEmpty();
        return;
    }
    // In one-click mode a press chooses the row under the pointer, or below the last row
    // the row that was selected.
    const int selected = selectedItems().isEmpty() ? -1 : currentRow();
    // The base class may move or clear the selection, so the selected row is read before this
    // call. With the second of three rows selected, a press below the last row finds no item and
    // emits choose(2); with nothing selected it emits nothing.
    QListWidget::mousePressEvent(event);
    if (!one_click_) return;
    const QListWidgetItem* under = itemAt(event->position().toPoint());
    const int chosen = under ? row(under) : selected;
    if (chosen >= 0) emit choose(chosen + 1);
}

void ButtonList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (currentRow() >= 0 && !selectedItems().isEmpty()) emit choose(currentRow() + 1);
}

InputLine::InputLine(QWidget* parent) : QLineEdit(parent) {
    setObjectName("Text1");
    setAccessibleName(QString::fromUtf8("Ввод"));
}

// Both widgets are children of client, which deletes them, so the panel holds plain pointers. The
// input line is hidden explicitly because input_shown() reads that hidden flag as the panel's
// state.
ChoicePanel::ChoicePanel(QWidget* client, Session& session)
    : QObject(client), session_(session), buttons_(new ButtonList(client)), input_(new InputLine(client)) {
    input_->hide();
    connect(buttons_, &ButtonList::choose, this, &ChoicePanel::Choose);
    // The lambda reads recorder_ at the moment of the press, so a recorder set or removed later is
    // respected.
    connect(buttons_, &ButtonList::pressedEmpty, this, [this] {
        records::TakeAction(recorder_, records::NumberAction(records::Action::Kind::kKey, 13),
                            [this] { return session_.PressKey(13); });
    });
    connect(input_, &QLineEdit::returnPressed, this, &ChoicePanel::EnterInput);
}

void ChoicePanel::ShowButtons(const std::vector<std::string>& rows) {
    // Kept across a stop without buttons, as a choice clears them before its pause.
    if (buttons_->currentRow() >= 0) kept_row_ = buttons_->currentRow();
    // Clearing the list loses its current row, so kept_row_ has to be taken before this.
    buttons_->clear();
    for (const std::string& row : rows) buttons_->addItem(FromQuest(row));
    // Enter chooses the button the keyboard is on, which the screen reader names.
    if (one_click_ || rows.empty()) return;
    // A kept row past the new end falls back to the first: with kept_row_ 2 and two new rows, row
    // 0 is selected.
    SelectWhenTheRunEnds(kept_row_ < buttons_->count() ? kept_row_ : 0);
}

// Either selects the row now or, while a run waits, puts it aside and leaves the list without a
// current row. The range is checked only when the row is really selected, as the list may have
// other rows by then.
void ChoicePanel::SelectWhenTheRunEnds(int row) {
    if (session_.screen().awaited().run != Awaited::Run::kNone) {
        // Enter pressed to hurry a pause must not choose.
        if (buttons_->currentRow() >= 0) kept_row_ = buttons_->currentRow();
        row_after_run_ = row;
        // Without a current row, ChooseByKey does not take Enter and returns false.
        buttons_->setCurrentRow(-1);
        return;
    }
    // -1 means that no row is put aside; without this reset each later Follow would move the
    // selection back here.
    row_after_run_ = -1;
    if (row >= 0 && buttons_->count() > 0)
        buttons_->setCurrentRow(row < buttons_->count() ? row : 0);
}

bool ChoicePanel::Follow(const Awaited& awaited) {
    if (awaited.run == Awaited::Run::kNone) {
        if (row_after_run_ >= 0) SelectWhenTheRunEnds(row_after_run_);
    } else if (buttons_->currentRow() >= 0 && !one_click_) {
        // A row can become current while the run waits, for instance by a click; it is put aside
        // in the same way and comes back afterwards.
        SelectWhenTheRunEnds(buttons_->currentRow());
    }
    // Taken before the line is shown or hidden, so that the result tells a change from an
    // unchanged state.
    const bool was_shown = input_shown();
    if (!awaited.input_line) {
        input_->hide();
        return was_shown;
    }
    // The serial tells a new input from the one already on show. For the same serial the text,
    // focus and cursor are left alone, so repeated calls don't disturb typing.
    if (awaited.run == Awaited::Run::kInput && awaited.serial != input_serial_) {
        input_serial_ = awaited.serial;
        // A run that asks again over a superseded input keeps what was typed.
        if (!was_shown) input_->setText(">");
        input_->show();
        input_->setFocus();
        input_->setCursorPosition(input_->text().size());
    } else {
        input_->show();
    }
    return !was_shown;
}

void ChoicePanel::Choose(int row) {
    if (row < 1 || row > buttons_->count()) return;
    records::TakeAction(recorder_, records::NumberAction(records::Action::Kind::kChoose, row),
                        [this, row] { return session_.ChooseButton(row); });
    if (one_click_) return;
    // The session call may have changed the rows. After Choose(3) with only two buttons left,
    // index 2 is out of range and the first row is selected.
    SelectWhenTheRunEnds(row - 1);
}

// Returns true for a main keyboard digit even when no such button exists: with three buttons, 7 is
// taken and chooses nothing. Enter without a selected row is left to the caller.
bool ChoicePanel::ChooseByKey(int key, bool keypad) {
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && buttons_->count() > 0 &&
        buttons_->currentRow() >= 0 && !buttons_->selectedItems().isEmpty()) {
        Choose(buttons_->currentRow() + 1);
        return true;
    }
    if (keypad || key < Qt::Key_1 || key > Qt::Key_9) return false;
    // The digit key codes are consecutive, so Key_3 gives 3, which is list row 2 and button 3.
    const int d = key - Qt::Key_0;
    if (buttons_->count() >= d) {
        buttons_->setCurrentRow(d - 1);
        if (buttons_->currentRow() == d - 1) Choose(d);
    }
    return true;
}

void ChoicePanel::EnterInput() {
    if (!input_shown()) return;
    const QString line = input_->text();
    // Reset before the session gets the line: if that call starts another input, Follow finds the
    // line still shown and doesn't set its text.
    input_->setText(">");
    // The walkthrough's input line goes without the prompt the line starts with.
    const std::string typed = ToQuest(line);
    // For ">north" the record gets "north" while the session gets the whole ">north".
    const records::Action input = records::TextAction(
        records::Action::Kind::kInput,
        Cp1251ToUtf8(std::string_view(typed).substr(typed.starts_with('>') ? 1 : 0)));
    records::TakeAction(recorder_, input, [&] { return session_.TypeInput(typed); });
    // A new input may have begun the line again; else the buttons take the keyboard.
    if (input_shown()) return;
    buttons_->setFocus();
    if (buttons_->count() > 0) buttons_->setCurrentRow(0);
}

// The flag is held twice and must change together: the list uses it to choose on a press, the
// panel to leave rows unselected.
void ChoicePanel::SetOneClick(bool on) {
    one_click_ = on;
    buttons_->SetOneClick(on);
}

void ChoicePanel::SetColours(const QColor& fore, const QColor& back) {
    for (QWidget* w : {static_cast<QWidget*>(buttons_), static_cast<QWidget*>(input_)}) {
        // Changing a copy of the widget's own palette keeps its other colour roles.
        QPalette p = w->palette();
        p.setColor(QPalette::Text, fore);
        p.setColor(QPalette::Base, back);
        w->setPalette(p);
    }
}

void ChoicePanel::SetButtonsFont(const QFont& font) {
    buttons_->setFont(font);
    input_->setFont(font);
}

void ChoicePanel::FocusBack() {
    if (input_shown()) {
        input_->setFocus();
    } else {
        buttons_->setFocus();
    }
}

}  // namespace tavrin::ui
