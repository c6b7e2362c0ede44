// Getting back into the hand after a drop: timing, attempts, the rejoin request.
#include <gtest/gtest.h>

#include <algorithm>

#include "messages/dispatcher.h"
#include "net/lobby_window.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

class Reconnection : public ClientFixture {
protected:
    // Seated (login accepted) in a hand with thread 511, then the connection drops.
    void SeatAndDrop() {
        StartLoggedIn();
        protocol::Packet reply = Make(18, 0x12, 0x34);
        reply[15] = 1;
        Arrive({reply});
        Tick(2);
        ASSERT_TRUE(c().canRejoin);
        c().threadIndex = 511;
        c().tableState.inHand = true;
        fake.socket.sent.clear();
        fake.socket.PeerClose();
        Tick();  // the watch sees the drop
        ASSERT_TRUE(c().reconnect.loaded);
        dropAt = fake.clock.now;
        connectsAtDrop = fake.socket.connects;
    }
    int Attempts() const { return fake.socket.connects - connectsAtDrop; }

    std::int64_t dropAt = 0;
    int connectsAtDrop = 0;
};

TEST_F(Reconnection, SecondAttemptThatConnectsSendsOneRejoinRequest) {
    SeatAndDrop();
    EXPECT_FALSE(c().pump.inTable);
    fake.scheduler.Advance(2900);
    EXPECT_EQ(Attempts(), 0) << "the first attempt waits one interval";
    fake.scheduler.Advance(200);
    EXPECT_EQ(Attempts(), 1);
    EXPECT_EQ(c().tableWindow.Win().At("Sysmsg", 0).Lines(), std::vector<std::string>{"正在重新连接服务器..."});
    fake.scheduler.Advance(3000);
    ASSERT_EQ(Attempts(), 2);
    fake.socket.Accept();
    fake.scheduler.Advance(250);
    // Keep-alives queued during the outage may leave too; one rejoin request does.
    std::vector<std::vector<std::uint8_t>> rejoins;
    for (const auto& p : fake.socket.sent) {
        if (p[3] == 28) rejoins.push_back(p);
    }
    ASSERT_EQ(rejoins.size(), 1u);
    const auto& rejoin = rejoins[0];
    EXPECT_EQ(rejoin[3], 28);
    EXPECT_EQ(rejoin[16], 'a') << "the login name stays";
    EXPECT_EQ(rejoin[260], 0x12);
    EXPECT_EQ(rejoin[261], 0x34);
    EXPECT_EQ((std::vector<int>{rejoin[268], rejoin[269], rejoin[270], rejoin[271]}), (std::vector<int>{255, 1, 0, 0}));
    EXPECT_NEAR(static_cast<double>(fake.clock.now - dropAt), 6000, 400);
    fake.scheduler.Advance(3000);
    EXPECT_FALSE(c().reconnect.loaded) << "the controller goes once connected";
}

// A connection that broke in the middle of a packet leaves its first bytes behind; the
// new connection's frames are read from its own first byte on.
class ReconnectionAfterACutPacket : public Reconnection, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ReconnectionAfterACutPacket, TheNewConnectionStartsWithEmptyRings) {
    StartLoggedIn();
    protocol::Packet reply = Make(18, 0x12, 0x34);
    reply[15] = 1;
    Arrive({reply});
    Tick(2);
    c().threadIndex = 511;
    const protocol::Packet half = Make(20, 0x99, 0x99);
    fake.socket.Feed(std::vector<std::uint8_t>(half.begin(), half.begin() + static_cast<std::ptrdiff_t>(GetParam())));
    fake.socket.PeerClose();
    Tick();
    ASSERT_TRUE(c().reconnect.loaded);
    fake.scheduler.Advance(3100);
    fake.socket.Accept();
    fake.scheduler.Advance(250);
    ASSERT_FALSE(fake.socket.sent.empty());
    ASSERT_EQ(fake.socket.sent.back()[3], 28) << "the rejoin request is out";

