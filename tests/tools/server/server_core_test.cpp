// The server core driven through a recording transport: logins, seats, hands, chat,
// keep-alive, rejoins, persistence and hostile input.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/cp936.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"
#include "protocol/tile_codes.h"
#include "server_harness.h"

namespace zindle::server::testing {
namespace {

namespace cmd = protocol::cmd;
using protocol::Packet;

// Reads the 16-byte name field at the offset. PlayerInfo holds the name at 168; PlayerReady and
// PlayerLeft hold it at 16.
std::string NameAt(const Packet& p, std::size_t offset) { return protocol::ByteText(p, offset, 16); }

// Three players logged in at one table, in seats 0, 1, 2 in login order.
struct Table3 {
    Harness& h;
    std::array<ConnId, 3> conn{};
    std::array<std::string, 3> names{"alice", "bob", "carol"};

    // Because of the login order, conn[i] addresses seat i, which Turn and TurnConn rely on to
    // find the connection whose turn it is.
    explicit Table3(Harness& harness) : h(harness) {
        for (int i = 0; i < 3; ++i) conn[i] = h.Login(names[i], "pw-" + names[i]);
    }
    // The hand is dealt only after all three have declared ready, so every test that needs a hand
    // calls this first.
    void StartHand() {
        for (ConnId c : conn) h.Ready(c);
    }
    // Each helper reads the first table, since a Table3 fixture has only the one table.
    int Turn() const { return h.core->Tables().front().turnSeat; }
    ConnId TurnConn() const { return conn[static_cast<std::size_t>(Turn())]; }
    // Dereferenced without a check; the tests call it only while a hand is in play.
    const HiddenHand& Hand() const { return *h.core->HandOf(h.core->Tables().front().id); }
    // The thread index is what a rejoin request must quote to get back into the running hand.
    std::uint32_t ThreadIndex() const { return h.core->Tables().front().threadIndex; }
    void ClearAll() {
        for (ConnId c : conn) h.Clear(c);
    }
};

// A tile call carries exactly one code, the encoded kind (0 to 26), with a count of 1.
Packet TileCall(int kind) {
    const std::uint8_t code = protocol::EncodeTile(kind);
    return protocol::BuildPlayerCall(0, protocol::kCallTile, 1, std::span(&code, 1));
}

// The count byte is the number of kinds named; a winning set of up to nine kinds fits in it.
Packet WinCall(const std::vector<int>& kinds) {
    std::vector<std::uint8_t> codes;
    for (int k : kinds) codes.push_back(protocol::EncodeTile(k));
    return protocol::BuildPlayerCall(0, protocol::kCallWin, static_cast<std::uint8_t>(codes.size()), codes);
}

// The nick equals the name and every other field keeps its default, so an account stored this way
// has no club unless one is set.
Account NamedAccount(const std::string& name) {
    Account a;
    a.name = name;
    a.nick = name;
    return a;
}

Packet Pass() { return protocol::BuildPlayerCall(0, protocol::kCallPass, 1, {}); }

// A rejoin reuses the login layout. The command byte at 3 is switched to RejoinRequest, and the
// thread index is written little-endian at 268, the offset where HandStart carries it too.
Packet RejoinPacket(const std::string& name, const std::string& credential, std::uint32_t threadIndex) {
    Packet p = protocol::BuildLogin(name, credential).value();
    p[3] = cmd::RejoinRequest;
    protocol::PutLe32(p, 268, threadIndex);
    return p;
}

// target is 0 for the whole table or a seat bit (1 << seat) for a private line. list and number
// identify a quick phrase and come back in the relay.
Packet Chat(std::uint8_t target, const std::string& utf8, std::uint8_t list = 0, std::uint8_t number = 0) {
    Packet p = protocol::BuildChatSend(0, list, target, number);
    protocol::WriteChatText(p, utf8);
    return p;
}

// ---- Logins -------------------------------------------------------------------------

TEST(ServerLogin, AcceptedPlayersAreSeatedAndEveryoneIsIntroducedWithTheirOwnSeat) {
    // Byte 15 of LoginReply is the outcome, and 1 means accepted throughout these tests. In
    // PlayerInfo, the low nibble of byte 6 is the receiver's seat bit, and in her own record byte
    // 226 matches it.
    Harness h;
    const ConnId a = h.Login("alice", "pw");
    const auto reply = h.Take(a, cmd::LoginReply);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0][15], 1);
    EXPECT_EQ(reply[0][11], 15);
    auto infos = h.Take(a, cmd::PlayerInfo);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(NameAt(infos[0], 168), "alice");
    EXPECT_EQ(infos[0][6] & 0x0F, infos[0][226] & 0x0F) << "her own record names her seat";
    const std::uint8_t aliceBit = infos[0][6];

    // Bob's arrival sends alice only his record, while bob gets both records. Byte 6 is the
    // receiver's seat in each, so it equals alice's bit in her copy and differs from it in bob's.
    const ConnId b = h.Login("bob", "pw");
    const auto toAlice = h.Take(a, cmd::PlayerInfo);
    ASSERT_EQ(toAlice.size(), 1u);
    EXPECT_EQ(NameAt(toAlice[0], 168), "bob");
    EXPECT_EQ(toAlice[0][6], aliceBit) << "byte 6 is the receiver's seat";
    const auto toBob = h.Take(b, cmd::PlayerInfo);
    ASSERT_EQ(toBob.size(), 2u);
    std::set<std::string> names{NameAt(toBob[0], 168), NameAt(toBob[1], 168)};
    EXPECT_EQ(names, (std::set<std::string>{"alice", "bob"}));
    EXPECT_NE(toBob[0][6] & 0x0F, aliceBit);
    // Coins are a little-endian 64-bit value at 96; a new account starts with 10000.
    EXPECT_EQ(protocol::Le64(toBob[0], 96), 10000) << "starting coins";
}

// Every player is introduced with a club, as the bots are: a new account gets the default
// one, an account stored without one (made before clubs were given) gets it at its login,
// and an account's own club stays.
TEST(ServerLogin, EveryPlayerIsIntroducedWithAClub) {
    // bob is stored before any login without a club; carol is stored with her own club.
    Harness h;
    Account old = NamedAccount("bob");
    ASSERT_TRUE(h.store->Create(old, "pw"));
    Account member = NamedAccount("carol");
    member.club = "天天俱乐部";
    ASSERT_TRUE(h.store->Create(member, "pw"));

    const ConnId a = h.Login("alice", "pw");
    h.Login("bob", "pw");
    h.Login("carol", "pw");
    std::map<std::string, std::string> clubs;
    // alice receives a record for herself and for each later arrival, so her list covers all three
    // names. The club is read as text from 184, up to 24 bytes.
    for (const Packet& info : h.Take(a, cmd::PlayerInfo)) clubs[NameAt(info, 168)] = protocol::PairText(info, 184, 24);
    EXPECT_EQ(clubs["alice"], "散客") << "a new account";
    EXPECT_EQ(clubs["bob"], "散客") << "an account stored without a club";
    EXPECT_EQ(clubs["carol"], "天天俱乐部") << "an account's own club";
}

