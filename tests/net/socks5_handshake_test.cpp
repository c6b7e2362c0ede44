// The SOCKS5 handshake on the platform doubles: the messages to the proxy, each reply read
// in full before it is acted on, refusals, the bounded wait for the proxy and the hand-over
// of the socket to the game once the tunnel stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "net/lobby_window.h"
#include "session/lobby_link.h"
#include "net/socks5_proxy.h"
#include "support/client_fixture.h"

namespace zindle::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::LobbyChannel;
using platform::TcpSocket;

// Joins the byte lists in order into one vector, so an expected message can be built from a fixed
// header, a text and a port.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Copies each char of the string as one byte with no length prefix; the length bytes in expected
// messages are written out by hand beside it.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// ---------------------------------------------------------------------------------------
// Messages

TEST(ProxyMessages, GreetingOffersNoAuthenticationAndUserPassword) {
    // Version 5, a count of two methods, then method 0 (no authentication) and method 2 (user name
    // and password); the refusal rows below rely on method 1 not being in this list.
    EXPECT_EQ(net::ProxyGreeting(), (Bytes{5, 2, 0, 2}));
}

// One row of the credentials table: the strings go in with their lengths given apart, and
// `expected` is the whole sub-negotiation message, starting with its version byte 1.
struct CredentialCase {
    const char* name;
    friend void PrintTo(const CredentialCase& k, std::ostream* os) { *os << k.name; }
    std::string user;
    // The length the lobby reports, counted in characters, not the byte size of the string; in the
    // double-byte row the string holds more than 3 bytes, yet its length is 3 and exactly 3 bytes
    // follow the length byte.
    std::uint8_t userLen;
    std::string password;
    std::uint8_t passwordLen;
    Bytes expected;
};

class ProxyCredentials : public ::testing::TestWithParam<CredentialCase> {};

TEST_P(ProxyCredentials, EachFieldIsItsLengthThenOneBytePerCharacter) {
    const auto& k = GetParam();
    EXPECT_EQ(net::ProxyUserPassword(k.user, k.userLen, k.password, k.passwordLen), k.expected);
}

// Each row is named by its `name` field, so a failing row shows up under that name in the test
// output.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyCredentials,
    ::testing::Values(
        CredentialCase{"two_and_three", "bo", 2, "pwd", 3, {1, 2, 'b', 'o', 3, 'p', 'w', 'd'}},
        CredentialCase{"empty_fields", "", 0, "", 0, {1, 0, 0}},
        // A character with no single-byte code still takes its one byte, so the length
        // byte and the bytes behind it agree.
        CredentialCase{"double_byte_character", "a张b", 3, "x", 1, {1, 3, 'a', 0, 'b', 1, 'x'}}),
    [](const ::testing::TestParamInfo<CredentialCase>& p) { return std::string(p.param.name); });

TEST(ProxyMessages, OverlongCredentialsKeepTheirLengthBytesTrue) {
    // The lobby counts characters up to 255; what follows each length byte must be exactly
    // that long, or the proxy reads the password out of the user name.
    const std::string user(300, 'u');
    const std::string password(270, 'p');
    // Both strings are longer than 255 and both lengths are given as 255, so the message must
    // carry only the first 255 characters of each.
    const Bytes msg = net::ProxyUserPassword(user, 255, password, 255);
    // One version byte, the user length byte, 255 user bytes, the password length byte and 255
    // password bytes: 513 in all.
    ASSERT_EQ(msg.size(), 1u + 1 + 255 + 1 + 255);
    EXPECT_EQ(msg[1], 255);
    // Index 257 is 2 + 255, the first byte after the user name.
    EXPECT_EQ(msg[2 + 255], 255) << "the password's length byte sits right behind 255 bytes of user name";
    // Bytes 2 to 256 are the user name and bytes 258 to the end the password; any stray byte in
    // either span fails these checks.
    EXPECT_TRUE(std::all_of(msg.begin() + 2, msg.begin() + 257, [](std::uint8_t b) { return b == 'u'; }));
    EXPECT_TRUE(std::all_of(msg.begin() + 258, msg.end(), [](std::uint8_t b) { return b == 'p'; }));
}

