#pragma once
// Leaving a table: telling the server, and resetting the client to its start-up state
// (minimised, unconnected, waiting for the lobby's next order).

namespace zindle::client { class Client; }

namespace zindle::net {

// How long the reset waits for the socket to leave the connected state.
inline constexpr int kCloseWaitMs = 3000;

// Sends the leave packet straight to the socket and stops the pump.
void SendLeave(client::Client& c);
// Resets everything of the table and minimises the window.
void LeaveAndReset(client::Client& c);

}  // namespace zindle::net
