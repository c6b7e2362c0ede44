// The 50 ms pump: login, flush, drain, held packets, keep-alive and the idle watch.
#include <gtest/gtest.h>

#include "net/lobby_window.h"
#include "session/lobby_link.h"
#include "session/pump.h"
#include "net/send_packet.h"
#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

using platform::LobbyChannel;
namespace lobbymsg = net::lobbymsg;

// Fixture with no helpers of its own; each test drives the pump through Tick and the fake
// scheduler.
class Pump : public ClientFixture {};

// The login step runs on ticks 4, 8 and 12. On ticks 4 and 8 the socket has not yet been accepted,
// so only LoggingIn is posted. After Accept, Tick(3) reaches tick 11 and sends nothing, and tick
// 12 sends the login.
TEST_F(Pump, LoginStepRetriesEveryFourthTickUntilTheSocketStands) {
    Start();
    Tick(4);
    Tick(4);
    EXPECT_TRUE(fake.socket.sent.empty());
    fake.socket.Accept();
    Tick(3);
    EXPECT_TRUE(fake.socket.sent.empty());
    Tick(1);
    ASSERT_EQ(fake.socket.sent.size(), 1u);
    EXPECT_TRUE(std::equal(c().loginPacket.begin(), c().loginPacket.end(), fake.socket.sent[0].begin()));
    // kRestore comes from start-up. The lobby then hears LoggingIn three times and LoggedIn once,
    // after the login has gone out.
    EXPECT_EQ(fake.lobby.posted, (std::vector<std::uint32_t>{LobbyChannel::kRestore, lobbymsg::LoggingIn,
                                                             lobbymsg::LoggingIn, lobbymsg::LoggingIn,
                                                             lobbymsg::LoggedIn}));
    EXPECT_TRUE(c().pump.loginSent);
    EXPECT_TRUE(c().pump.Disconnect_Flag);
    EXPECT_FALSE(c().pump.loginPending);
    // Eight more ticks cover two more login steps; with loginSent set, neither of them resends.
    Tick(8);
    EXPECT_EQ(fake.socket.sent.size(), 1u) << "the login packet goes out once";
}

// One packet is dispatched per tick. The first tick only takes in the arrival, so the counts are
// 0, 1, 2, 3 and then stay at 3.
TEST_F(Pump, ThreePacketsInOneArrivalAreDispatchedOnThreeTicks) {
    StartLoggedIn();
    Arrive({Make(40), Make(41), Make(42)});
    std::vector<std::uint64_t> counts;
    for (int i = 0; i < 5; ++i) {
        Tick();
        counts.push_back(c().dispatchedCount);
    }
    EXPECT_EQ(counts, (std::vector<std::uint64_t>{0, 1, 2, 3, 3}));
    EXPECT_EQ(c().lastDispatched, 42);
}

// While settling is true, the departure packet 21 and everything behind it stay queued. At 272
// bytes a packet, the two packets make the 544 bytes waiting.
TEST_F(Pump, DepartureWaitsWithEverythingBehindItUntilSettlementEnds) {
    StartLoggedIn();
    c().tableState.settling = true;
    Arrive({Make(21), Make(23)});
    Tick(10);
    EXPECT_EQ(c().dispatchedCount, 0u);
    EXPECT_EQ(c().recvRing.Waiting(), 544u);
    c().tableState.settling = false;
    Tick();
    EXPECT_EQ(c().lastDispatched, 21);
    Tick();
    EXPECT_EQ(c().lastDispatched, 23);
}

// Three queued keep-alives leave one per tick (1, 2, 3), the fourth tick finds nothing, and
// sendPending is clear at the end.
TEST_F(Pump, SendsOnePacketPerTick) {
    StartLoggedIn();
    for (int i = 0; i < 3; ++i) net::SendPacket(c(), protocol::BuildKeepAlive(2));
    std::vector<std::size_t> sent;
    for (int i = 0; i < 4; ++i) {
        Tick();
        sent.push_back(fake.socket.sent.size());
    }
    EXPECT_EQ(sent, (std::vector<std::size_t>{1, 2, 3, 3}));
    EXPECT_FALSE(c().pump.sendPending);
}

// Packets queued before the socket stands are held back until the connection is up.
TEST_F(Pump, PacketsQueuedBeforeTheConnectionLeaveOnceItStands) {
    Start();
    net::SendPacket(c(), protocol::BuildReadyOrLeave(0, true));
    net::SendPacket(c(), protocol::BuildKeepAlive(0));
    Tick(3);
    EXPECT_TRUE(fake.socket.sent.empty());
    fake.socket.Accept();
    // Per tick, the commands that left besides the login packet.
    std::vector<std::vector<int>> perTick;
    for (int i = 0; i < 3; ++i) {
        fake.socket.sent.clear();
        Tick();
        std::vector<int> ids;
        for (const auto& p : fake.socket.sent) {
            // Command 18 is the login packet, which is left out of the per-tick lists.
            if (p[3] != 18) ids.push_back(p[3]);
        }
        perTick.push_back(ids);
    }
    // The login and the first queued packet (16) leave on the same tick; the keep-alive (24)
    // leaves on the next, in the order they were queued.
    EXPECT_EQ(perTick, (std::vector<std::vector<int>>{{16}, {24}, {}}));
}