struct ConnectCase {
    const char* name;
    friend void PrintTo(const ConnectCase& k, std::ostream* os) { *os << k.name; }
    std::string host;
    // A signed 16-bit port, so 32767 is the largest value a row can give; it encodes as 0x7F,
    // 0xFF.
    std::int16_t port;
    Bytes expected;
};

class ProxyConnect : public ::testing::TestWithParam<ConnectCase> {};

TEST_P(ProxyConnect, DottedAddressesGoAsIpv4AndEverythingElseAsAName) {
    const auto& k = GetParam();
    EXPECT_EQ(net::ProxyConnectRequest(k.host, k.port), k.expected);
}

// Only a host of exactly four dot-separated decimal parts, each 0..255, goes as address type 1
// with four raw bytes; the other rows go as type 3, a length byte and the text. The port ends each
// message high byte first: 4000 = 15 × 256 + 160 gives 15, 160, and 80 gives 0, 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyConnect,
    ::testing::Values(
        ConnectCase{"ipv4", "10.1.2.3", 4000, {5, 1, 0, 1, 10, 1, 2, 3, 15, 160}},
        ConnectCase{"ipv4_high_port", "255.0.0.1", 32767, {5, 1, 0, 1, 255, 0, 0, 1, 0x7F, 0xFF}},
        ConnectCase{"host_name", "game.lan", 4000, Concat({{5, 1, 0, 3, 8}, Text("game.lan"), {15, 160}})},
        ConnectCase{"octet_over_255", "10.1.2.256", 80, Concat({{5, 1, 0, 3, 10}, Text("10.1.2.256"), {0, 80}})},
        ConnectCase{"three_parts", "10.1.2", 80, Concat({{5, 1, 0, 3, 6}, Text("10.1.2"), {0, 80}})},
        ConnectCase{"five_parts", "1.2.3.4.5", 80, Concat({{5, 1, 0, 3, 9}, Text("1.2.3.4.5"), {0, 80}})},
        ConnectCase{"empty_part", "1..3.4", 80, Concat({{5, 1, 0, 3, 6}, Text("1..3.4"), {0, 80}})}),
    [](const ::testing::TestParamInfo<ConnectCase>& p) { return std::string(p.param.name); });

TEST(ProxyMessages, HostNameLongerThanALengthByteIsCut) {
    const std::string host(300, 'h');
    // A 300-character host is cut to 255, so the message is 4 header bytes + 1 length byte + 255 +
    // 2 port bytes = 262, and port 1 ends it with 0, 1.
    const Bytes msg = net::ProxyConnectRequest(host, 1);
    ASSERT_EQ(msg.size(), 4u + 1 + 255 + 2);
    EXPECT_EQ(msg[4], 255);
    EXPECT_EQ(msg[msg.size() - 2], 0);
    EXPECT_EQ(msg[msg.size() - 1], 1);
}

// ---------------------------------------------------------------------------------------
// The handshake through the socket

// Proxy 127.0.0.1:1080 with user "bo" and password "pwd"; game server 10.1.2.3:4000.
constexpr const char* kProxyLine = "alice$secret$10.1.2.3$4000$x$5$127.0.0.1$1080$bo$pwd$1$Lobby T$C$$$";

// Sub-negotiation version 1, then the user name and the password from the proxy line, each behind
// its length byte.
const Bytes kCredentials{1, 2, 'b', 'o', 3, 'p', 'w', 'd'};
const Bytes kConnect{5, 1, 0, 1, 10, 1, 2, 3, 15, 160};
const Bytes kTunnelIpv4{5, 0, 0, 1, 127, 0, 0, 1, 0x9C, 0x40};

