#pragma once
// Zastavka: the splash window, our own picture drawn at start.

#include <QWidget>

namespace tavrin::ui {

class Splash : public QWidget {
    Q_OBJECT
  public:
    explicit Splash(QWidget* owner);
    void ShowFor(int ms);

  signals:
    void closed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool was_active_ = false;
};

}  // namespace tavrin::ui
