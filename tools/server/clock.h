#pragma once
// The server's time: milliseconds on a clock that never goes back. The network layer
// reads it from the system; tests and the fuzzer move it themselves.

#include <cstdint>

namespace zindle::server {

using Ms = std::int64_t;

}  // namespace zindle::server