TEST(ServerLogin, RefusalsAnswerWithTheIdentityOutcomeAndSeatNobody) {
    struct Case {
        const char* what;
        bool open;
        std::string name;
        std::string credential;
    };
    // Every refusal must give outcome 3 and send no PlayerInfo, whatever its cause; no table may
    // be created.
    const std::vector<Case> cases = {
        {"wrong credential", true, "alice", "nope"},
        {"unknown account on a closed server", false, "mallory", "pw"},
        {"name with a blank", true, "al ice", "pw"},
        {"empty name", true, "", "pw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerConfig config = Harness::DefaultConfig();
        config.openRegistration = c.open;
        Harness h(config);
        h.store->Create(NamedAccount("alice"), "secret");
        // The packet is built byte by byte, with the name at 16 and the credential at 32, so that
        // even an empty name or one with a blank reaches the server unchanged.
        Packet p{};
        p[3] = cmd::Login;
        for (std::size_t i = 0; i < c.name.size(); ++i) p[16 + i] = static_cast<std::uint8_t>(c.name[i]);
        for (std::size_t i = 0; i < c.credential.size(); ++i) p[32 + i] = static_cast<std::uint8_t>(c.credential[i]);
        const ConnId conn = h.Connect();
        h.Send(conn, p);
        const auto reply = h.Take(conn, cmd::LoginReply);
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0][15], 3);
        EXPECT_TRUE(h.Take(conn, cmd::PlayerInfo).empty());
        EXPECT_TRUE(h.core->Tables().empty());
        // The server does not close the refused connection at once; 11 s later it has closed it.
        h.Advance(11000);
        EXPECT_TRUE(h.net.closed.count(conn)) << "the connection is closed if the client does not";
    }
}

