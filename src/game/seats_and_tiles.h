#pragma once
// Seats as the local player sees them, and the 27 tile kinds with their wire codes.
//
// The server names a seat with a one-hot seat bit (1, 2, 4). ViewSeat 0 is the local
// player (bottom of the table), 1 the next seat in table order (left), 2 the one after (right).
// TileKind 0..8 are bamboo 1-9, 9..17 characters 1-9, 18..26 dots 1-9. A TileCode has the
// suit bit (2 bamboo, 4 characters, 8 dots) in its high nibble and the rank 1..9 in its low.

#include <cstdint>
#include <optional>

namespace zindle::game {

inline constexpr int kSeats = 3;
inline constexpr int kTileKinds = 27;

// Times x can be halved while it is greater than 1; 0 for x <= 1.
int BitIndex(int x);

// (BitIndex(seatBit) - BitIndex(localSeatBit) + 3) mod 3, for any byte.
int ViewSeat(std::uint8_t seatBit, std::uint8_t localSeatBit);

// The ViewSeat of the low four bits of a packet's seat byte, or nothing when they are not
// one of the seat bits 1, 2, 4 (a packet naming no valid seat is ignored by its handler).
std::optional<int> ViewSeatOfByte(std::uint8_t seatByte, std::uint8_t localSeatBit);

std::uint8_t TileCode(int kind);
// Kind of a valid code (0x21-0x29, 0x41-0x49, 0x81-0x89); nothing for any other byte.
std::optional<int> TileKindOf(std::uint8_t code);

}  // namespace zindle::game
