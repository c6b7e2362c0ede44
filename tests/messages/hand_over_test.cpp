// The end of a hand: the hidden hand and its winning tiles laid open, damaged packets
// ignored, and the pause that ends in the automatic ready.
#include "messages/hand_over.h"

#include <gtest/gtest.h>

#include <vector>

#include "media/picture_ids.h"
#include "protocol/command_ids.h"
#include "support/table_fixture.h"

namespace zindle::testing {
namespace {

namespace ho = protocol::hand_over;

// Maps a tile kind through its face slot to a picture id, so the expectations below name tiles by
// kind and not by raw picture numbers.
int Face(int kind) { return media::TilePic(media::TileFaceSlot(kind)); }

// Adds only a counter of ready packets to the seated-table fixture; each test drives the table
// through the fixture's Dispatch, Deliver, Arrive, Tick and Seconds.
class HandOverTest : public SeatedTable {
protected:
    // Ready packets the client wrote to the server.
    int ReadyPacketsSent() {
        // Counts across every chunk the fake socket recorded, so a ready split from other traffic
        // into its own chunk still counts.
        int n = 0;
        for (const auto& chunk : fake.socket.sent) {
            // Steps one whole packet at a time; a chunk shorter than kPacketSize, or the tail left
            // after its last whole packet, is never read.
            for (std::size_t at = 0; at + protocol::kPacketSize <= chunk.size(); at += protocol::kPacketSize) {
                // A packet counts only when its command byte is ReadyOrLeave and byte 15 is 1, so
                // ReadyOrLeave packets with any other value there are left out.
                if (chunk[at + protocol::kCommandOffset] == protocol::cmd::ReadyOrLeave && chunk[at + 15] == 1) ++n;
            }
        }
        return n;
    }
};

// Starts in a hand with the operation controls showing, so the test can see the hand over clear
// them and lay both tile sets open.
TEST_F(HandOverTest, LaysTheHiddenHandAndTheWinningTilesOpen) {
    c().tableState.inHand = true;
    Table("Operation", 3).SetVisible(true);
    Table("MJ_Oper", 5).SetVisible(true);
    Dispatch(protocol::BuildHandOver(SampleHandOver()));

    // At scale 1 the hidden hand's tiles stand 20 pixels apart, the winning tiles 30.
    for (int i = 0; i < 13; ++i) {
        const auto& tile = Table("MJ_Cai", i);
        EXPECT_TRUE(tile.Visible());
        // Each tile's left edge is 70 plus i steps of gap and width; tile 3, for example, starts
        // at 70 + 3 * (20 + width), with width read from the control.
        EXPECT_DOUBLE_EQ(tile.Geom().left, 70 + i * (20 + tile.Geom().width)) << i;
        EXPECT_DOUBLE_EQ(tile.Geom().top, 190);
        EXPECT_EQ(tile.Picture(), Face(i)) << i;  // bamboo 1-9, characters 1-4
    }
    // The winning row hangs 20 pixels below the tray, whose top is read from the control and not
    // fixed here.
    const double trayTop = Table("backHu").Geom().top;
    for (int i = 0; i < 2; ++i) {
        const auto& tile = Table("MJ_Image", i);
        EXPECT_TRUE(tile.Visible());
        EXPECT_DOUBLE_EQ(tile.Geom().left, 70 + i * (30 + tile.Geom().width));
        EXPECT_DOUBLE_EQ(tile.Geom().top, trayTop + 20);
    }
    // The sample hand has two winning tiles, kinds 10 and 13, so the third control must stay
    // hidden.
    EXPECT_EQ(Table("MJ_Image", 0).Picture(), Face(10));
    EXPECT_EQ(Table("MJ_Image", 1).Picture(), Face(13));
    EXPECT_FALSE(Table("MJ_Image", 2).Visible());
    EXPECT_TRUE(Table("backCai").Visible());
    EXPECT_FALSE(Table("Operation", 3).Visible());
    EXPECT_FALSE(Table("MJ_Oper", 5).Visible());
    EXPECT_FALSE(Table("Time_Oper").Visible());

    // The hand over settles the hand at once: the settled-hand counter goes from 0 to 1 and the
    // next-hand countdown replaces the turn countdown.
    EXPECT_FALSE(c().tableState.settling);
    EXPECT_FALSE(c().tableState.inHand);
    EXPECT_EQ(c().tableState.juNum, 1);
    EXPECT_TRUE(c().countdowns.nextHandCountdownOn);
    EXPECT_FALSE(c().countdowns.turnCountdownOn);
}

// Counts 0 and 9 fill none or all of the nine winning controls; 12 asks for more than there are,
// and only the first nine show.
TEST_F(HandOverTest, WinningTileCountsFromNoneToMoreThanTheTableHolds) {
    struct Case {
        int count;
        int shown;
    };
    for (const Case& k : {Case{0, 0}, Case{9, 9}, Case{12, 9}}) {
        SCOPED_TRACE(k.count);
        // Hides every winning control first, so what shows afterwards comes from this packet
        // alone.
        for (int i = 0; i < 9; ++i) Table("MJ_Image", i).SetVisible(false);
        auto p = protocol::BuildHandOver(SampleHandOver());
        p[ho::kWinningCount] = static_cast<std::uint8_t>(k.count);
        // Writes one code every 4 bytes, cycling 0x81 to 0x89 through i % 9; tile 8 always gets
        // 0x89, which the check below expects to show face 26.
        for (int i = 0; i < k.count; ++i) p[ho::kWinningTiles + 4 * static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x81 + i % 9);
        Dispatch(p);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(Table("MJ_Image", i).Visible(), i < k.shown) << i;
        if (k.shown > 0) {
            EXPECT_EQ(Table("MJ_Image", 8).Picture(), Face(26));
        }
        // The hidden hand is laid open whatever the winning count, even when it is 0.
        EXPECT_TRUE(Table("MJ_Cai", 12).Visible());
    }
}

// Each case spoils one seat byte at one of three offsets from kRowSeat with a value naming no
// single seat: zero, two bits set, or a bit above the seats.
TEST_F(HandOverTest, ARowNamingNoSeatIsIgnoredWhole) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"row seat 0", ho::kRowSeat, 0},
        {"row seat of two bits", ho::kRowSeat + 1, 6},
        {"row seat with a high bit", ho::kRowSeat + 2, 0x12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto p = protocol::BuildHandOver(SampleHandOver());
        p[k.offset] = k.value;
        // Set before each dispatch so the check can show the rejected packet left the hand
        // running.
        c().tableState.inHand = true;
        Dispatch(p);
        EXPECT_TRUE(c().tableState.inHand);
        // Stays 0 through all three cases, so none of the damaged packets settled a hand, not even
        // in part.
        EXPECT_EQ(c().tableState.juNum, 0);
        EXPECT_FALSE(Table("MJ_Cai", 0).Visible());
        EXPECT_TRUE(Board("State", 0).Lines().empty());
        EXPECT_FALSE(c().countdowns.nextHandCountdownOn);
    }
}

