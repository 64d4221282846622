/*
 * Mirrors a RecentQuests list into a fixed row of menu actions. The constructor creates the
 * actions once, and Rebuild copies paths and visibility into them, so a change to the list shows
 * only after Rebuild runs. A triggered action hands on its path through chosen.
 */
#include "player/ui/recent_menu.h"

#include <QAction>
#include <QMenu>

namespace tavrin::ui {

RecentMenu::RecentMenu(QMenu* menu, QAction* placeholder, RecentQuests& recent)
    : QObject(menu), recent_(recent), placeholder_(placeholder) {
    for (int i = 0; i < RecentQuests::kSize; ++i) {
        auto* a = new QAction(menu);
        a->setObjectName(QString("mLast%1").arg(i + 1));
        a->setVisible(false);
        menu->insertAction(placeholder_, a);
        connect(a, &QAction::triggered, this, [this, a] { emit chosen(a->data().toString()); });
        items_[static_cast<std::size_t>(i)] = a;
    }
    Rebuild();
}

void RecentMenu::Rebuild() {
    for (int i = 0; i < RecentQuests::kSize; ++i) {
        QAction* a = items_[static_cast<std::size_t>(i)];
        const QString path = QString::fromStdString(recent_.Entry(i));
        // The data keeps the path unaltered for chosen, because the text has its ampersands
        // doubled.
        a->setData(path);
        // Shown as written: a "&" is no keyboard mnemonic.
        a->setText(QString(path).replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setVisible(recent_.Visible(i));
    }
    placeholder_->setVisible(recent_.PlaceholderVisible());
}

}  // namespace tavrin::ui