TEST(ServerLogin, FailedLoginsHoldTheGuesserBackNotTheOwner) {
    ServerConfig closed = Harness::DefaultConfig();
    closed.openRegistration = false;
    Harness h(closed);
    h.store->Create(NamedAccount("alice"), "secret");
    auto attempt = [&](const std::string& address, const std::string& credential) {
        const ConnId c = h.Connect(address);
        h.Send(c, h.LoginPacket("alice", credential));
        return h.Take(c, cmd::LoginReply).at(0)[15];
    };
    // The first four wrong guesses from one address are hashed and refused. After that the address
    // is held: even the right credential gets 3 without reaching the hashing backend, as the
    // unchanged LoginsSubmitted count shows.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(attempt("203.0.113.9", "guess" + std::to_string(i)), 3);
    const auto hashed = h.backend->LoginsSubmitted();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(attempt("203.0.113.9", "secret"), 3) << "held back, right or wrong";
    EXPECT_EQ(h.backend->LoginsSubmitted(), hashed) << "an attempt held back costs no hashing";

    // Another address is not held by the first one's failures, so the owner logs in from it.
    EXPECT_EQ(attempt("198.51.100.20", "secret"), 1) << "the owner, from an address without failures";

    // Another guessing address gets three tries before the account's own delay holds it too.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(attempt("192.0.2.77", "guess-" + std::to_string(i)), 3);
    // The second address's three guesses were hashed, bringing the account to seven failures. Its
    // fourth is held by the account's delay and costs no hashing.
    const auto before = h.backend->LoginsSubmitted();
    EXPECT_EQ(attempt("192.0.2.77", "guess-3"), 3);
    EXPECT_EQ(h.backend->LoginsSubmitted(), before);

    // Once the delays are over the first address may try again; every failure doubles the
    // wait (the account's seven failures made eight seconds, eight make sixteen).
    h.Advance(8100);
    EXPECT_EQ(attempt("203.0.113.9", "guess-late"), 3);
    EXPECT_EQ(h.backend->LoginsSubmitted(), before + 1);
    h.Advance(8100);
    EXPECT_EQ(attempt("203.0.113.9", "secret"), 3);
    h.Advance(8000);
    EXPECT_EQ(attempt("203.0.113.9", "secret"), 1);

    // Counts the log lines that quote the first address in quotes; the whole burst of held
    // attempts must produce just one.
    std::size_t lines = 0;
    for (auto at = h.logText.str().find("'203.0.113.9'"); at != std::string::npos;
         at = h.logText.str().find("'203.0.113.9'", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << "one line for the burst, not one per attempt\n" << h.logText.str();
}

// One guess from each of many addresses holds the account back, but never an address
// with only a failure or two: the owner who mistypes once, or who shares an address with
// one of the guessers, logs in at once.
TEST(ServerLogin, AnAccountsHoldSparesAddressesWithAFailureOrTwo) {
    ServerConfig closed = Harness::DefaultConfig();
    closed.openRegistration = false;
    Harness h(closed);
    h.store->Create(NamedAccount("alice"), "secret");
    auto attempt = [&](const std::string& address, const std::string& credential) {
        const ConnId c = h.Connect(address);
        h.Send(c, h.LoginPacket("alice", credential));
        return h.Take(c, cmd::LoginReply).at(0)[15];
    };
    // guesser(i) is the i-th guessing address. Addresses 7 and 8 are among the thirty that have
    // already guessed, and addresses from 100 on are new.
    auto guesser = [](int i) { return "203.0.113." + std::to_string(i + 1); };
    for (int i = 0; i < 30; ++i) EXPECT_EQ(attempt(guesser(i), "guess"), 3);

    struct Case {
        const char* what;
        std::string address;
        int mistypes;
    };
    const std::vector<Case> cases = {
        {"the owner mistyping once from a clean address", "198.51.100.20", 1},
        {"the owner mistyping twice", "198.51.100.21", 2},
        {"the owner behind a guesser's address", guesser(7), 0},
        {"the owner behind a guesser's address, mistyping once", guesser(8), 1},
    };
    // Each case adds a fresh guesser just before the owner tries, so the account's hold is as
    // recent as it can be. The owner still gets in after up to two mistypes, even from an address
    // that has guessed once.
    int newcomers = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(attempt(guesser(newcomers++), "guess"), 3) << "a new guesser renews the account's hold";
        for (int i = 0; i < c.mistypes; ++i) EXPECT_EQ(attempt(c.address, "secrte"), 3);
        EXPECT_EQ(attempt(c.address, "secret"), 1);
    }
    // An address that keeps guessing is held by the account's delay as before.
    for (int i = 0; i < 3; ++i) attempt("192.0.2.77", "guess");
    // After three failures, the address's fourth try is held without hashing, just as in the
    // previous test.
    const auto hashed = h.backend->LoginsSubmitted();
    EXPECT_EQ(attempt("192.0.2.77", "secret"), 3);
    EXPECT_EQ(h.backend->LoginsSubmitted(), hashed);
}

// Open registration from one address: only a few of its logins wait to be checked at
// once (the rest are refused without hashing), and it makes only so many accounts in a
// while; other addresses, and the address's own accounts, are not held back.
TEST(ServerLogin, OneAddressCanNeitherFillTheLoginQueueNorMakeAccountsWithoutEnd) {
    ServerConfig config = Harness::DefaultConfig();
    // At most three logins from one address may wait for checking at once, and at most five new
    // accounts may be made from it per 60 s.
    config.addressLimits.maxPendingLogins = 3;
    config.addressLimits.maxNewAccounts = 5;
    config.addressLimits.newAccountWindowMs = 60000;
    Harness h(config);
    const std::string flood = "203.0.113.5";
    auto outcome = [&](ConnId c) {
        const auto r = h.Take(c, cmd::LoginReply);
        return r.empty() ? -1 : r[0][15];
    };
    std::vector<ConnId> burst;
    // OnPacket is called directly, so that all ten logins arrive before any is answered.
    // PendingLogins shows that only three were queued; the other seven are answered with 2 at once
    // and cost no hashing.
    for (int i = 0; i < 10; ++i) {
        burst.push_back(h.Connect(flood));
        h.core->OnPacket(burst.back(), h.LoginPacket("flood" + std::to_string(i), "pw"), h.now);
    }
    EXPECT_EQ(h.core->PendingLogins(), 3u);
    const auto hashed = h.backend->LoginsSubmitted();
    for (std::size_t i = 3; i < burst.size(); ++i) EXPECT_EQ(outcome(burst[i]), 2) << "refused at once, " << i;
    EXPECT_EQ(h.backend->LoginsSubmitted(), hashed);
    const ConnId honest = h.Connect("198.51.100.7");
    h.Send(honest, h.LoginPacket("honest", "pw"));
    // By the time the other address's login is answered, the three queued ones are answered too.
    EXPECT_EQ(outcome(honest), 1) << "another address logs in meanwhile";
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(outcome(burst[i]), 1) << "the queued ones are answered";

    auto attempt = [&](const std::string& address, const std::string& name) {
        const ConnId c = h.Connect(address);
        h.Send(c, h.LoginPacket(name, "pw"));
        return outcome(c);
    };
    // Three accounts made; two more, then no more for a while.
    EXPECT_EQ(attempt(flood, "flood10"), 1);
    EXPECT_EQ(attempt(flood, "flood11"), 1);
    EXPECT_EQ(attempt(flood, "flood12"), 3);
    EXPECT_FALSE(h.store->Load("flood12").has_value());
    EXPECT_EQ(attempt(flood, "flood0"), 1) << "an account it has logs in";
    EXPECT_EQ(attempt("198.51.100.8", "newcomer"), 1) << "another address makes accounts";
    // These five refusals of new names are not counted as failed guesses, so an account the
    // address already has still logs in right after them.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(attempt(flood, "flood1" + std::to_string(i + 3)), 3);
    EXPECT_EQ(attempt(flood, "flood1"), 1) << "the refusals of new names are no guesses that hold the address";
    // Once the 60 s window has passed, the address may make accounts again.
    h.Advance(60000);
    EXPECT_EQ(attempt(flood, "flood20"), 1) << "after the while";
}

TEST(ServerLogin, AConnectionThatSendsNoLoginIsClosedAfterTenSecondsWhateverItSends) {
    Harness h;
    const ConnId stranger = h.Connect();
    // Keep-alives every 2.4 s up to 9.6 s buy no time: 10.1 s after connecting without a login,
    // the connection is closed.
    for (int i = 0; i < 4; ++i) {
        h.Advance(2400);
        h.Send(stranger, protocol::BuildKeepAlive(0));
        EXPECT_FALSE(h.net.closed.count(stranger));
    }
    h.Advance(500);
    EXPECT_TRUE(h.net.closed.count(stranger)) << "keep-alives do not buy time";

    // A login waiting in the queue to be checked is given longer, but not for good.
    const ConnId queued = h.Connect();
    // A queued login is still open at 15 s but is closed once loginCheckMs has passed. Settle then
    // delivers the late verdict, which must seat nobody.
    h.core->OnPacket(queued, h.LoginPacket("alice", "pw"), h.now);
    h.Advance(15000);
    EXPECT_FALSE(h.net.closed.count(queued));
    h.Advance(Harness::DefaultConfig().loginCheckMs - 15000);
    EXPECT_TRUE(h.net.closed.count(queued));
    h.Settle();
    EXPECT_TRUE(h.core->Tables().empty()) << "the verdict that came too late seats nobody";
}

TEST(ServerLogin, NothingElseCountsWhileALoginIsChecked) {
    Harness h;
    const ConnId c = h.Connect();
    // While a login is pending, a ready and a second login on the same connection are ignored:
    // only one login reaches the backend, and the seat stays not ready.
    h.core->OnPacket(c, h.LoginPacket("alice", "pw"), h.now);
    EXPECT_EQ(h.core->PendingLogins(), 1u);
    h.core->OnPacket(c, protocol::BuildReadyOrLeave(0, true), h.now);
    h.core->OnPacket(c, h.LoginPacket("alice", "other"), h.now);
    EXPECT_TRUE(h.Take(c, cmd::LoginReply).empty()) << "the answer comes from the worker, later";
    h.Settle();
    EXPECT_EQ(h.Take(c, cmd::LoginReply).at(0)[15], 1);
    EXPECT_FALSE(h.core->Tables().front().seats[0]->ready) << "the ready sent meanwhile was not taken";
    EXPECT_EQ(h.backend->LoginsSubmitted(), 1u);
}

TEST(ServerLogin, ALoginWhoseConnectionWentAwayIsDropped) {
    Harness h;
    const ConnId c = h.Connect();
    // The connection is dropped before Settle completes the check, so the accepted verdict finds
    // no connection and no table is made.
    h.core->OnPacket(c, h.LoginPacket("alice", "pw"), h.now);
    h.Drop(c);
    h.Settle();
    EXPECT_TRUE(h.core->Tables().empty()) << "nobody is seated for a connection that is gone";
}

TEST(ServerLogin, ASecondLoginSendsTheFirstConnectionAwayAndKeepsTheSeat) {
    Harness h;
    Table3 t(h);
    t.ClearAll();
    // Confirms from the table itself that alice holds seat 0 before she logs in again.
    const int seat = h.core->Tables().front().seats[0]->name == "alice" ? 0 : -1;
    ASSERT_EQ(seat, 0);
    // The second login sends the old connection ForcedLeave with some text and seats the new one
    // in the same seat, while the others get no PlayerLeft.
    const ConnId again = h.Login("alice", "pw-alice");

    const auto forced = h.Take(t.conn[0], cmd::ForcedLeave);
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_FALSE(protocol::GbkText(forced[0], 16, 200).empty());
    EXPECT_EQ(h.Take(again, cmd::LoginReply).at(0)[15], 1);
    const auto infos = h.Take(again, cmd::PlayerInfo);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(SeatOf(infos[0][6]), 0) << "the same seat as before";
    EXPECT_TRUE(h.Take(t.conn[1], cmd::PlayerLeft).empty()) << "for the others nobody left";

    // The old connection no longer speaks for alice.
    h.Send(t.conn[0], Chat(0, "from the old window"));
    EXPECT_TRUE(h.Take(t.conn[1], cmd::ChatRelay).empty());
    h.Advance(11000);
    EXPECT_TRUE(h.net.closed.count(t.conn[0]));
}

TEST(ServerLogin, PlayersWithoutCoinsForTheStakeAreToldAndLeaveTheTable) {
    ServerConfig config = Harness::DefaultConfig();
    config.startingCoins = 40;
    config.stake = 100;
    // Forty coins do not cover a stake of 100. The status she receives marks her seat as leaving,
    // and afterward no table remains.
    Harness h(config);
    const ConnId a = h.Login("alice", "pw");
    const auto status = h.Take(a, cmd::TableStatus);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_NE(status[0][15], 0);
    EXPECT_NE(status[0][15], 1);
    EXPECT_NE(status[0][15], 2);
    const auto infos = h.Take(a, cmd::PlayerInfo);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(status[0][6] & 0x0F, infos[0][6] & 0x0F) << "her seat bit is among those who leave";
    EXPECT_EQ(status[0][11] & 0x0F, infos[0][6] & 0x0F) << "with coins left she is told to change rooms";
    EXPECT_TRUE(h.core->Tables().empty());
}

// ---- Chat ---------------------------------------------------------------------------

TEST(ServerChat, LinesReachTheTableOrOnlyTheTwoPeopleOfAPrivateLine) {
    struct Case {
        const char* what;
        int targetSeat;  // -1: public; 3: a bit that is no seat; 4: an empty seat
        std::array<bool, 3> receives;
        bool senderGetsNotice;
    };
    const std::vector<Case> cases = {
        {"public", -1, {true, true, true}, false},
        {"private to seat 2", 2, {true, false, true}, false},
        {"private to oneself", 0, {false, false, false}, true},
        {"not a seat bit", 3, {false, false, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Table3 t(h);
        t.ClearAll();
        // -1 maps to target 0 and seats 0 to 2 map to their bit. 3 is sent as the raw value, which
        // sets two seat bits and names no single seat.
        const auto target = static_cast<std::uint8_t>(c.targetSeat < 0 ? 0 : c.targetSeat == 3 ? 3 : 1 << c.targetSeat);
        h.Send(t.conn[0], Chat(target, "alice说道： 你好"));
        for (int s = 0; s < 3; ++s) {
            auto got = h.Take(t.conn[s], cmd::ChatRelay);
            // System lines have 0 in the low nibble of byte 6 and are counted apart from relayed
            // lines. Only the sender of a refused private line gets one.
            const auto systemLines = std::erase_if(got, [](const Packet& p) { return (p[6] & 0x0F) == 0; });
            EXPECT_EQ(systemLines, s == 0 && c.senderGetsNotice ? 1u : 0u) << "seat " << s;
            ASSERT_EQ(got.size(), c.receives[s] ? 1u : 0u) << "seat " << s;
            if (got.empty()) continue;
            EXPECT_EQ(SeatOf(got[0][6]), 0);
            // Byte 11 carries the target only for a private line to another seat; public lines
            // carry 0.
            EXPECT_EQ(got[0][11], c.targetSeat > 0 ? target : 0);
            EXPECT_EQ(protocol::GbkText(got[0], 16, 200), "alice说道： 你好");
            EXPECT_EQ(protocol::MsgLengthOf(got[0]), 0u);
        }
    }
}

TEST(ServerChat, APrivateLineToNobodyIsNotSpreadButTheSenderIsTold) {
    Harness h;
    const ConnId a = h.Login("alice", "pw");
    const ConnId b = h.Login("bob", "pw");
    h.Clear(a);
    h.Clear(b);
    // Bit 4 is seat 2, which stays empty with only two players logged in.
    h.Send(a, Chat(4, "secret words"));  // seat 2 is empty
    EXPECT_TRUE(h.Take(b, cmd::ChatRelay).empty());
    const auto notice = h.Take(a, cmd::ChatRelay);
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0][6] & 0x0F, 0) << "a system line";
    // The notice must not repeat the private text.
    EXPECT_EQ(protocol::GbkText(notice[0], 16, 200).find("secret"), std::string::npos);
}

TEST(ServerChat, QuickPhrasesKeepTheirListAndNumberAndSystemLinesReachEveryone) {
    Harness h;
    Table3 t(h);
    t.ClearAll();
    // The quick phrase's list (2) and number (3) come back at bytes 9 and 15 of the relay.
    h.Send(t.conn[1], Chat(0, "bob说道： 再来一局！", 2, 3));
    const auto got = h.Take(t.conn[2], cmd::ChatRelay);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][9], 2);
    EXPECT_EQ(got[0][13], 97);
    EXPECT_EQ(got[0][15], 3);

    t.ClearAll();
    // Announce reaches every seated connection as a system line, with byte 6 equal to 0.
    h.core->Announce("服务器将在五分钟后维护");
    for (ConnId c : t.conn) {
        const auto line = h.Take(c, cmd::ChatRelay);
        ASSERT_EQ(line.size(), 1u);
        EXPECT_EQ(line[0][6], 0);
        EXPECT_EQ(protocol::GbkText(line[0], 16, 200), "服务器将在五分钟后维护");
    }
}