// Tests play the proxy by feeding bytes into the fake socket and read what the client wrote from
// `fake.socket.sent`, one entry per send.
class ProxyHandshake : public ClientFixture {
protected:
    // Start-up with the proxy accepting the connection `acceptAfterMs` into the wait for it
    // (never, when negative); `onAccept` runs right after, still inside that wait.
    void StartThroughProxy(int acceptAfterMs = 30, std::function<void()> onAccept = {},
                           const std::string& line = kProxyLine) {
        // Recorded before Start, so the give-up test can measure how much fake time the connection
        // wait took.
        startedAt = fake.clock.now;
        // A negative delay arms no timer, so the fake socket is never accepted and the client's
        // wait has to run out on its own.
        if (acceptAfterMs >= 0) {
            proxyTimer = fake.scheduler.CreateTimer();
            proxyTimer->SetInterval(acceptAfterMs);
            // The timer stops itself first so it fires only once; both the accept and `onAccept`
            // run inside Start's wait, before Start returns.
            proxyTimer->onTimeout = [this, onAccept] {
                proxyTimer->Stop();
                fake.socket.Accept();
                if (onAccept) onAccept();
            };
            proxyTimer->Start();
        }
        // Start blocks through the connection wait; once the proxy has been accepted, the greeting
        // goes out before it returns.
        Start(line);
    }

    // Start-up up to the greeting, with the lobby's own messages forgotten.
    void StartAtGreeting() {
        StartThroughProxy();
        // Exactly one send so far, the greeting; clearing `posted` lets the later checks expect
        // LoggedIn as the lobby's only message.
        ASSERT_EQ(fake.socket.sent, std::vector<Bytes>{net::ProxyGreeting()});
        fake.lobby.posted.clear();
    }

    void Feed(const Bytes& b) { fake.socket.Feed(b); }
    void FeedByteByByte(const Bytes& b) {
        for (std::uint8_t x : b) Feed({x});
    }

    // Needs at least one send, since back() on an empty list has no element to return.
    const Bytes& LastSent() const { return fake.socket.sent.back(); }
    // True when any single send matches the login packet in size and in every byte; a send that
    // carries it among other bytes does not count.
    bool LoginSent() const {
        return std::any_of(fake.socket.sent.begin(), fake.socket.sent.end(), [this](const Bytes& s) {
            return s.size() == protocol::kPacketSize && std::equal(s.begin(), s.end(), client->loginPacket.begin());
        });
    }

    // The tunnel stands: the login packet went out last, the lobby heard of it, and the game
    // owns the socket with `gameBytes` bytes (those behind the connect reply) in its ring.
    void ExpectTunnelStands(std::uint32_t gameBytes = 0) {
        EXPECT_TRUE(c().pump.directRecv);
        ASSERT_FALSE(fake.socket.sent.empty());
        const Bytes& last = LastSent();
        ASSERT_EQ(last.size(), protocol::kPacketSize) << "the login packet goes out whole, at once";
        EXPECT_TRUE(std::equal(last.begin(), last.end(), c().loginPacket.begin()));
        // Exactly one lobby message, which also shows that nothing was posted during the handshake
        // after StartAtGreeting cleared the list.
        EXPECT_EQ(fake.lobby.posted, std::vector<std::uint32_t>{net::lobbymsg::LoggedIn});
        EXPECT_EQ(c().tableWindow.Win().At("Sysmsg", 0).Lines(), std::vector<std::string>{"连接代理服务器成功！"});
        EXPECT_TRUE(c().pumpTimer->IsActive()) << "the pump runs once the tunnel stands";
        EXPECT_TRUE(fake.dialogs.shown.empty());
        EXPECT_EQ(c().recvRing.Waiting(), gameBytes) << "handshake bytes reached the game's ring";
    }

    // Expects one warning dialog with `text`, a closed socket, and no part of the game side
    // started; every failure except the flood ends this way.
    void ExpectRefused(const std::string& text) {
        ASSERT_EQ(fake.dialogs.shown.size(), 1u);
        EXPECT_EQ(fake.dialogs.shown[0].first, "警告");
        EXPECT_EQ(fake.dialogs.shown[0].second, text);
        EXPECT_EQ(fake.socket.state, TcpSocket::kClosed);
        EXPECT_FALSE(LoginSent());
        EXPECT_FALSE(c().pump.directRecv);
        EXPECT_TRUE(fake.lobby.posted.empty()) << "the lobby hears of no login";
        EXPECT_FALSE(c().pumpTimer->IsActive());
        EXPECT_EQ(c().recvRing.Waiting(), 0u);
        EXPECT_FALSE(c().ended) << "a refusal leaves the client running";
    }