// A tile code the client cannot read shows as the unknown tile; the hand is settled and
// the table goes on to the next hand as after any other.
TEST_F(HandOverTest, ABadTileCodeShowsAsUnknownAndTheHandIsSettled) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
        const char* picture;  // the control that shows the unknown tile
        int index;
    };
    const Case cases[] = {
        {"hidden tile outside the suits", ho::kHiddenHand + 4 * 12, 0x30, "MJ_Cai", 12},
        {"hidden tile of rank 10", ho::kHiddenHand, 0x2A, "MJ_Cai", 0},
        {"winning tile of rank 0", ho::kWinningTiles + 4, 0x40, "MJ_Image", 1},
    };
    // Computed once; every bad code, hidden or winning, must show this same picture.
    const int unknown = media::TilePic(media::kUnknownTileSlot);
    // Each case settles one more hand, so the expected counter rises 1, 2, 3 with the loop.
    int hands = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto p = protocol::BuildHandOver(SampleHandOver());
        p[k.offset] = k.value;
        c().tableState.inHand = true;
        // Locked first, so the check below shows the settlement unlocks the start button even with
        // an unreadable tile.
        c().buttonLocked[windows::kStartButton] = true;
        // Cleared so ReadyPacketsSent counts only the ready that this case's pause produces.
        fake.socket.sent.clear();
        Deliver(p);
        ++hands;
        EXPECT_EQ(Table(k.picture, k.index).Picture(), unknown);
        EXPECT_TRUE(Table(k.picture, k.index).Visible());
        // The readable tiles show their faces.
        EXPECT_EQ(Table("MJ_Cai", 5).Picture(), Face(5));
        EXPECT_EQ(Table("MJ_Image", 0).Picture(), Face(10));
        EXPECT_EQ(c().tableState.juNum, hands);
        EXPECT_FALSE(c().tableState.inHand);
        EXPECT_FALSE(c().buttonLocked[windows::kStartButton]) << "the start button works again";
        EXPECT_EQ(Board("State", 5).Lines(), std::vector<std::string>{"最终分：-10金币"});
        // Fifteen seconds is past the whole pause: the timing test below finds no ready at 13.5 s
        // and one by 15 s.
        Seconds(15);
        EXPECT_EQ(ReadyPacketsSent(), 1) << "the pause ends in the ready as usual";
    }
}

// The ready must not go out by 13.5 s, must have gone by 15 s, and must not repeat 20 s later,
// because the countdown switches itself off once it sends.
TEST_F(HandOverTest, ThePauseEndsInOneReadyWithinFifteenSeconds) {
    Deliver(protocol::BuildHandOver(SampleHandOver()));
    ASSERT_TRUE(c().countdowns.nextHandCountdownOn);
    Seconds(13.5);
    EXPECT_EQ(ReadyPacketsSent(), 0);
    Seconds(1.5);
    EXPECT_EQ(ReadyPacketsSent(), 1);
    EXPECT_FALSE(c().countdowns.nextHandCountdownOn);
    Seconds(20);
    EXPECT_EQ(ReadyPacketsSent(), 1);
}

TEST_F(HandOverTest, ADepartureRightBehindTheHandOverWaitsForTheSettlement) {
    // Both arrive together; the departure is handled after the settlement, whose board
    // still names the player who left.
    Arrive({protocol::BuildHandOver(SampleHandOver()), protocol::BuildPlayerLeft("bob", false, false)});
    // Ticks enough for the pump to take both queued packets in turn.
    Tick(6);
    EXPECT_EQ(c().tableState.juNum, 1);
    // The departure has emptied seat 1, yet the board drawn at settlement still shows that
    // player's nickname, so the settlement ran first.
    EXPECT_EQ(c().tableState.custom[1].name, "");
    EXPECT_EQ(Board("ID", 1).Caption(), "bob的昵称");
    EXPECT_EQ(Board("State", 5).Lines(), std::vector<std::string>{"最终分：-10金币"});
}

}  // namespace
}  // namespace zindle::testing
