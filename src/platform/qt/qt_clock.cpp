/*
 * Counts milliseconds since construction with a QElapsedTimer started in the constructor.
 */
#include "platform/qt/qt_clock.h"

namespace zindle::platform::qt {

QtClock::QtClock() { started_.start(); }

std::int64_t QtClock::NowMs() const { return started_.elapsed(); }

}  // namespace zindle::platform::qt