    // Kept in the fixture so a test can start it again for a second connection.
    std::unique_ptr<platform::Timer> proxyTimer;
    std::int64_t startedAt = 0;
};

TEST_F(ProxyHandshake, WithCredentialsReachesTheServerAndHandsTheSocketToTheGame) {
    StartAtGreeting();
    EXPECT_EQ(fake.socket.host, "127.0.0.1");
    EXPECT_EQ(fake.socket.port, 1080);
    EXPECT_EQ(fake.socket.connects, 1);
    EXPECT_FALSE(c().pumpTimer->IsActive()) << "no pump tick may touch the socket during the handshake";

    // Method 2 chosen: the credentials go out as the second send.
    Feed({5, 2});
    ASSERT_EQ(fake.socket.sent.size(), 2u);
    EXPECT_EQ(LastSent(), kCredentials);
    // Status 0 in the sub-negotiation reply, so the connect request follows as the third send.
    Feed({1, 0});
    ASSERT_EQ(fake.socket.sent.size(), 3u);
    EXPECT_EQ(LastSent(), kConnect);
    EXPECT_FALSE(LoginSent());
    Feed(kTunnelIpv4);
    // The fourth send is the login packet; ExpectTunnelStands checks it byte for byte.
    ASSERT_EQ(fake.socket.sent.size(), 4u);
    ExpectTunnelStands();
    EXPECT_FALSE(c().ended);
}

TEST_F(ProxyHandshake, MethodZeroGoesStraightToTheConnectRequest) {
    StartAtGreeting();
    Feed({5, 0});
    ASSERT_EQ(fake.socket.sent.size(), 2u);
    EXPECT_EQ(LastSent(), kConnect) << "no credentials to a proxy that asks for none";
    Feed(kTunnelIpv4);
    ExpectTunnelStands();
}

TEST_F(ProxyHandshake, HostNameGoesOutAsAddressTypeThree) {
    // This line leaves both credential fields empty; method 0 is chosen, so the connect request is
    // the next send, and "game.lan" has 8 characters, hence the length byte 8.
    StartThroughProxy(30, {}, "alice$secret$game.lan$4000$x$5$127.0.0.1$1080$$$1$Lobby T$C$$$");
    Feed({5, 0});
    EXPECT_EQ(LastSent(), Concat({{5, 1, 0, 3, 8}, Text("game.lan"), {15, 160}}));
}

struct Refusal {
    const char* name;
    friend void PrintTo(const Refusal& k, std::ostream* os) { *os << k.name; }
    std::vector<Bytes> replies;  // the proxy's replies, the last one refusing
    const char* text;
};

class ProxyRefusal : public ProxyHandshake, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ProxyRefusal, TellsThePlayerAndClosesTheSocket) {
    StartAtGreeting();
    // Each reply is fed whole, in order; the last one refuses.
    for (const auto& r : GetParam().replies) Feed(r);
    ExpectRefused(GetParam().text);
}

TEST_P(ProxyRefusal, BytesGluedBehindTheRefusalAreDropped) {
    StartAtGreeting();
    auto replies = GetParam().replies;
    const protocol::Packet game = Make(44, 0x12, 0x34);
    // The game packet is glued onto the end of the refusing reply, inside the same feed.
    replies.back().insert(replies.back().end(), game.begin(), game.end());
    for (const auto& r : replies) Feed(r);
    ExpectRefused(GetParam().text);
    // None of the glued bytes may reach dispatch.
    EXPECT_EQ(c().dispatchedCount, 0u);
}

