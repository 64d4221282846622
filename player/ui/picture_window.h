#pragma once
// Form1: the picture window, a main picture (1) with overlay pictures 2 to 101, as the
// screen's pictures say. Dragged with the left button; presses on the pictures reach the
// quest.

#include <QPoint>
#include <QWidget>
#include <array>
#include <optional>

#include "player/engine/screen.h"

class QLabel;
class QPixmap;

namespace tavrin::ui {

// A picture from a regular file of at most 64 MB and kMaxPicturePixels; false for anything
// else, and nothing waits for a pipe or a device.
inline constexpr long long kMaxPicturePixels = 5700LL * 5700;
// The main picture and the overlays together.
inline constexpr long long kMaxTotalPixels = 2 * kMaxPicturePixels;
// too_big, when given, tells a picture refused for its size from one that cannot be read.
bool LoadPicture(const std::filesystem::path& file, QPixmap& pixmap, bool* too_big = nullptr);

class PictureWindow : public QWidget {
    Q_OBJECT
  public:
    explicit PictureWindow(QWidget* owner);

    // Shows what changed since the last call; shown for the first time, the window goes
    // beside its owner, and the user moves it from there.
    void Render(const Pictures& pictures);
    QLabel* Picture(int n) const;  // 1 main, 2..101 overlays

  signals:
    // n = 1: the main picture, at a position in twips; button 1 left, 2 right, 4 middle.
    void pictureClicked(int n, double x_twips, double y_twips, int button);
    void activated();
    // A picture past the bounds of its size was not shown.
    void pictureRefused(const QString& name);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void SetMainPicture(const std::optional<std::filesystem::path>& file);
    void SetOverlay(int n, const Overlay& overlay);
    // A caption gives a bordered tool window with room for it; none a borderless one.
    void SetFrame(const std::optional<std::string>& caption);
    void FitToPicture();
    void PlaceBeside(const QWidget& owner);

    Pictures shown_;  // what the labels show
    bool placed_ = false;

    QLabel* main_;
    std::array<QLabel*, 102> overlays_{};
    bool framed_ = false;
    QPoint drag_origin_;
    bool dragging_ = false;
};

}  // namespace tavrin::ui
