#pragma once
// Leaving a table: resetting the client to its start-up state (minimised, unconnected,
// waiting for the lobby's next order), and the leave packet that tells the server.

namespace zindle::client { class Client; }

namespace zindle::session {

// How long the reset waits for the socket to leave the connected state.
inline constexpr int kCloseWaitMs = 3000;

// The leave packet, when the connection stands; the pump's idle watch is stopped first so
// that the closing connection is not taken for a drop.
void SendLeaveIfConnected(client::Client& c);

// Resets everything of the table and minimises the window.
void LeaveAndReset(client::Client& c);

}  // namespace zindle::session
