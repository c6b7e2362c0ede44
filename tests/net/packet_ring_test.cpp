// The two packet rings: index arithmetic, wrapping and the full cases.
#include <gtest/gtest.h>

#include <vector>

#include "net/packet_ring.h"

namespace zindle::net {
namespace {

protocol::Packet Numbered(std::uint8_t n) {
    protocol::Packet p{};
    p[3] = n;
    p[271] = n;
    return p;
}

TEST(PacketRing, TakesFramesInOrderAcrossTheEnd) {
    PacketRing ring;
    // Walk the indices almost round the ring so the next frames wrap.
    for (int i = 0; i < 127; ++i) {
        ASSERT_TRUE(ring.AppendPacket(Numbered(static_cast<std::uint8_t>(i))));
        ASSERT_EQ(ring.Take()[3], i);
    }
    EXPECT_EQ(ring.readIndex(), 127u * 272u);
    ASSERT_TRUE(ring.AppendPacket(Numbered(200)));
    ASSERT_TRUE(ring.AppendPacket(Numbered(201)));
    EXPECT_EQ(ring.writeIndex(), 272u);  // wrapped
    EXPECT_EQ(ring.Waiting(), 544u);
    EXPECT_EQ(ring.Take()[271], 200);
    EXPECT_EQ(ring.readIndex(), 0u);
    EXPECT_EQ(ring.Take()[271], 201);
    EXPECT_FALSE(ring.HasPacket());
}

TEST(PacketRing, PutBackRestoresTheTakenFrame) {
    PacketRing ring;
    ring.AppendPacket(Numbered(1));
    ring.AppendPacket(Numbered(2));
    const auto before = ring.readIndex();
    EXPECT_EQ(ring.Take()[3], 1);
    ring.PutBack(before);
    EXPECT_EQ(ring.Waiting(), 544u);
    EXPECT_EQ(ring.Take()[3], 1);
}

TEST(PacketRing, ByteAppendsReportFullOnTheByteThatCatchesUp) {
    PacketRing ring;
    for (std::uint32_t i = 0; i < PacketRing::kSize - 1; ++i) ASSERT_TRUE(ring.AppendByte(1));
    EXPECT_EQ(ring.Waiting(), 34815u);
    EXPECT_FALSE(ring.AppendByte(1));
}

// Bytes from the socket go in as far as there is room; what does not fit is left to the
// caller (it stays in the socket), and nothing queued is overwritten.
TEST(PacketRing, BytesGoInAsFarAsThereIsRoom) {
    PacketRing ring;
    const std::vector<std::uint8_t> burst(40000, 7);
    EXPECT_EQ(ring.Room(), 34815u);
    EXPECT_EQ(ring.Append(burst), 34815u);
    EXPECT_EQ(ring.Room(), 0u);
    EXPECT_EQ(ring.Append(burst), 0u);
    ring.Take();
    EXPECT_EQ(ring.Room(), 272u);
    EXPECT_EQ(ring.Append(burst), 272u);
    EXPECT_EQ(ring.Waiting(), 34815u) << "the ring never reads as empty when full";
}

TEST(PacketRing, RefusesAFrameWithoutRoomInsteadOfOverwriting) {
    PacketRing ring;
    for (int i = 0; i < 127; ++i) ASSERT_TRUE(ring.AppendPacket(Numbered(static_cast<std::uint8_t>(i))));
    EXPECT_FALSE(ring.AppendPacket(Numbered(127)));
    EXPECT_EQ(ring.Waiting(), 127u * 272u);
    EXPECT_EQ(ring.Take()[3], 0);
    EXPECT_TRUE(ring.AppendPacket(Numbered(127)));
}

TEST(PacketRing, ResetEmptiesWithoutTouchingBytes) {
    PacketRing ring;
    ring.AppendPacket(Numbered(9));
    ring.Reset();
    EXPECT_EQ(ring.Waiting(), 0u);
    EXPECT_EQ(ring.readIndex(), 0u);
}

}  // namespace
}  // namespace zindle::net
