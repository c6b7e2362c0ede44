/*
 * Declares the factory that makes Qt-backed timers for the platform code.
 */
#pragma once

#include "platform/timer.h"

namespace zindle::platform::qt {

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> CreateTimer() override;
};

}  // namespace zindle::platform::qt