// Each stage has its own text: the three rows refused at the method reply share one, the bad
// password has its own, and every row refused at the connect reply shares a third. Methods 255 and
// 1 were not offered, 4 is not version 5, credential status 1 fails, and connect codes 5 and 4 are
// failures.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyRefusal,
    ::testing::Values(Refusal{"no_acceptable_method", {{5, 255}}, "请求代理失败！"},
                      Refusal{"method_not_offered", {{5, 1}}, "请求代理失败！"},
                      Refusal{"not_socks5", {{4, 0}}, "请求代理失败！"},
                      Refusal{"wrong_password", {{5, 2}, {1, 1}}, "代理服务器用户验证失败！"},
                      Refusal{"connect_refused", {{5, 0}, {5, 5, 0, 1, 0, 0, 0, 0, 0, 0}}, "通过代理连接主站失败！"},
                      Refusal{"host_unreachable_after_credentials",
                              {{5, 2}, {1, 0}, {5, 4, 0, 1, 0, 0, 0, 0, 0, 0}},
                              "通过代理连接主站失败！"},
                      Refusal{"connect_reply_not_socks5", {{5, 0}, {4, 0, 0, 1, 0, 0, 0, 0, 0, 0}}, "通过代理连接主站失败！"},
                      // Success with an address type nobody knows: where the game's bytes
                      // start cannot be told, so the tunnel cannot be used.
                      Refusal{"success_with_unknown_address_type", {{5, 0}, {5, 0, 0, 9, 1, 2, 3, 4, 5, 6}},
                              "通过代理连接主站失败！"}),
    [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

// One successful connect reply, whose length depends on its address type.
struct BoundAddress {
    const char* name;
    friend void PrintTo(const BoundAddress& k, std::ostream* os) { *os << k.name; }
    Bytes reply;
};

class ProxyBoundAddress : public ProxyHandshake, public ::testing::WithParamInterface<BoundAddress> {};

TEST_P(ProxyBoundAddress, EveryReplyTrickledInByteByByteIsActedOnAtItsLastByte) {
    StartAtGreeting();
    // After method 2 and status 0, the third reply is the row's connect reply.
    const std::vector<Bytes> replies{{5, 2}, {1, 0}, GetParam().reply};
    for (const Bytes& reply : replies) {
        const std::size_t before = fake.socket.sent.size();
        // Every byte but the last: while a reply is short by even one byte, the client must
        // neither answer nor hand the socket over.
        for (std::size_t i = 0; i + 1 < reply.size(); ++i) {
            Feed({reply[i]});
            ASSERT_EQ(fake.socket.sent.size(), before) << "acted on " << i + 1 << " of " << reply.size() << " bytes";
            ASSERT_FALSE(c().pump.directRecv);
        }
        Feed({reply.back()});
        // The last byte completes the reply, and exactly one send follows it.
        ASSERT_EQ(fake.socket.sent.size(), before + 1);
    }
    ExpectTunnelStands();
}

TEST_P(ProxyBoundAddress, GameBytesGluedToTheConnectReplyAreTheFirstPacket) {
    StartAtGreeting();
    Feed({5, 2});
    Feed({1, 0});
    const protocol::Packet first = Make(44, 0x12, 0x34);
    const protocol::Packet second = Make(45, 0x56, 0x78);
    // The reply with the first packet and half of the second in one piece, the rest later.
    Bytes chunk = GetParam().reply;
    chunk.insert(chunk.end(), first.begin(), first.end());
    chunk.insert(chunk.end(), second.begin(), second.begin() + 100);
    Feed(chunk);
    // Everything behind the reply sits in the ring: kPacketSize + 100 bytes.
    ExpectTunnelStands(protocol::kPacketSize + 100);
    // The rest of the second packet arrives after the hand-over, straight to the game.
    Feed(Bytes(second.begin() + 100, second.end()));

    // After two pump ticks exactly one packet has been dispatched; one more tick dispatches the
    // second and empties the ring.
    Tick(2);
    EXPECT_EQ(c().dispatchedCount, 1u);
    EXPECT_EQ(c().rxPacket, first) << "the first packet is framed from the byte right after the reply";
    Tick();
    EXPECT_EQ(c().dispatchedCount, 2u);
    EXPECT_EQ(c().rxPacket, second);
    EXPECT_EQ(c().recvRing.Waiting(), 0u);
}

// Reply lengths: IPv4 4 + 4 + 2 = 10, IPv6 4 + 16 + 2 = 22, name 4 + 1 + 9 + 2 = 16, empty name 4
// + 1 + 0 + 2 = 7, name_of_ones 4 + 1 + 4 + 2 = 11. For type 3 the length byte alone decides where
// the reply ends.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyBoundAddress,
    ::testing::Values(BoundAddress{"ipv4", kTunnelIpv4},
                      BoundAddress{"ipv6", Concat({{5, 0, 0, 4}, Bytes(16, 0xAB), {0x9C, 0x40}})},
                      BoundAddress{"name", Concat({{5, 0, 0, 3, 9}, Text("proxy.lan"), {0x9C, 0x40}})},
                      BoundAddress{"empty_name", {5, 0, 0, 3, 0, 0x9C, 0x40}},
                      // A name byte that looks like an address type or a reply code must
                      // not shorten the reply.
                      BoundAddress{"name_of_ones", Concat({{5, 0, 0, 3, 4}, {1, 1, 5, 0}, {0, 1}})}),
    [](const ::testing::TestParamInfo<BoundAddress>& p) { return std::string(p.param.name); });

