#pragma once
#include <cstdint>

namespace zindle::platform {

// A clock that never jumps back (not the time of day).
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowMs() const = 0;
    double NowSeconds() const { return static_cast<double>(NowMs()) / 1000.0; }
};

}  // namespace zindle::platform
