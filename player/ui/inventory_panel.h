#pragma once
// The inventory panel lstItems, and the popup menu inventar of the actions that the selected
// row offers: the placeholder mFileP7 "(пусто)" and one item invS1, invS2 ... per action.

#include <QList>
#include <QListWidget>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace tavrin {
class Session;
namespace records {
class GameRecorder;
}
}

namespace tavrin::ui {

class InventoryList : public QListWidget {
    Q_OBJECT
  public:
    explicit InventoryList(QWidget* parent = nullptr);

  signals:
    void rowSelected(int row);  // rows from 0 ("Инвентарь")
    void popupAt(const QPoint& global, bool keyboard);
    void released();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class InventoryPanel : public QObject {
    Q_OBJECT
  public:
    InventoryPanel(QWidget* client, Session& session);
    // The actions taken here go to the game's record too; none: no record.
    void SetRecorder(records::GameRecorder* recorder) { recorder_ = recorder; }

    InventoryList* list() const { return list_; }
    QMenu* actions_menu() const { return menu_; }

    // The rows, "Инвентарь" first; the selected row stays selected while it is there.
    void ShowRows(const std::vector<std::string>& rows);
    // The actions of a game that has gone: only the placeholder is left.
    void ResetActions();
    void SetColours(const QColor& fore, const QColor& back);

  signals:
    void released();  // a press on the list is over: the keyboard goes back to the buttons

  private:
    void PrepareActions();
    void RunAction(QAction* action);

    Session& session_;
    records::GameRecorder* recorder_ = nullptr;
    InventoryList* list_;
    QMenu* menu_;
    QAction* placeholder_;
    QList<QAction*> actions_;
};

}  // namespace tavrin::ui