// ---- Hands --------------------------------------------------------------------------

TEST(ServerHand, AHandOpensWithStatusDrawAndTheFirstTurnOfTheHighestDraw) {
    Harness h;
    Table3 t(h);
    t.ClearAll();
    t.StartHand();
    // Besides any PlayerReady notices, each player receives exactly TableStatus, HandStart and
    // CallResult, in that order.
    for (ConnId c : t.conn) {
        const auto& sent = h.net.sent[c];
        std::vector<std::uint8_t> order;
        for (const auto& p : sent) order.push_back(protocol::CommandOf(p));
        std::erase(order, cmd::PlayerReady);
        ASSERT_EQ(order, (std::vector<std::uint8_t>{cmd::TableStatus, cmd::HandStart, cmd::CallResult}));
    }
    const Packet start = h.Take(t.conn[0], cmd::HandStart).at(0);
    // HandStart carries the thread index at 268, the value a rejoin must quote.
    EXPECT_EQ(protocol::Le32(start, 268), t.ThreadIndex());
    // The first turn goes to the highest draw, ranked by rank and then by suit. The key is rank·3
    // + suit, so bamboo 9 (kind 8, key 24) beats characters 8 (kind 16, key 7·3 + 1 = 22). Seats
    // are read from 16 + i and tiles from 20 + 4i.
    int best = -1, bestKey = -1;
    for (int i = 0; i < 3; ++i) {
        const auto kind = protocol::DecodeTile(start[20 + 4 * i]);
        ASSERT_TRUE(kind.has_value());
        const int key = (*kind % 9) * 3 + *kind / 9;
        if (key > bestKey) {
            bestKey = key;
            best = SeatOf(start[16 + i]);
        }
    }
    const Packet open = h.Take(t.conn[0], cmd::CallResult).at(0);
    // A CallResult with 0 in byte 8 judges no call; it only names the turn seat in byte 14.
    EXPECT_EQ(open[8], 0) << "only opens the turn";
    EXPECT_EQ(SeatOf(open[14]), best);
    EXPECT_EQ(t.Turn(), best);
}