    protocol::Packet taken = Make(29, 0x56, 0x78);
    taken[15] = 1;
    Arrive({taken});
    Tick(2);
    EXPECT_EQ(c().lastDispatched, 29);
    EXPECT_TRUE(c().rejoined);
    EXPECT_TRUE(c().pump.inTable);
    EXPECT_EQ(c().recvRing.Waiting(), 0u);
}

INSTANTIATE_TEST_SUITE_P(BytesIntoThePacket, ReconnectionAfterACutPacket, ::testing::Values(4, 150, 271));

TEST_F(Reconnection, GivesUpAfterTwentyOneAttempts) {
    SeatAndDrop();
    fake.scheduler.Advance(21 * 3000 + 100);
    EXPECT_EQ(Attempts(), 21);
    EXPECT_FALSE(c().leaveNotice.Win().Visible());
    fake.scheduler.Advance(3000);
    EXPECT_EQ(Attempts(), 21);
    EXPECT_TRUE(c().leaveNotice.Win().Visible());
    EXPECT_EQ(c().leaveNotice.Win().At("Label1").Caption(), "重连失败，请检查您的网络！");
    EXPECT_FALSE(c().tableState.inHand);
    fake.scheduler.Advance(30000);
    EXPECT_EQ(Attempts(), 21);
}

TEST_F(Reconnection, APlayerWhoStaysAfterAFailureGetsAFreshReconnection) {
    SeatAndDrop();
    fake.scheduler.Advance(22 * 3000 + 100);
    ASSERT_TRUE(c().reconnect.failed);
    c().leaveNotice.Win().Raise({platform::EventKind::Click, "imgCancel"});
    EXPECT_FALSE(c().leaveNotice.Win().Visible());
    EXPECT_FALSE(c().reconnect.loaded);
    // Back at the table after a successful login, the next drop is retried again.
    fake.socket.Accept();
    c().canRejoin = true;
    c().pump.Disconnect_Flag = true;
    c().pumpTimer->Start();
    fake.socket.PeerClose();
    Tick();
    EXPECT_TRUE(c().reconnect.loaded);
}

TEST_F(Reconnection, BackToTheLobbyAfterAFailureLetsTheNextDropBeReconnected) {
    SeatAndDrop();
    fake.scheduler.Advance(22 * 3000 + 100);
    ASSERT_TRUE(c().leaveNotice.Win().Visible());
    c().leaveNotice.Win().Raise({platform::EventKind::Click, "imgOK"});
    EXPECT_FALSE(c().reconnect.loaded);
    EXPECT_FALSE(c().rejoinTimer->IsActive());

    // Seated again by the lobby, the next drop is retried.
    fake.lobby.Send(net::lobbymsg::LoggingIn);
    fake.socket.Accept();
    Tick(4);
    protocol::Packet reply = Make(18);
    reply[15] = 1;
    Arrive({reply});
    Tick(2);
    ASSERT_TRUE(c().canRejoin);
    fake.socket.PeerClose();
    Tick();
    EXPECT_TRUE(c().reconnect.loaded);
    const int connects = fake.socket.connects;
    fake.scheduler.Advance(3100);
    EXPECT_EQ(fake.socket.connects, connects + 1);
}

TEST_F(Reconnection, LeavingTheTableEndsTheReconnection) {
    SeatAndDrop();
    fake.scheduler.Advance(3100);
    ASSERT_EQ(Attempts(), 1);
    fake.lobby.Send(net::lobbymsg::NoHand);
    EXPECT_FALSE(c().reconnect.loaded);
    EXPECT_FALSE(c().rejoinTimer->IsActive());
    EXPECT_FALSE(c().reconnectTimer->IsActive());
    fake.scheduler.Advance(30000);
    EXPECT_EQ(Attempts(), 1) << "no attempt after the leave";
}

TEST_F(Reconnection, NoReconnectionBeforeALoginWasAccepted) {
    StartLoggedIn();
    fake.socket.PeerClose();
    Tick();
    fake.scheduler.Advance(10000);
    EXPECT_FALSE(c().reconnect.loaded);
    EXPECT_EQ(fake.socket.connects, 1);
}

