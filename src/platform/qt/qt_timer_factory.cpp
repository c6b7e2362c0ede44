/*
 * Hands out each new timer as a QtTimer that the caller owns.
 */
#include "platform/qt/qt_timer_factory.h"

#include "platform/qt/qt_timer.h"

namespace zindle::platform::qt {

std::unique_ptr<Timer> QtTimerFactory::CreateTimer() { return std::make_unique<QtTimer>(); }

}  // namespace zindle::platform::qt
