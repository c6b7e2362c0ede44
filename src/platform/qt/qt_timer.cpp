#include "platform/qt/qt_timer.h"

namespace zindle::platform::qt {

QtTimer::QtTimer() {
    timer_.setSingleShot(false);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Fire(); });
}

QtTimer::~QtTimer() {
    timer_.stop();
    QObject::disconnect(&timer_, nullptr, nullptr, nullptr);
}

void QtTimer::SetInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    Apply();
}

int QtTimer::Interval() const { return interval_; }

void QtTimer::Start() {
    active_ = true;
    Apply();
}

void QtTimer::Stop() {
    active_ = false;
    timer_.stop();
}

bool QtTimer::IsActive() const { return active_; }

void QtTimer::Apply() {
    if (active_ && interval_ > 0) {
        // start() restarts a running timer, so a new interval counts from now.
        timer_.start(interval_);
    } else {
        timer_.stop();
    }
}

void QtTimer::Fire() {
    if (!active_ || !onTimeout) return;
    // The callback may stop, reset or destroy this timer: run a copy, and touch no member
    // afterwards.
    const auto callback = onTimeout;
    callback();
}

}  // namespace zindle::platform::qt
