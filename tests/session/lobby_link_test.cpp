// The lobby's orders and the client's answers, seen from the lobby's side.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/lobby_window.h"
#include "protocol/server_messages.h"
#include "session/lobby_link.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

namespace lobbymsg = net::lobbymsg;

// Fixture whose helper leaves the client seated, then clears the lobby's and the socket's records,
// so that each test sees only what its own lobby message causes.
class LobbyLink : public ClientFixture {
protected:
    // Logged in and accepted at the table.
    void Seat() {
        // StartLoggedIn has already sent the login; the reply built below is the server's answer
        // to it.
        StartLoggedIn();
        // Command 18 is the login. Byte 15 at 1 makes the reply an acceptance, which is what puts
        // the client at the table.
        protocol::Packet reply = Make(18);
        reply[15] = 1;
        reply[11] = 20;
        Arrive({reply});
        // Two ticks, because the first tick reads the arrival and the second dispatches it, as the
        // 0 then 1 counts in the pump tests show.
        Tick(2);
        ASSERT_TRUE(c().pump.inTable);
        // Both records are cleared after seating, because later tests compare them whole with
        // EXPECT_EQ and would otherwise see the login traffic.
        fake.lobby.posted.clear();
        fake.socket.sent.clear();
    }
};

// The InHand query is answered from tableState.inHand alone, one answer per query in order: NoHand
// while it is false, InHand once it is set.
TEST_F(LobbyLink, StateQueryIsAnsweredByHandState) {
    Seat();
    fake.lobby.Send(lobbymsg::InHand);
    c().tableState.inHand = true;
    fake.lobby.Send(lobbymsg::InHand);
    EXPECT_EQ(fake.lobby.posted, (std::vector<std::uint32_t>{lobbymsg::NoHand, lobbymsg::InHand}));
}

// A leave order while the seat-change display is up must hide both its controls, clear
// shuffleShowing and stop the shuffle timer. Otherwise the timer would go on animating controls
// that are no longer shown.
TEST_F(LobbyLink, LeavingDuringASeatChangeTakesItsDisplayDownAndStopsItsTimer) {
    Seat();
    auto& shuffle = *c().shuffleTimer;
    c().tableWindow.Win().At("LblShuffle").SetVisible(true);
    c().tableWindow.Win().At("ImgShuffle").SetVisible(true);
    c().countdowns.shuffleShowing = true;
    shuffle.Start();
    fake.lobby.Send(lobbymsg::NoHand);
    EXPECT_FALSE(c().tableWindow.Win().At("LblShuffle").Visible());
    EXPECT_FALSE(c().tableWindow.Win().At("ImgShuffle").Visible());
    EXPECT_FALSE(c().countdowns.shuffleShowing);
    EXPECT_FALSE(shuffle.IsActive()) << "the dots of a display no longer shown";
}

// While the login is still under way, LoggedIn is answered with LoginUnderWay and nothing else
// happens: the socket stays connected and no packet is sent.
TEST_F(LobbyLink, LoggedInQueryDuringLoginIsAnsweredAndTheClientStays) {
    StartLoggedIn();
    fake.lobby.Send(lobbymsg::LoggedIn);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{lobbymsg::LoginUnderWay});
    EXPECT_EQ(fake.socket.state, platform::TcpSocket::kConnected);
    EXPECT_TRUE(fake.socket.sent.empty());
}

// Between hands, LoggedIn is taken as leaving. Exactly one packet goes out, command 16 with byte
// 15 at 0. Then the socket closes, the table is minimised, the pump stops and the lobby is told
// NoHand.
TEST_F(LobbyLink, LoggedInBetweenHandsLeavesTheTable) {
    Seat();
    fake.lobby.Send(lobbymsg::LoggedIn);
    ASSERT_EQ(fake.socket.sent.size(), 1u);
    EXPECT_EQ(fake.socket.sent[0][3], 16);
    EXPECT_EQ(fake.socket.sent[0][15], 0);
    EXPECT_EQ(fake.socket.state, platform::TcpSocket::kClosed);
    EXPECT_EQ(c().tableWindow.Win().State(), platform::WindowState::Minimised);
    EXPECT_FALSE(c().pumpTimer->IsActive());
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{lobbymsg::NoHand});
}

