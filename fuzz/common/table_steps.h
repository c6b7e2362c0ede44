#pragma once
// The steps that bring a client from "away" to a table, with the lobby's order and the
// server's own packets: the way every client target reaches the state it fuzzes.

#include <cstdint>

namespace zindle::fuzz {

class ClientRig;

// The lobby's order to sit down again: a new connection, still being made.
void ConnectAgain(ClientRig& r);
// The server takes the connection and the login packet goes out.
void LogIn(ClientRig& r);
// The server accepts the login.
void AcceptLogin(ClientRig& r);
// The server introduces three players, the local one at `ownSeatBit` (1, 2 or 4).
void SeatThreePlayers(ClientRig& r, std::uint8_t ownSeatBit);
// The server deals a hand.
void DealHand(ClientRig& r, std::uint8_t ownSeatBit);

}  // namespace zindle::fuzz
