#pragma once

#include "platform/timer.h"

#include <QTimer>

namespace zindle::platform::qt {

// A repeating QTimer. An interval of 0 (or less) keeps the timer switched on but silent,
// as the classic timer control did, instead of firing on every pass of the event loop.
// A callback that stops its own timer and starts it again before it returns (the game's
// pump does, on every tick) leaves the QTimer running: it has just fired, so its next
// period counts from now, and an idle tick then costs no timer unregistered and
// registered again in the event loop.
class QtTimer final : public Timer {
public:
    QtTimer();
    ~QtTimer() override;
    QtTimer(const QtTimer&) = delete;
    QtTimer& operator=(const QtTimer&) = delete;

    void SetInterval(int ms) override;
    int Interval() const override;
    void Start() override;
    void Stop() override;
    bool IsActive() const override;

private:
    void Apply();
    void Fire();

    QTimer timer_;
    int interval_ = 0;
    bool active_ = false;
    // While the callback runs: a Stop() leaves the QTimer running until the callback
    // returns; a Start() with the interval unchanged finds it running.
    bool inCallback_ = false;
    // Set by the destructor when the callback destroys its own timer.
    bool* destroyed_ = nullptr;
};

}  // namespace zindle::platform::qt
