#pragma once
// The list panels and the input line: List1 (buttons), lstItems (inventory), Text1.

#include <QLineEdit>
#include <QListWidget>

namespace tavrin::ui {

class ButtonList : public QListWidget {
    Q_OBJECT
  public:
    explicit ButtonList(QWidget* parent = nullptr);
    void SetOneClick(bool on) { one_click_ = on; }

  signals:
    void choose(int row);  // rows from 1
    void pressedEmpty();   // a press on an empty list acts as Enter

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool one_click_ = false;
};

class InventoryList : public QListWidget {
    Q_OBJECT
  public:
    explicit InventoryList(QWidget* parent = nullptr);

  signals:
    void rowSelected(int row);  // rows from 0 ("Инвентарь")
    void popupAt(const QPoint& global);
    void released();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class InputLine : public QLineEdit {
    Q_OBJECT
  public:
    explicit InputLine(QWidget* parent = nullptr);
};

}  // namespace tavrin::ui
