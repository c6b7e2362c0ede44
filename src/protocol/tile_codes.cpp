/*
 * Converts tile kinds to one-byte codes and back; decoding rejects any byte outside the three
 * suits or ranks 1..9.
 */
#include "protocol/tile_codes.h"

namespace zindle::protocol {

std::uint8_t EncodeTile(int kind) {
    if (kind < 0 || kind >= kTileKindCount) return 0;
    // Kind 12 gives suit bit 2<<1 = 4 and rank 12%9+1 = 4, so code 0x44.
    const int suitBit = 2 << (kind / 9);
    return static_cast<std::uint8_t>(suitBit * 16 + kind % 9 + 1);
}

std::optional<int> DecodeTile(std::uint8_t code) {
    const int rank = code & 0x0F;
    if (rank < 1 || rank > 9) return std::nullopt;
    switch (code >> 4) {
        case 2: return rank - 1;
        case 4: return 9 + rank - 1;
        case 8: return 18 + rank - 1;
        default: return std::nullopt;
    }
}

}  // namespace zindle::protocol