TEST_F(Pump, RepliesCarryTheEchoTagOfTheLastPacketThatWasNotARejoinReply) {
    StartLoggedIn();
    protocol::Packet rejoin = Make(29, 0x56, 0x78);
    rejoin[15] = 1;  // taken back
    // The rejoin reply 29 does not replace the echo tag, so the tag stays at 0x12, 0x34 from
    // packet 20.
    Arrive({Make(20, 0x12, 0x34), rejoin});
    Tick(4);
    ASSERT_EQ(c().lastDispatched, 29);
    // The keep-alive interval is set here so that the Advance below triggers exactly one
    // keep-alive.
    c().keepAliveTimer->SetInterval(5000);
    c().keepAliveTimer->Start();
    fake.scheduler.Advance(5000);  // keep-alive queues
    Tick();                        // the pump sends
    ASSERT_FALSE(fake.socket.sent.empty());
    const auto& keepAlive = fake.socket.sent.back();
    EXPECT_EQ(keepAlive[3], 24);
    // Outgoing packets carry the echo tag at offsets 260 and 261.
    EXPECT_EQ(keepAlive[260], 0x12);
    EXPECT_EQ(keepAlive[261], 0x34);
}

TEST_F(Pump, ChatPacketWithoutPendingTextIsNotQueued) {
    StartLoggedIn();
    // With no pending text, SendPacket refuses the chat packet and the send ring stays empty.
    EXPECT_FALSE(net::SendPacket(c(), protocol::BuildChatSend(1, 0, 0, 0)));
    EXPECT_EQ(c().sendRing.Waiting(), 0u);
    EXPECT_FALSE(c().pump.sendPending);
    c().pendingChatText = "你好";
    EXPECT_TRUE(net::SendPacket(c(), protocol::BuildChatSend(1, 0, 0, 0)));
    EXPECT_TRUE(c().pendingChatText.empty());
    // The text is consumed, and one packet of 272 bytes is waiting.
    EXPECT_EQ(c().sendRing.Waiting(), 272u);
}

// More than the ring holds at once (a settlement, a deal and chat lines together, or a
// stalled minute delivered in one go): what does not fit waits in the socket and follows
// as the pump drains the ring. Nothing ends, nothing is lost or reordered.
TEST_F(Pump, ABurstBeyondTheRingWaitsInTheSocketAndIsDispatchedInOrder) {
    StartLoggedIn();
    std::vector<protocol::Packet> burst;
    std::vector<int> sent;
    // 300 packets of 272 bytes each come to 81600 bytes in one arrival.
    for (int i = 0; i < 300; ++i) {
        // Commands cycle through 40 to 48, so a reordered dispatch would show in the list
        // comparison.
        const auto command = static_cast<std::uint8_t>(40 + i % 9);
        burst.push_back(Make(command, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)));
        sent.push_back(command);
    }
    Arrive(burst);
    EXPECT_FALSE(c().ended);
    // The receive ring never fills completely: at most kSize - 1 bytes wait in it, and the rest
    // stays in the socket.
    EXPECT_LE(c().recvRing.Waiting(), net::PacketRing::kSize - 1);
    std::vector<int> dispatched;
    // The test stops after 400 ticks, so a stalled pump fails the test instead of hanging it; it
    // ends early once all 300 packets are seen.
    for (int tick = 0; tick < 400 && dispatched.size() < sent.size(); ++tick) {
        const auto before = c().dispatchedCount;
        Tick();
        if (c().dispatchedCount != before) dispatched.push_back(c().lastDispatched);
    }
    EXPECT_FALSE(c().ended);
    EXPECT_FALSE(fake.program.exitRequested);
    EXPECT_TRUE(fake.lobby.posted.empty()) << "the lobby is not brought back";
    EXPECT_EQ(dispatched, sent);
    EXPECT_EQ(c().echoTag, (protocol::EchoTag{299 & 0xFF, 299 >> 8})) << "the last packet was the last one sent";
}

// A countdown acts on the tick that brings it to 0: the turn passes by itself, the pause
// after a hand declares the player ready. Nothing waits a further second showing 0.
struct CountdownCase {
    const char* name;
    bool turn;  // the turn countdown, else the pause before the next hand
    // PrintTo makes gtest show the case name instead of raw bytes.
    friend void PrintTo(const CountdownCase& k, std::ostream* os) { *os << k.name; }
};

