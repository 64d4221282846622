/*
 * Turns mouse and key presses on two lists into signals, and names the input line for lookup and
 * screen readers. Where a press goes on to QListWidget, that comes first, so that the current row
 * is up to date when a signal carries it. ButtonList counts rows from 1, InventoryList from 0.
 */
#include "player/ui/panels.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tavrin::ui {

ButtonList::ButtonList(QWidget* parent) : QListWidget(parent) {
    setObjectName("List1");
    setAccessibleName(QString::fromUtf8("Кнопки"));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ButtonList::mousePressEvent(QMouseEvent* event) {
    if (count() == 0) {
        emit pressedEmpty();
        return;
    }
    QListWidget::mousePressEvent(event);
    // The current row survives a press on empty space, so the pointer must also be over an item.
    // The first row goes out as 1.
    if (one_click_ && currentRow() >= 0 && itemAt(event->position().toPoint()))
        emit choose(currentRow() + 1);
}

void ButtonList::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (currentRow() >= 0 && !selectedItems().isEmpty()) emit choose(currentRow() + 1);
}

InventoryList::InventoryList(QWidget* parent) : QListWidget(parent) {
    setObjectName("lstItems");
    setAccessibleName(QString::fromUtf8("Инвентарь"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void InventoryList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The row under the pointer; a point outside every row selects nothing.
        const QPoint pos = event->position().toPoint();
        if (QListWidgetItem* item = itemAt(pos)) {
            setCurrentItem(item);
            // Sent before popupAt, so the row is known when the menu is asked for.
            emit rowSelected(row(item));
        }
        emit popupAt(event->globalPosition().toPoint());
        return;
    }
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && currentRow() >= 0) emit rowSelected(currentRow());
}

void InventoryList::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    emit released();
}

void InventoryList::keyPressEvent(QKeyEvent* event) {
    // The actions menu from the keyboard: the menu key or Shift+F10 on the current row.
    const bool menu_key = event->key() == Qt::Key_Menu ||
                          (event->key() == Qt::Key_F10 && (event->modifiers() & Qt::ShiftModifier));
    if (menu_key && currentRow() >= 0) {
        emit rowSelected(currentRow());
        // With no pointer position to use, the menu is placed at the middle of the row, turned
        // from viewport to screen coordinates.
        emit popupAt(viewport()->mapToGlobal(visualItemRect(currentItem()).center()));
        return;
    }
    QListWidget::keyPressEvent(event);
}

InputLine::InputLine(QWidget* parent) : QLineEdit(parent) {
    setObjectName("Text1");
    setAccessibleName(QString::fromUtf8("Ввод"));
}

}  // namespace tavrin::ui