// Leaving must reset the player count. Otherwise the next table, already counting three, would
// never be brought forward by its own third arrival.
TEST_F(LobbyLink, AfterLeavingAFullTableTheNextTablesThirdArrivalBringsItUp) {
    const auto seatThree = [&] {
        // Seat bits 1, 2 and 4, one per arrival, and each arrival is dispatched within its two
        // ticks.
        for (const std::uint8_t bit : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{4}}) {
            protocol::PlayerInfoFields f;
            f.name = bit == 1 ? "alice" : bit == 2 ? "bob" : "carol";
            f.seatBit = bit;
            Arrive({protocol::BuildPlayerInfo(f, 1)});
            Tick(2);
        }
    };
    Seat();
    seatThree();
    ASSERT_EQ(c().playerCount, 3);
    fake.lobby.Send(lobbymsg::NoHand);
    ASSERT_EQ(c().tableWindow.Win().State(), platform::WindowState::Minimised);

    // LoggingIn opens a fresh connection; after Accept, Tick(4) reaches the pump's login step.
    fake.lobby.Send(lobbymsg::LoggingIn);
    fake.socket.Accept();
    Tick(4);
    protocol::Packet reply = Make(18);
    reply[15] = 1;
    reply[11] = 20;
    Arrive({reply});
    Tick(2);
    ASSERT_TRUE(c().pump.inTable);
    fake.lobby.posted.clear();
    seatThree();
    EXPECT_EQ(c().playerCount, 3);
    // The third arrival at the new table restores the table window and asks the lobby to minimise.
    EXPECT_EQ(c().tableWindow.Win().State(), platform::WindowState::Normal);
    EXPECT_NE(std::find(fake.lobby.posted.begin(), fake.lobby.posted.end(), platform::LobbyChannel::kMinimise),
              fake.lobby.posted.end())
        << "the lobby makes way for the table";
}

// A leave order during a reconnection unloads the controller, stops both timers, minimises the
// table and prevents any further connect.
TEST_F(LobbyLink, LeaveOrderDuringAReconnectionStopsIt) {
    Seat();
    ASSERT_TRUE(c().canRejoin);
    fake.socket.PeerClose();
    Tick(2);
    ASSERT_TRUE(c().reconnect.loaded);
    fake.lobby.Send(lobbymsg::NoHand);
    // The count is taken after the leave order, so any connect during the advance below can only
    // be a reconnection attempt.
    const int connects = fake.socket.connects;
    fake.scheduler.Advance(20000);  // several attempts' worth
    EXPECT_EQ(fake.socket.connects, connects) << "no attempt to get back into the table";
    EXPECT_FALSE(c().reconnect.loaded);
    EXPECT_FALSE(c().reconnectTimer->IsActive());
    EXPECT_FALSE(c().rejoinTimer->IsActive());
    EXPECT_EQ(c().tableWindow.Win().State(), platform::WindowState::Minimised);
}

// During a hand, LoggedIn is answered InHand and no leave packet goes out.
TEST_F(LobbyLink, LoggedInDuringAHandIsAnsweredInHand) {
    Seat();
    c().tableState.inHand = true;
    fake.lobby.Send(lobbymsg::LoggedIn);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{lobbymsg::InHand});
    EXPECT_TRUE(fake.socket.sent.empty());
}

// A NoHand order sends one packet with byte 15 at 0, echoes NoHand to the lobby and clears the
// client's own seat bit.
TEST_F(LobbyLink, LeaveOrderSendsTheLeavePacketAndAnswers) {
    Seat();
    fake.lobby.Send(lobbymsg::NoHand);
    ASSERT_EQ(fake.socket.sent.size(), 1u);
    EXPECT_EQ(fake.socket.sent[0][15], 0);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{lobbymsg::NoHand});
    EXPECT_EQ(c().tableState.custom[0].seatBit, 0);
}

