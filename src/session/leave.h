#pragma once
// Leaving a table: resetting the client to its start-up state (minimised, unconnected,
// waiting for the lobby's next order). The leave packet itself is messages::SendLeave.

namespace zindle::client { class Client; }

namespace zindle::session {

// How long the reset waits for the socket to leave the connected state.
inline constexpr int kCloseWaitMs = 3000;

// Resets everything of the table and minimises the window.
void LeaveAndReset(client::Client& c);

}  // namespace zindle::session