TEST(ServerHand, CallsAreJudgedAgainstTheHiddenHandAndScored) {
    Harness h;
    Table3 t(h);
    t.StartHand();
    t.ClearAll();
    const HiddenHand& hand = t.Hand();
    const int first = t.Turn();

    // A call out of turn changes nothing.
    h.Send(t.conn[static_cast<std::size_t>((first + 1) % 3)], TileCall(hand.tiles[0]));
    EXPECT_TRUE(h.Take(t.conn[0], cmd::CallResult).empty());

    // A right tile call: count, first place in the sorted hand, the new score.
    const int held = hand.tiles[5];
    h.Send(t.TurnConn(), TileCall(held));
    auto r = h.Take(t.conn[0], cmd::CallResult).at(0);
    EXPECT_EQ(SeatOf(r[6]), first);
    EXPECT_EQ(r[8], 1);
    EXPECT_EQ(r[9], 1);
    EXPECT_EQ(r[11], hand.counts[held]);
    EXPECT_EQ(r[124], hand.FirstPlace(held));
    EXPECT_EQ(hand.tiles[r[124] - 1], held);
    EXPECT_EQ(protocol::Le32(r, 128), 100u + 10u * hand.counts[held]);
    // Byte 14 names the next turn, one seat further on.
    EXPECT_EQ(SeatOf(r[14]), (first + 1) % 3);

    // The same kind again is no call at all: it counts as a pass.
    h.Send(t.TurnConn(), TileCall(held));
    r = h.Take(t.conn[0], cmd::CallResult).at(0);
    // 8 in byte 8 marks the call as a pass.
    EXPECT_EQ(r[8], 8);

    // A wrong tile call.
    int absent = 0;
    while (hand.counts[absent] > 0) ++absent;
    h.Send(t.TurnConn(), TileCall(absent));
    r = h.Take(t.conn[0], cmd::CallResult).at(0);
    EXPECT_EQ(r[8], 1);
    EXPECT_EQ(r[9], 0);

    // A right win call ends the hand; HandOver lays everything open.
    const int winner = t.Turn();
    h.Send(t.TurnConn(), WinCall(hand.winning));
    r = h.Take(t.conn[0], cmd::CallResult).at(0);
    EXPECT_EQ(r[8], 2);
    EXPECT_EQ(r[9], 1);
    EXPECT_EQ(r[11], hand.winning.size());
    const auto over = h.Take(t.conn[0], cmd::HandOver);
    ASSERT_EQ(over.size(), 1u);
    // As read here, HandOver holds the 13 tiles from 16 in steps of 4, the size of the winning set
    // at 127 and its kinds from 128, the seats at 68, a sign byte at 120 and a magnitude at 96 for
    // each final score, a winner flag at 124 and a level from 1 to 40 at 244.
    const Packet& o = over[0];
    EXPECT_EQ(protocol::Be32(o, 8), 100u);
    EXPECT_EQ(o[14], 0);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(protocol::DecodeTile(o[16 + 4 * i]), hand.tiles[i]);
    ASSERT_EQ(o[127], hand.winning.size());
    for (std::size_t i = 0; i < hand.winning.size(); ++i)
        EXPECT_EQ(protocol::DecodeTile(o[128 + 4 * i]), hand.winning[i]);
    // Summing the signed magnitudes checks that coins only move between seats.
    double sum = 0;
    for (int i = 0; i < 3; ++i) {
        const bool isWinner = SeatOf(o[68 + i]) == winner;
        EXPECT_EQ(o[124 + i] != 0, isWinner);
        const double sign = o[120 + i] ? 1 : -1;
        sum += sign * protocol::Le64(o, 96 + 8 * i);
        if (isWinner) {
            EXPECT_EQ(o[120 + i], 1);
        }
        EXPECT_GE(o[244 + i], 1);
        EXPECT_LE(o[244 + i], 40);
    }
    EXPECT_EQ(sum, 0) << "the final scores add up to nothing";
    EXPECT_FALSE(h.core->Tables().front().inHand);
}

TEST(ServerHand, FiveTurnsWithoutARightCallEndTheHand) {
    Harness h;
    Table3 t(h);
    t.StartHand();
    t.ClearAll();
    // Four passes leave the hand running. The fifth ends it with 10 in byte 14, against 0 after a
    // win, and the three scores sum to 0.
    for (int i = 0; i < 4; ++i) h.Send(t.TurnConn(), Pass());
    EXPECT_TRUE(h.Take(t.conn[0], cmd::HandOver).empty());
    h.Send(t.TurnConn(), Pass());
    const auto over = h.Take(t.conn[0], cmd::HandOver);
    ASSERT_EQ(over.size(), 1u);
    EXPECT_EQ(over[0][14], 10);
    EXPECT_EQ(protocol::Le64(over[0], 72) + protocol::Le64(over[0], 80) + protocol::Le64(over[0], 88), 0)
        << "nobody scored, nothing moves";
}

TEST(ServerHand, APlayerWhoDoesNotCallIsPassedForAfterTheClientsCountdownAndAMargin) {
    Harness h;
    Table3 t(h);
    t.StartHand();
    t.ClearAll();
    const int first = t.Turn();
    // 18.6 s covers the client's 3.6 s countdown plus a 15 s margin, and nothing has happened by
    // then. 3.1 s later the server has passed for the turn seat.
    h.Advance(3600 + 15000);
    EXPECT_TRUE(h.Take(t.conn[0], cmd::CallResult).empty()) << "the client's own pass may still come";
    h.Advance(3100);
    const auto r = h.Take(t.conn[0], cmd::CallResult);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][8], 8);
    EXPECT_EQ(SeatOf(r[0][6]), first);
}

