// Seat and tile conventions.
#include <gtest/gtest.h>

#include "game/seats_and_tiles.h"
#include "game/table_state.h"

namespace zindle::game {
namespace {

// TileKindOf undoes TileCode for every kind. The fixed codes show that kinds 17 and 18 are not
// next to each other in code.
TEST(Tiles, EveryKindRoundTripsThroughItsCode) {
    for (int k = 0; k < kTileKinds; ++k) EXPECT_EQ(TileKindOf(TileCode(k)), k) << k;
    EXPECT_EQ(TileCode(0), 0x21);
    EXPECT_EQ(TileCode(17), 0x49);
    EXPECT_EQ(TileCode(18), 0x81);
    EXPECT_EQ(TileCode(26), 0x89);
}

TEST(Tiles, CodesOutsideTheThreeSuitsHaveNoKind) {
    // Codes just before, inside the gaps of and past the suits' ranges give a result that tests
    // false.
    for (std::uint8_t code : std::initializer_list<std::uint8_t>{0x00, 0x11, 0x19, 0x20, 0x2A, 0x30, 0x31, 0x40, 0x4F, 0x80, 0xA1, 0xFF}) {
        EXPECT_FALSE(TileKindOf(code)) << int(code);
    }
}

struct SeatCase {
    std::uint8_t local;
    // The seat as a single bit of the packet byte.
    std::uint8_t packetByte;
    int view;
};

class Seats : public ::testing::TestWithParam<SeatCase> {};

TEST_P(Seats, PacketSeatBecomesTheLocalPlayersView) {
    EXPECT_EQ(ViewSeatOfByte(GetParam().packetByte, GetParam().local), GetParam().view);
}

// With local 0 the view is the position of the set bit: 0x01 → 0, 0x02 → 1 and 0x04 → 2. With
// local 2, 0x02 becomes view 0 and 0x01 becomes view 2.
INSTANTIATE_TEST_SUITE_P(Cases, Seats,
                         ::testing::Values(SeatCase{2, 0x14, 1}, SeatCase{2, 0x01, 2}, SeatCase{2, 0x02, 0},
                                           SeatCase{4, 0x01, 1}, SeatCase{4, 0x02, 2}, SeatCase{4, 0x04, 0},
                                           SeatCase{0, 0x01, 0}, SeatCase{0, 0x02, 1}, SeatCase{0, 0x04, 2}));

TEST(Seats, BytesNamingNoSeatAreRejected) {
    // Zero, 0x08 or 0x10 alone, and bytes with more than one of the low three bits name no seat.
    for (std::uint8_t b : std::initializer_list<std::uint8_t>{0x00, 0x03, 0x08, 0x10, 0x0F, 0x06}) EXPECT_FALSE(ViewSeatOfByte(b, 1)) << int(b);
    EXPECT_EQ(BitIndex(0), 0);
    // 8 is 1 << 3, so its index is 3; 0 gives 0.
    EXPECT_EQ(BitIndex(8), 3);
}

TEST(TableMultiplierTest, SmallestPositiveEntry) {
    TableState t;
    // With no positive entry the result is 0. Given {0, 5, 2, -1}, the 0 and -1 are skipped and
    // the smaller of 5 and 2 wins.
    EXPECT_EQ(TableMultiplier(t), 0);
    t.wealthMutiple = {0, 5, 2, -1};
    EXPECT_EQ(TableMultiplier(t), 2);
}

}  // namespace
}  // namespace zindle::game
