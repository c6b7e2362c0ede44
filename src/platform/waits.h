#pragma once
#include <functional>

namespace zindle::platform {

// Waiting on the user-interface thread. The first two keep processing window, timer and
// socket events while they wait (a nested event loop, never a busy loop).
class Waits {
public:
    virtual ~Waits() = default;
    // Processes events until `ms` milliseconds have passed.
    virtual void ProcessEventsFor(int ms) = 0;
    // Processes events until `done()` holds or `timeoutMs` passed; returns done().
    virtual bool WaitUntil(const std::function<bool()>& done, int timeoutMs) = 0;
    // Blocks the thread without processing events.
    virtual void Block(int ms) = 0;
};

}  // namespace zindle::platform
