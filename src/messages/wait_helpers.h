#pragma once
// Waits of the message handlers. The first two keep processing events; the pump's timer
// is stopped meanwhile, so no packet is dispatched inside them.

namespace zindle::client { class Client; }

namespace zindle::messages {

void WaitSeconds(client::Client& c, double seconds);
void WaitMilliseconds(client::Client& c, int ms);
// Blocks without processing events.
void SleepSeconds(client::Client& c, double seconds);

}  // namespace zindle::messages
