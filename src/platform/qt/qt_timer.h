#pragma once

#include "platform/timer.h"

#include <QTimer>

namespace zindle::platform::qt {

// A repeating QTimer. An interval of 0 (or less) keeps the timer switched on but silent,
// as the classic timer control did, instead of firing on every pass of the event loop.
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
};

}  // namespace zindle::platform::qt
