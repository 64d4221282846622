#pragma once
// The splitter bars: res1 between the upper panes and the buttons, res2 between the text and
// the inventory, dragged with the left button. Whether a drag moves anything is the window's
// business.

#include <QObject>

class QLabel;
class QWidget;

namespace tavrin::ui {

struct PaneGeometry;

class SplitterBars : public QObject {
    Q_OBJECT
  public:
    explicit SplitterBars(QWidget* client);

    // Covers the gaps between the panes the bars divide, at least a few pixels wide.
    void Place(const PaneGeometry& g);
    // Pinned bars show the normal pointer, others the sizing pointers.
    void ShowPinned(bool on);

  signals:
    // A drag to a client position in twips: y for the horizontal bar, x for the vertical.
    void dragged(bool horizontal, double twips);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* client_;
    QLabel* horizontal_;  // res1
    QLabel* vertical_;    // res2
    QLabel* dragging_ = nullptr;
};

}  // namespace tavrin::ui
