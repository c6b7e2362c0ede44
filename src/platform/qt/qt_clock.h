#pragma once

#include "platform/clock.h"

#include <QElapsedTimer>

namespace zindle::platform::qt {

// Milliseconds since the clock was made, from the system's monotonic clock.
class QtClock final : public Clock {
public:
    QtClock();
    std::int64_t NowMs() const override;

private:
    QElapsedTimer started_;
};

}  // namespace zindle::platform::qt