class PumpCountdown : public Pump, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(PumpCountdown, ActsOnTheTickThatReachesZero) {
    StartLoggedIn();
    auto& t = c().tableState;
    auto& cd = c().countdowns;
    c().pump.inTable = true;
    t.custom[0].seatBit = 2;
    // Fifteen seconds on the countdown.
    t.operTimer = 15;
    if (GetParam().turn) {
        t.canOperate = true;
        cd.turnCountdownOn = true;
    } else {
        cd.nextHandCountdownOn = true;
    }
    const auto on = [&] { return GetParam().turn ? cd.turnCountdownOn : cd.nextHandCountdownOn; };
    const std::uint8_t command = GetParam().turn ? protocol::cmd::PlayerCall : protocol::cmd::ReadyOrLeave;
    // Takes the next packet from the send ring and checks its command against the one the
    // countdown should queue.
    const auto queued = [&] {
        return c().sendRing.HasPacket() && c().sendRing.Take()[protocol::kCommandOffset] == command;
    };

    const std::int64_t start = fake.clock.now;
    std::int64_t zeroAt = -1;
    std::int64_t actedAt = -1;
    // 400 ticks of 50 ms make 20 s, well above the 14 s expected.
    for (int tick = 0; tick < 20 * 20 && actedAt < 0; ++tick) {
        Tick();
        if (zeroAt < 0 && t.operTimer == 0) zeroAt = fake.clock.now;
        if (!on()) actedAt = fake.clock.now;
    }
    ASSERT_GE(actedAt, 0) << "the countdown never ended";
    EXPECT_TRUE(queued());
    // zeroAt is the first tick that shows 0; the action has to come on that same tick.
    EXPECT_TRUE(zeroAt < 0 || zeroAt == actedAt) << "0 was shown for " << (actedAt - zeroAt) << " ms first";
    // Fifteen counted down from the first step, which is due at once: fourteen seconds.
    EXPECT_LE(actedAt - start, 14 * 1000 + 100);
}

// Parameterised tests are named after each case's name field.
INSTANTIATE_TEST_SUITE_P(Countdowns, PumpCountdown,
                         ::testing::Values(CountdownCase{"turn", true}, CountdownCase{"next_hand", false}),
                         [](const ::testing::TestParamInfo<CountdownCase>& p) { return std::string(p.param.name); });

// The idle count rises once per two ticks: 2 × 2399 ticks give 2399. The next two ticks reach
// 2400, which resets the count, closes the socket, minimises the table and restores the lobby.
TEST_F(Pump, IdleHandIsLeftAfter2400QuietDrainSteps) {
    StartLoggedIn();
    c().tableState.inHand = true;
    Arrive({Make(40)});
    Tick(2);  // takes the packet; the idle count starts after it
    ASSERT_EQ(c().dispatchedCount, 1u);
    Tick(2 * 2399);
    EXPECT_EQ(c().pump.idleTicks, 2399);
    EXPECT_TRUE(fake.lobby.posted.empty());
    Tick(2);
    EXPECT_EQ(c().pump.idleTicks, 0);
    EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{LobbyChannel::kRestore});
    EXPECT_FALSE(c().ended);
    EXPECT_FALSE(c().tableState.inHand);
    EXPECT_EQ(fake.socket.state, platform::TcpSocket::kClosed);
    EXPECT_EQ(c().tableWindow.Win().State(), platform::WindowState::Minimised);
    EXPECT_EQ(c().tableWindow.Win().At("Sysmsg", 0).Lines(), std::vector<std::string>{"已经与服务器断开连接，请重新入座！"});
}

// Starting one below kIdleLimit lets a single quiet step reach the limit.
TEST_F(Pump, IdleHandWithoutALobbyEndsTheProgram) {
    StartLoggedIn();
    c().tableState.inHand = true;
    c().pump.idleTicks = session::kIdleLimit - 1;
    fake.lobby.present = false;
    Arrive({Make(40)});
    Tick(2);
    EXPECT_TRUE(c().ended);
}

// A dropped connection ends the program only on a tick where the lobby is absent.
TEST_F(Pump, DroppedConnectionWithoutALobbyEndsTheProgram) {
    StartLoggedIn();
    Tick();
    EXPECT_FALSE(c().ended);
    fake.socket.PeerClose();
    EXPECT_EQ(fake.socket.state, platform::TcpSocket::kClosed);
    Tick();
    EXPECT_FALSE(c().ended) << "with the lobby there the client stays at the table";
    fake.lobby.present = false;
    Tick();
    EXPECT_TRUE(c().ended);
}

}  // namespace
}  // namespace zindle::testing
