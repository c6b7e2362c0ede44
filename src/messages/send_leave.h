#pragma once
// The leave packet, written straight to the socket: it must not wait behind the queue.

namespace zindle::client { class Client; }

namespace zindle::messages {

// Sends the leave packet straight to the socket and stops the pump.
void SendLeave(client::Client& c);

}  // namespace zindle::messages