TEST_F(ProxyHandshake, AllRepliesAndTheFirstPacketInOnePiece) {
    StartAtGreeting();
    const protocol::Packet first = Make(44, 0x12, 0x34);
    // One feed holds the method reply, the credentials status, the connect reply and a game
    // packet, so the client must split it at each reply's end and answer in turn without waiting
    // for more bytes.
    Bytes all = Concat({{5, 2}, {1, 0}, kTunnelIpv4});
    all.insert(all.end(), first.begin(), first.end());
    Feed(all);
    // Exactly four sends, in order: greeting, credentials, connect request and login packet.
    EXPECT_EQ(fake.socket.sent, (std::vector<Bytes>{net::ProxyGreeting(), kCredentials, kConnect,
                                                     Bytes(c().loginPacket.begin(), c().loginPacket.end())}));
    Tick(2);
    EXPECT_EQ(c().dispatchedCount, 1u);
    EXPECT_EQ(c().rxPacket, first);
}

TEST_F(ProxyHandshake, ProxyThatNeverAnswersTheConnectionIsGivenUpAfterTenSeconds) {
    // No accept timer, so the connection to the proxy never completes.
    StartThroughProxy(-1);
    EXPECT_GE(fake.clock.now - startedAt, net::kProxyConnectWaitMs) << "gave up before the bound";
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0], (std::pair<std::string, std::string>{"警告", "连接代理服务器失败！"}));
    EXPECT_EQ(fake.socket.state, TcpSocket::kClosed);
    EXPECT_GE(fake.socket.closes, 1);
    EXPECT_TRUE(fake.socket.sent.empty());
    EXPECT_FALSE(c().ended);
    // An unreachable proxy does not stop start-up; only the dialog reports it.
    EXPECT_TRUE(c().tableWindow.Win().Visible()) << "the start-up went on to show the table";
}

TEST_F(ProxyHandshake, ProxyThatHangsUpOrFallsSilentMidHandshakeIsReported) {
    StartAtGreeting();
    Feed({5, 2});  // asks for credentials, then goes away
    // The credentials have already gone out as the answer to {5, 2}; the peer then closes, and
    // that counts as a failed proxy connection.
    fake.socket.PeerClose();
    ExpectRefused("连接代理服务器失败！");
}

TEST_F(ProxyHandshake, SilentProxyIsGivenUpAfterTheHandshakeBound) {
    StartAtGreeting();
    // 100 ms short of the handshake bound: nothing has been reported yet.
    fake.scheduler.Advance(net::kProxyHandshakeMs - 100);
    EXPECT_TRUE(fake.dialogs.shown.empty());
    // 200 ms more puts the total 100 ms past the bound.
    fake.scheduler.Advance(200);
    ExpectRefused("连接代理服务器失败！");
}

TEST_F(ProxyHandshake, ATunnelInTimeIsNotCutByTheBound) {
    StartAtGreeting();
    Feed({5, 0});
    // A success reply bound to port 4000; once the tunnel stands, advancing well past the bound
    // must change nothing.
    Feed({5, 0, 0, 1, 127, 0, 0, 1, 0x0F, 0xA0});
    fake.scheduler.Advance(net::kProxyHandshakeMs + 1000);
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_TRUE(c().pump.directRecv);
}