// Reconnecting through a SOCKS5 proxy that has gone away: one attempt at a time (the next
// waits while one waits for the proxy or shows its failure), one failure message for the
// whole reconnection, and the final message once.
struct GoneProxy {
    const char* name;
    int connectEndsIn;  // the state a connection attempt to the proxy ends in at once
    friend void PrintTo(const GoneProxy& g, std::ostream* os) { *os << g.name; }
};

class ReconnectionThroughAGoneProxy : public Reconnection, public ::testing::WithParamInterface<GoneProxy> {
protected:
    static constexpr const char* kProxyLine = "alice$secret$10.1.2.3$4000$x$5$127.0.0.1$1080$$$1$Lobby T$C$$$";

    // Seated through the proxy, then the proxy and its tunnel are gone.
    void SeatThroughProxyAndLoseIt() {
        accept = fake.scheduler.CreateTimer();
        accept->SetInterval(30);
        accept->onTimeout = [this] {
            accept->Stop();
            fake.socket.Accept();
        };
        accept->Start();
        Start(kProxyLine);
        fake.socket.Feed({5, 0});
        fake.socket.Feed({5, 0, 0, 1, 127, 0, 0, 1, 0x9C, 0x40});
        ASSERT_TRUE(c().pump.directRecv) << "the tunnel stands";
        protocol::Packet reply = Make(18);
        reply[15] = 1;
        Arrive({reply});
        Tick(2);
        ASSERT_TRUE(c().canRejoin);
        fake.socket.stateAfterConnect = GetParam().connectEndsIn;
        fake.socket.PeerClose();
        Tick();
        ASSERT_TRUE(c().reconnect.loaded);
        dropAt = fake.clock.now;
        connectsAtDrop = fake.socket.connects;
    }
    int ProxyFailures() const {
        return static_cast<int>(std::count_if(fake.dialogs.shown.begin(), fake.dialogs.shown.end(),
                                              [](const auto& box) { return box.second == "连接代理服务器失败！"; }));
    }

    std::unique_ptr<platform::Timer> accept;
};

TEST_P(ReconnectionThroughAGoneProxy, TriesOneAtATimeAndSaysSoOnce) {
    SeatThroughProxyAndLoseIt();
    // The player takes a while to close each box; meanwhile the client goes on running.
    int attemptsWhileABoxWasOpen = 0;
    fake.dialogs.whileShown = [&] {
        const int before = Attempts();
        fake.scheduler.Advance(20000);
        attemptsWhileABoxWasOpen += Attempts() - before;
    };
    const int attemptsBefore = Attempts();
    std::int64_t failedAt = -1;
    for (int step = 0; step < 1000 && failedAt < 0; ++step) {
        fake.scheduler.Advance(1000);
        if (c().leaveNotice.Win().Visible()) failedAt = fake.clock.now;
    }
    ASSERT_GE(failedAt, 0) << "the reconnection never gave up";
    EXPECT_EQ(Attempts() - attemptsBefore, 21);
    EXPECT_EQ(ProxyFailures(), 1);
    EXPECT_EQ(attemptsWhileABoxWasOpen, 0);
    EXPECT_EQ(c().leaveNotice.Win().At("Label1").Caption(), "重连失败，请检查您的网络！");
    if (GetParam().connectEndsIn == platform::TcpSocket::kConnecting) {
        // Each attempt waits its 10 s for the proxy before the next one starts.
        EXPECT_GE(failedAt - dropAt, 21 * 10000);
    }
    fake.scheduler.Advance(60000);
    EXPECT_EQ(Attempts() - attemptsBefore, 21);
    EXPECT_EQ(ProxyFailures(), 1);
}

INSTANTIATE_TEST_SUITE_P(Proxies, ReconnectionThroughAGoneProxy,
                         ::testing::Values(GoneProxy{"refusing", platform::TcpSocket::kError},
                                           GoneProxy{"silent", platform::TcpSocket::kConnecting}),
                         [](const ::testing::TestParamInfo<GoneProxy>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace zindle::testing
