#pragma once
#include <functional>
#include <memory>

namespace zindle::platform {

// A repeating timer on the user-interface thread. A stopped timer never fires; stopping
// it from inside its own callback is allowed.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void SetInterval(int ms) = 0;
    virtual int Interval() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;

    std::function<void()> onTimeout;
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

}  // namespace zindle::platform
