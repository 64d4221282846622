/*
 * Shows the player's inventory rows and lets the player use an item through a popup menu of its
 * actions. A press or menu key on a row makes the list emit rowSelected, on which the panel asks
 * the session for that row's actions and refills the menu. popupAt must come after rowSelected,
 * since it opens the menu as it then stands. A chosen entry goes back to the session as an item
 * key and an action name, by way of the game's recorder.
 */
#include "player/ui/inventory_panel.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "common/ui/accessibility.h"
#include "player/engine/session.h"
#include "player/records/game_record.h"
#include "player/ui/units.h"

namespace tavrin::ui {

InventoryList::InventoryList(QWidget* parent) : QListWidget(parent) {
    setObjectName("lstItems");
    setAccessibleName(QString::fromUtf8("Инвентарь"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    common::ui::NameCurrentItemOnFocus(this);
    // The menu is opened by the press and key handlers below, so Qt's own context menu events are
    // left to the parent.
    setContextMenuPolicy(Qt::NoContextMenu);
}

void InventoryList::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The row under the pointer; a point outside every row selects nothing.
        const QPoint pos = event->position().toPoint();
        if (QListWidgetItem* item = itemAt(pos)) {
            setCurrentItem(item);
            emit rowSelected(row(item));
        }
        emit popupAt(event->globalPosition().toPoint(), false);
        return;
    }
    QListWidget::mousePressEvent(event);
    // The base class has already moved the current row, so the signal carries the row just
    // pressed.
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
        emit popupAt(viewport()->mapToGlobal(visualItemRect(currentItem()).center()), true);
        return;
    }
    QListWidget::keyPressEvent(event);
}

InventoryPanel::InventoryPanel(QWidget* client, Session& session)
    : QObject(client), session_(session), list_(new InventoryList(client)),
      menu_(new QMenu(QString::fromUtf8("Инвентарь"), client)) {
    list_->hide();
    menu_->setObjectName("inventar");
    placeholder_ = menu_->addAction(QString::fromUtf8("(пусто)"));
    placeholder_->setObjectName("mFileP7");
    placeholder_->setEnabled(false);
    connect(menu_, &QMenu::triggered, this, [this](QAction* a) {
        if (a != placeholder_) RunAction(a);
    });
    connect(list_, &InventoryList::rowSelected, this, [this](int) { PrepareActions(); });
    connect(list_, &InventoryList::popupAt, this, [this](const QPoint& p, bool keyboard) {
        menu_->popup(p);
        // Opened from the keyboard, the menu starts on its first entry, which the reader names.
        if (keyboard) menu_->setActiveAction(actions_.isEmpty() ? placeholder_ : actions_.front());
    });
    connect(list_, &InventoryList::released, this, &InventoryPanel::released);
}

void InventoryPanel::ShowRows(const std::vector<std::string>& rows) {
    const int current = list_->currentRow();
    list_->clear();
    for (const std::string& row : rows) list_->addItem(FromQuest(row));
    // clear() drops the selection, so it is put back by index, not by text: with row 3 current and
    // only 3 rows now, 3 < 3 fails and nothing is selected.
    if (current >= 0 && current < list_->count()) list_->setCurrentRow(current);
}

void InventoryPanel::ResetActions() {
    for (QAction* a : actions_) {
        menu_->removeAction(a);
        // Deletion waits for the event loop, so an action whose triggered signal is still being
        // handled stays valid until then.
        a->deleteLater();
    }
    actions_.clear();
    placeholder_->setVisible(true);
}

void InventoryPanel::PrepareActions() {
    ResetActions();
    const int row = list_->currentRow();
    if (row < 0) return;
    int n = 0;
    for (const std::string& name : session_.Actions(row)) {
        QAction* a = menu_->addAction(FromQuest(name));
        a->setObjectName(QString("invS%1").arg(++n));
        actions_.push_back(a);
    }
    // A row without actions keeps the disabled placeholder, so the menu is not blank.
    if (!actions_.isEmpty()) placeholder_->setVisible(false);
}

void InventoryPanel::RunAction(QAction* action) {
    const int row = list_->currentRow();
    if (row < 0) return;
    // The key and name are copied before the use runs, so they hold even if the rows or the menu
    // change during it.
    const std::string item = session_.ItemKey(row);
    const std::string name = ToQuest(action->text());
    const records::Action use =
        records::TextAction(records::Action::Kind::kUse, Cp1251ToUtf8(item + " " + name));
    // The callback performs the use and returns true only for kDone.
    records::TakeAction(recorder_, use, [&] {
        return session_.Use(item, name) == Session::UseResult::kDone;
    });
}

void InventoryPanel::SetColours(const QColor& fore, const QColor& back) {
    QPalette p = list_->palette();
    p.setColor(QPalette::Text, fore);
    p.setColor(QPalette::Base, back);
    list_->setPalette(p);
}

}  // namespace tavrin::ui
