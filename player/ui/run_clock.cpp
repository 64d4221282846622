/*
 * Resumes a Session from a single-shot timer. Follow records the serial of a timed wait and starts
 * the timer, and the timeout continues the session only while that serial is still the awaited
 * one.
 */
#include "player/ui/run_clock.h"

#include <algorithm>
#include <limits>

#include "player/engine/session.h"

namespace tavrin::ui {

RunClock::RunClock(Session& session, QObject* parent) : QObject(parent), session_(session) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Only the wait that was timed goes on; a newer one has its own time.
        if (session_.screen().awaited().serial == serial_) session_.Continue();
    });
}

void RunClock::Follow(const Awaited& awaited) {
    const bool timed = awaited.run == Awaited::Run::kPause || awaited.run == Awaited::Run::kSlice;
    if (!timed) {
        timer_.stop();
        return;
    }
    // Restarting here would put off the end of the same wait with each repeated call.
    if (timer_.isActive() && awaited.serial == serial_) return;
    serial_ = awaited.serial;
    // A slice gets 0 ms, which fires from the event loop.
    const std::int64_t ms = awaited.run == Awaited::Run::kPause ? awaited.ms : 0;
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<int>::max())));
}

}  // namespace tavrin::ui