// With the lobby marked absent, its messages are dropped: nothing is sent and the socket stays
// connected.
TEST_F(LobbyLink, MessagesAreIgnoredWhenTheLobbyIsGone) {
    Seat();
    fake.lobby.present = false;
    fake.lobby.Send(lobbymsg::LoggedIn);
    fake.lobby.Send(lobbymsg::InHand);
    EXPECT_TRUE(fake.socket.sent.empty());
    EXPECT_EQ(fake.socket.state, platform::TcpSocket::kConnected);
}

TEST_F(LobbyLink, SitAgainWhileSeatedOpensANewConnectionAndLogsIn) {
    Seat();
    const int closesBefore = fake.socket.closes;
    // Byte 3 is left at 28, as after a reconnection. The login sent for the sit-again must still
    // carry 18, so the command byte has to be rewritten and not reused.
    c().loginPacket[3] = 28;  // as left by a reconnection
    fake.lobby.Send(lobbymsg::LoggingIn);
    EXPECT_GT(fake.socket.closes, closesBefore);
    // Two connects in all: the one made while seating and the new one ordered by the lobby.
    EXPECT_EQ(fake.socket.connects, 2);
    EXPECT_FALSE(c().buttonLocked[windows::kStartButton]);
    fake.socket.Accept();
    Tick(4);
    ASSERT_FALSE(fake.socket.sent.empty());
    EXPECT_EQ(fake.socket.sent.back()[3], 18) << "a lobby order logs in, it does not rejoin";
}

// The lobby's order to sit again closes the connection on purpose: however long the new
// one takes to stand, that is no drop. No reconnection starts, and the login goes out as
// a login, alone: no keep-alive of the old connection ahead of it.
TEST_F(LobbyLink, SitAgainOverASlowNewConnectionIsNoDrop) {
    Seat();
    // The drop watch and the keep-alive are running before the order; the test checks that neither
    // of them reacts to the deliberate close.
    ASSERT_TRUE(c().pump.Disconnect_Flag);
    ASSERT_TRUE(c().keepAliveTimer->IsActive());
    fake.lobby.Send(lobbymsg::LoggingIn);
    ASSERT_EQ(fake.socket.state, platform::TcpSocket::kConnecting);
    fake.scheduler.Advance(8000);  // past a reconnection's first attempt and a keep-alive
    EXPECT_FALSE(c().reconnect.loaded) << "taken for a drop";
    // Any reconnection attempt would have raised this count above 2.
    EXPECT_EQ(fake.socket.connects, 2) << "the connection the lobby ordered, and no other";
    EXPECT_TRUE(c().pump.inTable);

    fake.socket.Accept();
    Tick(4);
    ASSERT_EQ(fake.socket.sent.size(), 1u) << "the login packet alone";
    EXPECT_EQ(fake.socket.sent[0][3], 18) << "a login, not a rejoin request";
    EXPECT_TRUE(c().pump.Disconnect_Flag) << "the new connection is watched";
}

// The lobby died without a word (killed, crashed): its channel closes under the client,
// which tells the server it leaves and ends.
TEST_F(LobbyLink, WhenTheLobbyGoesTheClientLeavesTheTableAndEnds) {
    Seat();
    // Vanish closes the channel without any lobby message having been sent.
    fake.lobby.Vanish();
    EXPECT_TRUE(c().ended);
    EXPECT_TRUE(fake.program.exitRequested);
    ASSERT_EQ(fake.socket.sent.size(), 1u);
    EXPECT_EQ(fake.socket.sent[0][3], 16);
    EXPECT_EQ(fake.socket.sent[0][15], 0) << "the leave packet";
}

// Before any login there is no table to leave, so the client ends without sending anything.
TEST_F(LobbyLink, WhenTheLobbyGoesBeforeTheLoginTheClientJustEnds) {
    Start();
    fake.lobby.Vanish();
    EXPECT_TRUE(c().ended);
    EXPECT_TRUE(fake.socket.sent.empty());
}

}  // namespace
}  // namespace zindle::testing