TEST(ServerHand, SettledScoresPersistAcrossARestart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("accounts.db");
    std::map<std::string, std::int64_t> coinsAfter;
    {
        // The harness is destroyed when this block ends. The coins are read from the table right
        // after the win, and since three new accounts start with 10000 each, they must total
        // 30000.
        Harness h(Harness::DefaultConfig(), path);
        Table3 t(h);
        t.StartHand();
        h.Send(t.TurnConn(), TileCall(t.Hand().tiles[0]));
        h.Send(t.TurnConn(), WinCall(t.Hand().winning));
        ASSERT_FALSE(h.core->Tables().front().inHand);
        const auto tables = h.core->Tables();
        for (const auto& seat : tables.front().seats) coinsAfter[seat->name] = seat->coins;
    }
    std::int64_t total = 0;
    for (auto& [name, coins] : coinsAfter) total += coins;
    EXPECT_EQ(total, 30000) << "coins only change hands";

    // A closed server proves that the accounts were reloaded from the file, not recreated; the
    // login count at 152 reads 2.
    ServerConfig closed = Harness::DefaultConfig();
    closed.openRegistration = false;
    Harness again(closed, path);
    for (const std::string name : {"alice", "bob", "carol"}) {
        const ConnId c = again.Login(name, "pw-" + name);
        ASSERT_EQ(again.Take(c, cmd::LoginReply).at(0)[15], 1) << name;
        const auto own = again.Take(c, cmd::PlayerInfo).at(0);
        EXPECT_EQ(protocol::Le64(own, 96), static_cast<double>(coinsAfter[name])) << name;
        EXPECT_EQ(protocol::Le32(own, 152), 2u) << "two logins";
    }
    // After the restart, a stored account still refuses another player's credential.
    const ConnId wrong = again.Login("alice", "pw-bob");
    EXPECT_EQ(again.Take(wrong, cmd::LoginReply).at(0)[15], 3);
}

TEST(ServerHand, TheAccountFileAndTheLogNeverHoldTheCredential) {
    const std::string credential = "Unusual-Credential-7731";
    QTemporaryDir dir;
    const QString path = dir.filePath("accounts.db");
    {
        Harness h(Harness::DefaultConfig(), path);
        // The credential goes through an accepted login, a failed one and a rejoin. Neither the
        // log nor any file in the directory may contain it, and the size check makes sure each
        // file was actually written.
        const ConnId c = h.Login("alice", credential);
        ASSERT_EQ(h.Take(c, cmd::LoginReply).at(0)[15], 1);
        h.Login("alice", credential + "x");
        h.Send(h.Connect(), RejoinPacket("alice", credential, 0));
        EXPECT_EQ(h.logText.str().find(credential), std::string::npos);
    }
    for (const QString& file : QDir(dir.path()).entryList(QDir::Files)) {
        QFile f(dir.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(QByteArray::fromStdString(credential))) << file.toStdString();
        EXPECT_TRUE(bytes.size() > 0);
    }
}

// ---- Leaving, dropping, rejoining -----------------------------------------------------

TEST(ServerSeats, ADroppedPlayerCanRejoinTheRunningHandWithItsThreadIndex) {
    Harness h;
    Table3 t(h);
    t.StartHand();
    const std::uint32_t thread = t.ThreadIndex();
    // With the hand running, a dropped seat is held: 5 s later no PlayerLeft has been sent and the
    // hand goes on.
    h.Drop(t.conn[1]);
    h.Advance(5000);
    EXPECT_TRUE(h.Take(t.conn[0], cmd::PlayerLeft).empty()) << "the seat is held";
    EXPECT_TRUE(h.core->Tables().front().inHand);

    const ConnId back = h.Connect();
    // Rejoining with the hand's thread index gives outcome 1, all three records and a turn-only
    // CallResult naming the current turn, so the client can pick up where the hand stands.
    h.Send(back, RejoinPacket("bob", "pw-bob", thread));
    const auto reply = h.Take(back, cmd::RejoinReply);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(reply[0][15], 1);
    EXPECT_EQ(h.Take(back, cmd::PlayerInfo).size(), 3u);
    const auto open = h.Take(back, cmd::CallResult);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0][8], 0);
    EXPECT_EQ(SeatOf(open[0][14]), t.Turn());
    EXPECT_TRUE(h.core->Tables().front().seats[1]->connected);
}

// The hand ended while a player was away: taken back between hands, the player is told how
// it ended (after the table's players), which opens its ready countdown, and has the whole
// time to declare ready from then on.
TEST(ServerSeats, APlayerBackAfterTheHandEndedHearsTheHandOverAndHasItsTimeToGetReady) {
    Harness h;
    Table3 t(h);
    t.StartHand();
    const std::uint32_t thread = t.ThreadIndex();
    h.Drop(t.conn[1]);
    // The others pass on their turns. On bob's turns the clock is advanced past droppedTurnMs, so
    // the server moves the turn on; twenty turns are more than enough to reach the end of the
    // hand.
    for (int turn = 0; turn < 20 && h.core->Tables().front().inHand; ++turn) {
        if (t.Turn() == 1) {
            h.Advance(Harness::DefaultConfig().droppedTurnMs + 100);
        } else {
            h.Send(t.TurnConn(), Pass());
        }
    }
    ASSERT_FALSE(h.core->Tables().front().inHand) << "the hand is over";
    const auto over = h.Take(t.conn[0], cmd::HandOver);
    ASSERT_EQ(over.size(), 1u);
    // Even after a 40 s gap, the HandOver is still kept for him.
    h.Advance(40000);  // the outage goes on

    const ConnId back = h.Connect();
    h.Send(back, RejoinPacket("bob", "pw-bob", thread));
    std::vector<int> commands;
    for (const auto& p : h.net.sent[back]) commands.push_back(protocol::CommandOf(p));
    // The rejoin answer is the reply, three records and the same HandOver the others had, compared
    // over its first 260 bytes.
    EXPECT_EQ(commands, (std::vector<int>{cmd::RejoinReply, cmd::PlayerInfo, cmd::PlayerInfo, cmd::PlayerInfo,
                                          cmd::HandOver}));
    const auto resent = h.Take(back, cmd::HandOver);
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_TRUE(std::equal(resent[0].begin(), resent[0].begin() + 260, over[0].begin()))
        << "the same hand over as the others had";

    // Keep-alives from the client; ready after most of the ready time since the rejoin.
    const Ms readyTime = Harness::DefaultConfig().readyTimeoutMs;
    // Keep-alives every 5 s until 5 s before readyTimeoutMs: he is not dropped and his ready is
    // taken, so his countdown ran from the rejoin, not from the end of the hand.
    for (Ms waited = 0; waited < readyTime - 5000; waited += 5000) {
        h.Send(back, protocol::BuildKeepAlive(2));
        h.Advance(5000);
    }
    EXPECT_FALSE(h.net.closed.count(back)) << "dropped before its countdown could run out";
    h.Ready(back);
    const auto ready = h.Take(back, cmd::PlayerReady);
    ASSERT_EQ(ready.size(), 1u);
    EXPECT_EQ(NameAt(ready[0], 16), "bob");

    // Back again after a drop between hands: nothing of the last hand is told twice.
    h.Drop(back);
    const ConnId again = h.Connect();
    h.Send(again, RejoinPacket("bob", "pw-bob", thread));
    EXPECT_TRUE(h.Take(again, cmd::HandOver).empty());
}

