#pragma once
// Answers the waits that time ends: a pause goes on when its time is over, and a long run
// goes on once the window has handled its events.

#include <QObject>
#include <QTimer>
#include <cstdint>

namespace tavrin {
class Session;
struct Awaited;
}  // namespace tavrin

namespace tavrin::ui {

class RunClock : public QObject {
    Q_OBJECT
  public:
    RunClock(Session& session, QObject* parent);

    // Arms the timer for a new wait; a wait already timed keeps its time.
    void Follow(const Awaited& awaited);
    bool armed() const { return timer_.isActive(); }

  private:
    Session& session_;
    QTimer timer_;
    std::uint64_t serial_ = 0;  // the wait being timed
};

}  // namespace tavrin::ui
