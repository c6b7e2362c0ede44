#pragma once
// What the parts of the server core share: how long a client takes over the steps the
// server waits for, and how a seat is named on the wire.

#include <cstdint>

#include "server/clock.h"

namespace zindle::server::core {

inline constexpr Ms kCloseBackstopMs = 10000;  // a client told to go away closes by itself first
inline constexpr Ms kHandStartShowMs = 3200;   // the client's opening-draw animation
inline constexpr Ms kDispatchMs = 400;         // a packet's way through the client's pump
inline constexpr Ms kTileResultMs = 2000;      // the client's pause after a tile call
inline constexpr Ms kWinResultMs = 3000;       // and after a win call
inline constexpr std::int64_t kBotCoins = 1000000;
// The club of an account that names none, so that a player reads like a bot ("[机器人] 明月").
inline constexpr const char* kDefaultClub = "散客";

inline std::uint8_t SeatBit(int seat) { return static_cast<std::uint8_t>(1u << seat); }

}  // namespace zindle::server::core