TEST(ServerSeats, RejoinRequestsThatDoNotMatchAreRefused) {
    struct Case {
        const char* what;
        std::string name;
        std::string credential;
        int threadDelta;
    };
    const std::vector<Case> cases = {
        {"another hand", "bob", "pw-bob", 1},
        {"wrong credential", "bob", "pw-alice", 0},
        {"nobody of that name", "dave", "pw-dave", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Table3 t(h);
        t.StartHand();
        h.Drop(t.conn[1]);
        const ConnId back = h.Connect();
        // Each mismatch gives an outcome other than 1 and no records, and the seat stays
        // disconnected. A thread index one off from the running hand's is enough to be refused.
        h.Send(back, RejoinPacket(c.name, c.credential, t.ThreadIndex() + static_cast<std::uint32_t>(c.threadDelta)));
        const auto reply = h.Take(back, cmd::RejoinReply);
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_NE(reply[0][15], 1);
        EXPECT_TRUE(h.Take(back, cmd::PlayerInfo).empty());
        EXPECT_FALSE(h.core->Tables().front().seats[1]->connected);
    }
}

TEST(ServerSeats, AHeldSeatIsFreedAfterTheGracePeriodAndTheHandIsAbandoned) {
    ServerConfig config = Harness::DefaultConfig();
    // With a 10 s grace period, 10.2 s after carol drops she is removed, the hand is abandoned and
    // seat 2 is empty. A rejoin with the old thread index is then refused.
    config.graceMs = 10000;
    Harness h(config);
    Table3 t(h);
    t.StartHand();
    h.Drop(t.conn[2]);
    t.ClearAll();
    h.Advance(config.graceMs + 200);
    const auto left = h.Take(t.conn[0], cmd::PlayerLeft);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(NameAt(left[0], 16), "carol");
    EXPECT_FALSE(h.core->Tables().front().inHand);
    EXPECT_FALSE(h.core->Tables().front().seats[2].has_value());
    const ConnId late = h.Connect();
    h.Send(late, RejoinPacket("carol", "pw-carol", t.ThreadIndex()));
    EXPECT_NE(h.Take(late, cmd::RejoinReply).at(0)[15], 1);
}

TEST(ServerRestart, ATableInHandIsTakenUpAndItsPlayersRejoinTheSameHand) {
    QTemporaryDir dir;
    const QString path = dir.filePath("accounts.db");
    const std::array<std::string, 3> names{"alice", "bob", "carol"};
    std::uint32_t thread = 0;
    int turn = -1;
    HiddenHand hand;
    {
        // The harness is destroyed mid-hand after one call without ending the hand, so the table
        // returns only if the store already holds it.
        Harness h(Harness::DefaultConfig(), path);
        Table3 t(h);
        t.StartHand();
        h.Send(t.TurnConn(), TileCall(t.Hand().tiles[0]));
        thread = t.ThreadIndex();
        turn = t.Turn();
        hand = t.Hand();
        // Gone without a word, as a killed process is.
    }
    Harness again(Harness::DefaultConfig(), path);
    std::map<std::string, Account> accounts;
    for (const auto& n : names) accounts[n] = *again.store->Load(n);
    // Resume takes the stored tables and the loaded accounts. The table comes back in hand with
    // the same thread index, turn and tiles, and with every seat disconnected.
    again.core->Resume(again.store->LoadTables("test"), accounts, again.now);
    auto table = [&] { return again.core->Tables().at(0); };
    ASSERT_EQ(again.core->Tables().size(), 1u);
    EXPECT_TRUE(table().inHand);
    EXPECT_EQ(table().threadIndex, thread);
    EXPECT_EQ(table().turnSeat, turn);
    EXPECT_EQ(again.core->HandOf(table().id)->tiles, hand.tiles);
    for (const auto& seat : table().seats) EXPECT_FALSE(seat->connected);

    // 30 s with nobody back leaves the turn where it was.
    again.Advance(30000);
    EXPECT_TRUE(table().inHand) << "no turn runs out while the players find their way back";
    EXPECT_EQ(table().turnSeat, turn);

    std::array<ConnId, 3> conn{};
    for (int i = 0; i < 3; ++i) {
        conn[i] = again.Connect();
        again.Send(conn[i], RejoinPacket(names[i], "pw-" + names[i], thread));
        ASSERT_EQ(again.Take(conn[i], cmd::RejoinReply).at(0)[15], 1) << names[i];
        EXPECT_EQ(again.Take(conn[i], cmd::PlayerInfo).size(), 3u);
    }
    // Clients keep quiet during a hand: the players who came back are not dropped for it.
    again.Advance(35000);
    for (ConnId c : conn) EXPECT_FALSE(again.net.closed.count(c));
    // conn[turnSeat] finds the right connection because the rejoins were made in seat order.
    for (int k = 0; k < 30 && table().inHand; ++k) again.Send(conn[table().turnSeat], Pass());
    ASSERT_FALSE(table().inHand);
    EXPECT_EQ(again.Take(conn[0], cmd::HandOver).size(), 1u);
    // Settle lets the booking finish before the store is read; a total of 30000 shows the hand was
    // booked once.
    again.Settle();
    std::int64_t total = 0;
    for (const auto& n : names) total += again.store->Load(n)->coins;
    EXPECT_EQ(total, 30000) << "booked once, coins only change hands";
}

TEST(ServerRestart, AHandOverIsNeverBookedTwiceAfterARestart) {
    QTemporaryDir dir;
    const QString path = dir.filePath("accounts.db");
    std::map<std::string, std::int64_t> coins;
    {
        // The hand ends and is booked before the restart. After Resume the table is between hands,
        // and 100 s of running followed by Settle must leave every stored balance as it was.
        Harness h(Harness::DefaultConfig(), path);
        Table3 t(h);
        t.StartHand();
        h.Send(t.TurnConn(), TileCall(t.Hand().tiles[0]));
        h.Send(t.TurnConn(), WinCall(t.Hand().winning));
        ASSERT_FALSE(h.core->Tables().front().inHand);
        h.Settle();
        for (const std::string n : {"alice", "bob", "carol"}) coins[n] = h.store->Load(n)->coins;
    }
    Harness again(Harness::DefaultConfig(), path);
    std::map<std::string, Account> accounts;
    for (const auto& [n, c] : coins) accounts[n] = *again.store->Load(n);
    again.core->Resume(again.store->LoadTables("test"), accounts, again.now);
    ASSERT_EQ(again.core->Tables().size(), 1u);
    EXPECT_FALSE(again.core->Tables().front().inHand) << "the table comes back between hands";
    again.Advance(100000);
    again.Settle();
    for (const auto& [n, c] : coins) EXPECT_EQ(again.store->Load(n)->coins, c) << n;
}

TEST(ServerSeats, PlayersWaitingForAHeldSeatAreNotDroppedForTheirSilence) {
    Harness h;
    Table3 t(h);
    t.StartHand();
    // Five passes end the hand; two players ready up and the third drops. Past the grace period
    // the two waiting players are still connected and learn of the departure, but from then on
    // silence counts again, and silenceMs later the first is closed.
    for (int i = 0; i < 5; ++i) h.Send(t.TurnConn(), Pass());
    ASSERT_FALSE(h.core->Tables().front().inHand);
    h.Ready(t.conn[0]);
    h.Ready(t.conn[1]);
    h.Drop(t.conn[2]);
    h.Advance(Harness::DefaultConfig().graceMs + 1000);
    EXPECT_FALSE(h.net.closed.count(t.conn[0]));
    EXPECT_FALSE(h.net.closed.count(t.conn[1]));
    EXPECT_EQ(h.Take(t.conn[0], cmd::PlayerLeft).size(), 1u);
    // From the departure on they keep their connection alive again.
    h.Advance(Harness::DefaultConfig().silenceMs + 500);
    EXPECT_TRUE(h.net.closed.count(t.conn[0]));
}

TEST(ServerSeats, LeavingAndKickingEmptyTheSeatForTheOthers) {
    ServerConfig config = Harness::DefaultConfig();
    config.antiCheatRoom = true;
    Harness h(config);
    Table3 t(h);
    t.ClearAll();
    // In the anti-cheat room the PlayerLeft name is altered: the byte at 16 is the letter after
    // 'b', and the rest of the name follows from 17.
    h.Send(t.conn[1], protocol::BuildReadyOrLeave(0, false));
    auto left = h.Take(t.conn[0], cmd::PlayerLeft);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0][8], 1);
    EXPECT_EQ(left[0][16], 'b' + 1) << "anti-cheat form";
    EXPECT_EQ(NameAt(left[0], 17), "ob");

    // Kick returns true for a seated name, sends that player ForcedLeave with the given text and
    // the others a PlayerLeft; for an unknown name it returns false.
    EXPECT_TRUE(h.core->Kick("carol", "请遵守游戏规则", h.now));
    const auto forced = h.Take(t.conn[2], cmd::ForcedLeave);
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(protocol::GbkText(forced[0], 16, 200), "请遵守游戏规则");
    EXPECT_EQ(h.Take(t.conn[0], cmd::PlayerLeft).size(), 1u);
    EXPECT_FALSE(h.core->Kick("nobody", "", h.now));
}

