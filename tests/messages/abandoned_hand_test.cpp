// A hand given up before its hand-over: a player taken from the table while the local
// player's turn is open. Nothing of the turn stays up, to be pressed or to run out, and the
// seats emptied show neither name nor portrait.
#include <gtest/gtest.h>

#include "game/hand_reset.h"
#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "support/table_fixture.h"

namespace zindle::testing {
namespace {

class AbandonedHand : public SeatedTable {
protected:
    void SetUp() override {
        SeatedTable::SetUp();
        c().tableWindow.Win().SetState(platform::WindowState::Normal);
        Deliver(protocol::BuildHandStart({{{kAliceBit, 0x21}, {kBobBit, 0x22}, {kCarolBit, 0x23}}}, 5));
        ASSERT_TRUE(c().tableState.inHand);
        // Bob passes; the turn is alice's.
        protocol::CallResultFields turn;
        turn.callerSeatBit = kBobBit;
        turn.kind = protocol::kCallPass;
        turn.nextSeatBit = kAliceBit;
        Deliver(protocol::BuildCallResult(turn));
        ASSERT_TRUE(c().tableState.canOperate);
        ASSERT_TRUE(Table("MJ_Oper", 0).Visible());
        ASSERT_TRUE(Table("ImgOperBack").Visible());
        fake.socket.sent.clear();
    }

    void ExpectNoTurnControls() {
        for (int k = 0; k < 27; ++k) EXPECT_FALSE(Table("MJ_Oper", k).Visible()) << "tile button " << k;
        for (int i = 0; i < 6; ++i) EXPECT_FALSE(Table("Operation", i).Visible()) << "operation " << i;
        EXPECT_FALSE(Table("ImgOperBack").Visible());
        EXPECT_FALSE(Table("ImgOperBar").Visible());
        EXPECT_FALSE(c().opPlayer.Visible());
        EXPECT_FALSE(c().tableState.canOperate);
        EXPECT_FALSE(c().tableState.myTurn);
        EXPECT_FALSE(c().countdowns.turnCountdownOn);
    }

    // Packets of one command the client wrote to the server.
    int Sent(std::uint8_t command) {
        int n = 0;
        for (const auto& chunk : fake.socket.sent) {
            for (std::size_t at = 0; at + protocol::kPacketSize <= chunk.size(); at += protocol::kPacketSize) {
                if (chunk[at + protocol::kCommandOffset] == command) ++n;
            }
        }
        return n;
    }
};

TEST_F(AbandonedHand, AnotherPlayerLeavingClosesTheTurnAndTheReadyCountdownRunsAlone) {
    Dispatch(protocol::BuildPlayerLeft("bob", false, false));
    EXPECT_FALSE(c().tableState.inHand);
    ExpectNoTurnControls();
    EXPECT_EQ(Table("Nid", 1).Caption(), "");
    EXPECT_EQ(Table("Tou", 1).Picture(), 0);
    EXPECT_EQ(c().tableState.operTimer, 15);

    // The ready goes out after the fifteen seconds of the ready countdown, and no
    // automatic pass for the hand given up goes out before it.
    Seconds(14);
    EXPECT_EQ(Sent(protocol::cmd::ReadyOrLeave), 0);
    Seconds(1.5);
    EXPECT_EQ(Sent(protocol::cmd::ReadyOrLeave), 1);
    EXPECT_EQ(Sent(protocol::cmd::PlayerCall), 0);
    ExpectNoTurnControls();
}

TEST_F(AbandonedHand, ThePlayerSentAwayKeepsNoTurnAndNoNamesWithoutTheirPortraits) {
    Dispatch(protocol::BuildForcedLeave("您已被请出房间"));
    EXPECT_TRUE(c().leaveNotice.Win().Visible());
    ExpectNoTurnControls();
    for (int s = 1; s <= 2; ++s) {
        EXPECT_EQ(Table("Tou", s).Picture(), 0) << s;
        EXPECT_EQ(Table("Nid", s).Caption(), "") << s;
        EXPECT_EQ(Table("Cash", s).Caption(), "") << s;
        EXPECT_EQ(Table("Level", s).Caption(), "") << s;
    }
    EXPECT_NE(Table("Nid", 0).Caption(), "") << "the local player is still shown";
}

TEST_F(AbandonedHand, TheResetBetweenHandsTakesTheTurnsControlsAway) {
    game::ResetTableView(c());
    for (int k = 0; k < 27; ++k) EXPECT_FALSE(Table("MJ_Oper", k).Visible()) << k;
    EXPECT_FALSE(Table("ImgOperBack").Visible());
    EXPECT_FALSE(Table("ImgOperBar").Visible());
    EXPECT_FALSE(c().opPlayer.Visible());
}

}  // namespace
}  // namespace zindle::testing
