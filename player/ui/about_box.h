#pragma once
// The About box: the product line, credits that scroll upward, and "OK".

#include <QDialog>
#include <QPoint>
#include <QString>
#include <optional>

class QTimer;

namespace tavrin::ui {

// What the box remembers from one showing to the next while the program runs.
struct AboutState {
    double offset_twips = 0;       // how far the credits have scrolled
    bool paused = false;
    std::optional<QPoint> position;  // the box's last position
};

class CreditsView;

class AboutBox : public QDialog {
    Q_OBJECT
  public:
    // Object name "frmAbout". `state` outlives the box and is updated as it changes.
    AboutBox(AboutState& state, QWidget* parent = nullptr);
    ~AboutBox() override;

    static QString CreditsText();
    // One step of the scrolling: 30 twips up; the credits start again from the bottom once
    // they have left the view.
    void Step();
    void TogglePause();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    AboutState& state_;
    CreditsView* credits_;
    QTimer* timer_;
    std::optional<QPoint> drag_from_;
};

}  // namespace tavrin::ui
