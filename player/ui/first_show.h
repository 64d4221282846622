#pragma once
// Start-up timing: with TAVRIN_QUIT_AFTER_SHOW in its environment a program ends once its
// first window has been shown and painted, so that a benchmark times a whole start as a
// user sees it. Without the variable this costs one look at the environment.

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWindow>

namespace tavrin::ui {

inline void QuitAfterFirstShowIfAsked(QCoreApplication& app) {
    if (!qEnvironmentVariableIsSet("TAVRIN_QUIT_AFTER_SHOW")) return;
    class Watch : public QObject {
      public:
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Expose && watched->isWindowType() &&
                static_cast<QWindow*>(watched)->isExposed()) {
                // Queued, so the window paints what the expose asks for first; an exit, as
                // closing the windows might ask the user something.
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
                qApp->removeEventFilter(this);
            }
            return false;
        }
    };
    app.installEventFilter(new Watch(&app));
}

}  // namespace tavrin::ui
