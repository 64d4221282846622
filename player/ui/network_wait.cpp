#include "player/ui/network_wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace tavrin::ui {
namespace {

class EscapeWatch : public QObject {
  public:
    EscapeWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~EscapeWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool cancelled = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelled = true;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

bool PumpWhileNetworkWaits(const std::function<void()>& process_events) {
    EscapeWatch watch;  // removed again even when the pump throws
    process_events();
    return !watch.cancelled;
}

}  // namespace tavrin::ui
