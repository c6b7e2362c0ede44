#include "platform/qt/qt_timer.h"

#include <utility>

namespace zindle::platform::qt {

QtTimer::QtTimer() {
    timer_.setSingleShot(false);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Fire(); });
}

QtTimer::~QtTimer() {
    if (destroyed_ != nullptr) *destroyed_ = true;
    timer_.stop();
    QObject::disconnect(&timer_, nullptr, nullptr, nullptr);
}

void QtTimer::SetInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    Apply();
}

int QtTimer::Interval() const { return interval_; }

void QtTimer::Start() {
    const bool restartedInCallback = inCallback_ && !active_ && timer_.isActive() && timer_.interval() == interval_;
    active_ = true;
    // Stopped and started again by its own callback: the QTimer that has just fired runs on.
    if (restartedInCallback) return;
    Apply();
}

void QtTimer::Stop() {
    active_ = false;
    // Inside its own callback the QTimer stops when the callback returns, unless the
    // callback starts this timer again; until then it cannot fire (Qt does not activate a
    // timer inside its own timeout), and Fire() ignores an inactive timer anyway.
    if (!inCallback_) timer_.stop();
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
    if (!active_ || !onTimeout) {
        if (!active_ && !inCallback_) timer_.stop();
        return;
    }
    // The callback may stop, reset or destroy this timer: run a copy, and touch no member
    // afterwards when it destroyed the timer.
    const auto callback = onTimeout;
    bool destroyed = false;
    bool* const outerDestroyed = std::exchange(destroyed_, &destroyed);
    const bool outerInCallback = std::exchange(inCallback_, true);
    callback();
    if (destroyed) {
        if (outerDestroyed != nullptr) *outerDestroyed = true;
        return;
    }
    destroyed_ = outerDestroyed;
    inCallback_ = outerInCallback;
    if (!active_ && !inCallback_) timer_.stop();
}

}  // namespace zindle::platform::qt