TEST(ServerSeats, SilentClientsAreDroppedWhileKeepAlivesKeepThemConnected) {
    Harness h;
    const ConnId quiet = h.Login("alice", "pw");
    const ConnId talker = h.Login("bob", "pw");
    const ConnId stranger = h.Connect();
    // Over 40 s, only the player sending a keep-alive every 5 s stays connected. The silent player
    // is closed, but its seat is kept and marked disconnected, and the connection that never
    // logged in is closed too.
    for (int i = 0; i < 8; ++i) {
        h.Advance(5000);
        h.Send(talker, protocol::BuildKeepAlive(0));
    }
    EXPECT_TRUE(h.net.closed.count(quiet));
    EXPECT_TRUE(h.net.closed.count(stranger)) << "nobody stays connected without logging in";
    EXPECT_FALSE(h.net.closed.count(talker));
    EXPECT_FALSE(h.core->Tables().front().seats[0]->connected) << "held, not yet freed";
}

TEST(ServerSeats, GarbageFromClientsNeverStopsTheServer) {
    Harness h;
    Table3 t(h);
    t.StartHand();
    std::mt19937 rng(99);
    std::vector<ConnId> strangers{h.Connect(), h.Connect()};
    // 3000 random packets with command bytes from a fixed list go mostly to seated players, with
    // every fourth going to a connection that never logged in. The seed makes the run repeat
    // exactly, and ReadyOrLeave is set to stay so that the table keeps its players.
    const std::vector<std::uint8_t> commands{0, 1, 6, 7, 9, 16, 18, 19, 20, 21, 22, 23, 24, 28, 29, 200, 255};
    for (int i = 0; i < 3000; ++i) {
        Packet p;
        for (auto& b : p) b = static_cast<std::uint8_t>(rng());
        p[3] = commands[rng() % commands.size()];
        if (p[3] == cmd::ReadyOrLeave) p[15] = 1;  // leaving is legitimate; stay seated
        const ConnId to = (i % 4 == 3) ? strangers[i % 2] : t.conn[rng() % 3];
        h.Send(to, p);
        if (i % 100 == 0) h.Advance(100);
    }
    // The table still plays: a fresh hand can be finished by the seated players.
    h.Advance(5000);
    for (ConnId c : t.conn) h.Send(c, protocol::BuildKeepAlive(0));
    for (int i = 0; i < 20 && h.core->Tables().front().inHand; ++i) h.Send(t.TurnConn(), Pass());
    EXPECT_FALSE(h.core->Tables().front().inHand);
    t.StartHand();
    EXPECT_TRUE(h.core->Tables().front().inHand);
}

TEST(ServerBots, BotsFillEmptySeatsAndPlayHandsToTheEnd) {
    ServerConfig config = Harness::DefaultConfig();
    // With up to two bots and a 1 s bot delay, both empty seats hold bots 1.5 s after alice logs
    // in.
    config.maxBotsPerTable = 2;
    config.botDelayMs = 1000;
    Harness h(config);
    const ConnId a = h.Login("alice", "pw");
    h.Advance(1500);
    const auto table = h.core->Tables().front();
    ASSERT_TRUE(table.seats[1] && table.seats[1]->bot);
    ASSERT_TRUE(table.seats[2] && table.seats[2]->bot);
    EXPECT_EQ(h.Take(a, cmd::PlayerInfo).size(), 3u);
    int hands = 0;
    for (int round = 0; round < 3; ++round) {
        h.Ready(a);
        // Each round, alice declares ready and passes whenever seat 0 has the turn, advancing 1 s
        // per step for up to 600 steps until a HandOver arrives; all three rounds must end.
        for (int i = 0; i < 600 && h.Take(a, cmd::HandOver).empty(); ++i) {
            h.Advance(1000);
            if (h.core->Tables().front().turnSeat == 0) h.Send(a, Pass());
        }
        ++hands;
        EXPECT_FALSE(h.core->Tables().front().inHand);
        h.Advance(2000);
        h.Send(a, protocol::BuildKeepAlive(0));
    }
    EXPECT_EQ(hands, 3);
    EXPECT_TRUE(h.core->Tables().front().seats[1]->bot) << "bots stay while a person is there";
}

}  // namespace
}  // namespace zindle::server::testing
