#pragma once
// The one-byte wire form of a tile. Kinds 0..8 are bamboo 1-9, 9..17 characters 1-9 and
// 18..26 dots 1-9; a code carries the suit bit (2, 4 or 8) in its high four bits and the
// rank 1..9 in its low four bits, so the valid codes are 0x21-0x29, 0x41-0x49, 0x81-0x89.

#include <cstdint>
#include <optional>

namespace zindle::protocol {

inline constexpr int kTileKindCount = 27;

// The code of kind 0..26; 0 for any other value.
std::uint8_t EncodeTile(int kind);
// The kind of a valid code; nothing for a code outside the three suits or ranks.
std::optional<int> DecodeTile(std::uint8_t code);

}  // namespace zindle::protocol
