/*
 * Maps one-hot seat bits to seats relative to the local player, and tile kinds to wire codes and
 * back.
 */
#include "game/seats_and_tiles.h"

namespace zindle::game {

int BitIndex(int x) {
    int n = 0;
    while (x > 1) {
        x /= 2;
        ++n;
    }
    return n;
}

int ViewSeat(std::uint8_t seatBit, std::uint8_t localSeatBit) {
    // Adding 3 keeps the remainder non-negative: seat bit 1 seen from local bit 4 gives (0 - 2 +
    // 3) % 3 = 1.
    return (BitIndex(seatBit) - BitIndex(localSeatBit) + 3) % 3;
}

std::optional<int> ViewSeatOfByte(std::uint8_t seatByte, std::uint8_t localSeatBit) {
    const auto bit = static_cast<std::uint8_t>(seatByte & 0x0F);
    if (bit != 1 && bit != 2 && bit != 4) return std::nullopt;
    return ViewSeat(bit, localSeatBit);
}

std::uint8_t TileCode(int kind) {
    // Kind 10 puts suit bit 1 << 2 = 4 in the high nibble and rank 2 in the low, giving 0x42.
    return static_cast<std::uint8_t>((1 << (kind / 9 + 1)) * 16 + kind % 9 + 1);
}

std::optional<int> TileKindOf(std::uint8_t code) {
    const int suit = code >> 4;
    const int rank = code & 0x0F;
    if ((suit != 2 && suit != 4 && suit != 8) || rank < 1 || rank > 9) return std::nullopt;
    return (BitIndex(suit) - 1) * 9 + rank - 1;
}

}  // namespace zindle::game
