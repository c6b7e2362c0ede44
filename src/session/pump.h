#pragma once
// The client's main loop: a 50 ms tick that sends at most one queued packet, dispatches
// at most one received packet, logs in, runs the table's one-second countdowns and
// watches the connection; plus the keep-alive.

#include <cstdint>

namespace zindle::client { class Client; }

namespace zindle::session {

inline constexpr std::int32_t kIdleLimit = 2400;  // counted drain steps: 240 s without a packet in a hand

void PumpTick(client::Client& c);
void KeepAliveTick(client::Client& c);

// The login step: tells the lobby, and writes the login packet once the socket stands.
void LoginStep(client::Client& c);

}  // namespace zindle::session
