#pragma once

#include "platform/waits.h"

namespace zindle::platform::qt {

// Nested event loops that end on a timer; nothing here spins.
class QtWaits final : public Waits {
public:
    void ProcessEventsFor(int ms) override;
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs) override;
    void Block(int ms) override;
};

}  // namespace zindle::platform::qt
