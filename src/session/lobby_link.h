#pragma once
// The lobby's orders (sit at the table again, report the state, leave), and sitting
// down again on the player's own request.

#include <cstdint>

namespace zindle::client { class Client; }

namespace zindle::session {

// The lobby's order to sit at the table again: a new connection and login.
void ConnectAgain(client::Client& c);

// The player pressed the start button after the server had sent them away: a new
// connection and login, as the lobby's order would start, with the table kept up.
void SitDownAgain(client::Client& c);

// A message from the lobby.
void OnLobbyMessage(client::Client& c, std::uint32_t message);

// The lobby is gone (its channel closed under the client), or the system asks the program
// to end: the server hears that the player leaves, then the program ends.
void LeaveAndExit(client::Client& c);

}  // namespace zindle::session