TEST_F(ProxyHandshake, ProxyAnsweringJustBeforeTheBoundIsUsed) {
    // Accepted 10 ms before the connection wait ends: the greeting goes out and no dialog is
    // shown.
    StartThroughProxy(net::kProxyConnectWaitMs - 10);
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_EQ(fake.socket.sent, std::vector<Bytes>{net::ProxyGreeting()});
    EXPECT_EQ(fake.socket.state, TcpSocket::kConnected);
}

TEST_F(ProxyHandshake, FailedConnectionToTheProxyIsReportedWithoutWaitingOutTheBound) {
    // A refused or unreachable proxy port fails the attempt long before ten seconds.
    proxyTimer = fake.scheduler.CreateTimer();
    proxyTimer->SetInterval(20);
    proxyTimer->onTimeout = [this] {
        proxyTimer->Stop();
        fake.socket.state = TcpSocket::kError;
    };
    proxyTimer->Start();
    const std::int64_t t0 = fake.clock.now;
    Start(kProxyLine);
    // Start returns before the connection wait's bound has passed.
    EXPECT_LT(fake.clock.now - t0, net::kProxyConnectWaitMs);
    ASSERT_EQ(fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(fake.dialogs.shown[0].second, "连接代理服务器失败！");
    EXPECT_TRUE(fake.socket.sent.empty());
    EXPECT_NE(fake.socket.state, TcpSocket::kConnected);
}

TEST_F(ProxyHandshake, ProxyFloodingTheHandshakeEndsTheClientAndGivesTheLobbyBack) {
    // A proxy that talks before it is asked, and does not stop: no reply is that long.
    StartThroughProxy(30, [this] { Feed(Bytes(2000, 0x41)); });
    EXPECT_TRUE(c().ended);
    EXPECT_TRUE(fake.program.exitRequested);
    // The first message to the lobby is kRestore.
    EXPECT_EQ(fake.lobby.posted.front(), LobbyChannel::kRestore);
    // None of the flood reaches the game's ring.
    EXPECT_EQ(c().recvRing.Waiting(), 0u);
    EXPECT_FALSE(LoginSent());
}

TEST_F(ProxyHandshake, BytesBeforeTheGreetingDoNotPassForTheMethodReply) {
    // Whatever a proxy says before it is greeted answers nothing.
    StartThroughProxy(30, [this] { Feed({5, 0}); });
    ASSERT_EQ(fake.socket.sent, std::vector<Bytes>{net::ProxyGreeting()});
    Feed({5, 2});
    // Had the early {5, 0} been taken as the reply, the connect request would have gone out here
    // instead.
    EXPECT_EQ(LastSent(), kCredentials) << "the reply to the greeting decides the method";
}

TEST_F(ProxyHandshake, ASecondHandshakeStartsAfresh) {
    // The connection of a refused handshake is made again (as the lobby's order to connect
    // again does); nothing of the first one carries over.
    StartAtGreeting();
    Feed({5, 2});
    // One byte of the two-byte credentials reply is left unread when the peer goes away.
    Feed({1});  // half of the credentials reply, then the proxy goes away
    fake.socket.PeerClose();
    // Sends are counted from zero for the second handshake.
    fake.socket.sent.clear();
    // Re-arms the accept timer so the new connection is accepted inside its own wait.
    proxyTimer->Start();
    client::RunEvent(c(), [&] { session::ConnectAgain(c()); });
    ASSERT_EQ(fake.socket.sent, std::vector<Bytes>{net::ProxyGreeting()});
    // Method 0 this time: the connect request follows at once, so neither the stage nor the
    // leftover byte of the first attempt survived.
    Feed({5, 0});
    EXPECT_EQ(LastSent(), kConnect);
    Feed(kTunnelIpv4);
    EXPECT_TRUE(c().pump.directRecv);
    EXPECT_TRUE(LoginSent());
}

}  // namespace
}  // namespace zindle::testing
