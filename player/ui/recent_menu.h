#pragma once
// The submenu "История": the recent quests as items mLast1 ... mLast10, and the placeholder
// mFileP5 "(пусто)" when none shows.

#include <QObject>
#include <array>

#include "player/ui/recent_quests.h"

class QAction;
class QMenu;

namespace tavrin::ui {

class RecentMenu : public QObject {
    Q_OBJECT
  public:
    RecentMenu(QMenu* menu, QAction* placeholder, RecentQuests& recent);

    // The items again from the list.
    void Rebuild();

  signals:
    void chosen(const QString& path);

  private:
    RecentQuests& recent_;
    QAction* placeholder_;
    std::array<QAction*, RecentQuests::kSize> items_{};
};

}  // namespace tavrin::ui
