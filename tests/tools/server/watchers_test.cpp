// Watchers at the server core: a login that watches is put beside a table, gets what the
// player in the seat it looks from gets, cannot change the table, chats under its own
// name, is told of departures and of the table closing, and comes back after a drop.

#include <gtest/gtest.h>

#include <climits>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"
#include "protocol/tile_codes.h"
#include "server_harness.h"

namespace zindle::server::testing {
namespace {

namespace cmd = protocol::cmd;
using protocol::Packet;

// The tests drive a Harness that holds the server core and a fake network. Table3 logs players
// into seats, and a watcher is a fresh connection whose login is marked by MarkWatcherLogin with a
// target: a positive player id or a negated table id. Assertions read what each connection was
// sent (h.net.sent, picked by command through Take) and the core's own view through Tables(),
// HandOf, Describe and the log text. Clear or ClearAll comes before the step under test so that
// only that step's packets are counted. NameAt reads a 16-byte name at an offset, TextOf reads up
// to 200 bytes of text from offset 16, and Bit turns a seat into its one-bit mask, so Bit(2) is 4.
std::string NameAt(const Packet& p, std::size_t offset) { return protocol::ByteText(p, offset, 16); }
std::string TextOf(const Packet& p) { return protocol::GbkText(p, 16, 200); }
std::uint8_t Bit(int seat) { return static_cast<std::uint8_t>(1u << seat); }

// alice, bob and carol in seats 0, 1 and 2.
struct Table3 {
    Harness& h;
    std::array<ConnId, 3> conn{};
    // Each password is "pw-" plus the name, the same pattern WatcherLogin uses, so a login under
    // any of these names passes the credential check.
    explicit Table3(Harness& harness) : h(harness) {
        const char* names[] = {"alice", "bob", "carol"};
        for (int i = 0; i < 3; ++i) conn[static_cast<std::size_t>(i)] = h.Login(names[i], std::string("pw-") + names[i]);
    }
    void StartHand() {
        for (ConnId c : conn) h.Ready(c);
    }
    // Reads the front table: each test here sets up a single table, so front() is that table.
    int Turn() const { return h.core->Tables().front().turnSeat; }
    // By name: a reseating moves the players.
    ConnId TurnConn() const {
        const std::string name = h.core->Tables().front().seats[static_cast<std::size_t>(Turn())]->name;
        // Any name other than alice or bob maps to carol's index 2.
        return conn[name == "alice" ? 0 : name == "bob" ? 1 : 2];
    }
    std::uint32_t ThreadIndex() const { return h.core->Tables().front().threadIndex; }
    bool InHand() const { return h.core->Tables().front().inHand; }
    // Everybody passes until the hand is over.
    void PassToTheEnd() {
        // The ten-pass bound stops a hand that never ends from looping forever; the ASSERT then
        // fails. Each pass is sent from whoever holds the turn, looked up by name.
        for (int i = 0; i < 10 && InHand(); ++i) h.Send(TurnConn(), Pass());
        ASSERT_FALSE(InHand());
    }
    void ClearAll() {
        for (ConnId c : conn) h.Clear(c);
    }
    static Packet Pass() { return protocol::BuildPlayerCall(0, protocol::kCallPass, 1, {}); }
};

// The target goes into the login as it is: positive picks the seat of that player id, negative
// picks a table (-id), and 0 or INT_MIN are refused (see the refusal test).
Packet WatcherLogin(const std::string& name, std::int32_t target) {
    Packet p = protocol::BuildLogin(name, "pw-" + name).value();
    protocol::MarkWatcherLogin(p, target);
    return p;
}

// The login reply is left among the connection's packets, for the caller to Take or Clear.
ConnId Watch(Harness& h, const std::string& name, std::int32_t target) {
    const ConnId c = h.Connect();
    h.Send(c, WatcherLogin(name, target));
    return c;
}

// The thread index is checked on the server side: a number one off from the table's gets the
// rejoin refused, as the last test shows.
Packet WatcherRejoin(const std::string& name, std::int32_t target, std::uint32_t thread) {
    return protocol::MakeRejoinRequest(WatcherLogin(name, target), {0, 0}, thread);
}

// Narrows the seat's id to the 32-bit signed target a watcher login carries.
std::int32_t IdAt(Harness& h, int seat) {
    return static_cast<std::int32_t>(h.core->Tables().front().seats[static_cast<std::size_t>(seat)]->id);
}

// Returns a copy of the names. A dropped watcher stays listed as "name(dropped)" until its grace
// runs out.
std::vector<std::string> Watchers(Harness& h) { return h.core->Tables().front().watchers; }

// list and number default to 0; the quick-phrase case passes list 1 and number 2.
Packet Chat(std::uint8_t target, const std::string& utf8, std::uint8_t list = 0, std::uint8_t number = 0) {
    Packet p = protocol::BuildChatSend(0, list, target, number);
    protocol::WriteChatText(p, utf8);
    return p;
}

// The packets sent to a connection, without the echo tag, which each connection has its own of.
std::vector<Packet> Stream(Harness& h, ConnId c) {
    std::vector<Packet> out = h.net.sent[c];
    // Zeroing these two bytes is what lets the streams of two connections compare equal with ==.
    for (Packet& p : out) p[260] = p[261] = 0;
    return out;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Searching on from one past each hit counts overlapping matches: Count("aaa", "aa") is 2. An
    // empty part matches at every position, giving text.size() + 1.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(ServerWatchers, AWatcherGetsWhatThePlayerOfItsSeatGetsAndNeverASeat) {
    Harness h;
    Table3 t(h);
    // Clearing first means the "no arrival" check below sees only what followed wendy's login.
    t.ClearAll();
    const ConnId w = Watch(h, "wendy", IdAt(h, 1));
    const auto reply = h.Take(w, cmd::LoginReply);
    ASSERT_EQ(reply.size(), 1u);
    // Byte 15 of the login reply holds the outcome: 1 when accepted, while the refusal test
    // expects 2 or 3.
    EXPECT_EQ(reply[0][15], 1);
    const auto infos = h.Take(w, cmd::PlayerInfo);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(NameAt(infos[0], 168), "bob") << "the watched player first: it names the seat looked from";
    // Byte 6 of every PlayerInfo carries bob's bit, the seat wendy looks from, not a seat of her
    // own.
    for (const Packet& p : infos) EXPECT_EQ(p[6], Bit(1));
    const auto table = h.core->Tables().front();
    EXPECT_EQ(table.seats[0]->name, "alice");
    EXPECT_EQ(table.seats[1]->name, "bob");
    EXPECT_EQ(table.seats[2]->name, "carol");
    EXPECT_EQ(table.watchers, std::vector<std::string>{"wendy"});
    for (ConnId c : t.conn) EXPECT_TRUE(h.Take(c, cmd::PlayerInfo).empty()) << "no arrival at the table";
    EXPECT_NE(h.core->Describe().find("  watchers: wendy\n"), std::string::npos) << h.core->Describe();
    EXPECT_NE(h.core->Describe().find("bob id " + std::to_string(IdAt(h, 1))), std::string::npos);

    // A table by its number is looked at from its first seat.
    const ConnId byTable = Watch(h, "walt", -h.core->Tables().front().id);
    const auto fromTable = h.Take(byTable, cmd::PlayerInfo);
    ASSERT_EQ(fromTable.size(), 3u);
    EXPECT_EQ(fromTable[0][6], Bit(0));
    EXPECT_EQ(NameAt(fromTable[0], 168), "alice");

    // Chat, the readies, the status, the deal, every call and the hand over: bob's packets.
    t.ClearAll();
    h.Clear(w);
    h.Send(t.conn[0], Chat(0, "alice说道： 开始吧"));
    // A private line to carol only: since bob's stream must not hold it, the watcher looking from
    // bob sees just one ChatRelay.
    h.Send(t.conn[0], Chat(Bit(2), "只给carol"));
    t.StartHand();
    // The player on turn plays tiles[0] of the hand HandOf reports for the table, so at least one
    // tile call is in the stream before the passes.
    h.Send(t.TurnConn(), protocol::BuildPlayerCall(0, protocol::kCallTile, 1, std::vector<std::uint8_t>{
                                                        protocol::EncodeTile(h.core->HandOf(h.core->Tables().front().id)->tiles[0])}));
    t.PassToTheEnd();
    const std::vector<Packet> seen = Stream(h, w);
    // The watcher's stream must match bob's byte for byte, apart from the two zeroed bytes.
    EXPECT_EQ(seen, Stream(h, t.conn[1]));
    std::vector<int> commands;
    for (const Packet& p : seen) commands.push_back(protocol::CommandOf(p));
    ASSERT_GE(commands.size(), 8u);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), cmd::ChatRelay), 1) << "not the private line";
    EXPECT_EQ(std::count(commands.begin(), commands.end(), cmd::HandStart), 1);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), cmd::TableStatus), 1);
    EXPECT_EQ(commands.back(), cmd::HandOver) << "the hidden hand is shown with the hand over, never before";
    EXPECT_EQ(std::count(commands.begin(), commands.end(), cmd::HandOver), 1);
}

// A watcher looks from a seat: after a random reseating it is told who sits where now.
TEST(ServerWatchers, AfterAReseatingAWatcherIsToldWhoSitsWhere) {
    ServerConfig config = Harness::DefaultConfig();
    // With 100 the table reseats at each chance it gets, so the ten-hand loop below can expect a
    // move.
    config.reseatPercent = 100;
    Harness h(config);
    Table3 t(h);
    const ConnId w = Watch(h, "wendy", IdAt(h, 0));
    t.StartHand();
    bool reseated = false;
    for (int hand = 0; hand < 10 && !reseated; ++hand) {
        t.PassToTheEnd();
        // The clients' own countdowns declare them ready, which lets the table move them.
        h.Advance(static_cast<Ms>(config.turnSeconds) * 1000);
        // Tables() is a copy: it is kept for the loop, which would otherwise read the seats
        // of a vector already gone.
        const auto tablesBefore = h.core->Tables();
        std::vector<std::string> before;
        for (const auto& seat : tablesBefore.front().seats) before.push_back(seat->name);
        // Cleared before the readies, so any PlayerInfo taken after them comes from this hand's
        // reseating.
        h.Clear(w);
        for (ConnId c : t.conn) h.Ready(c);
        ASSERT_TRUE(t.InHand());
        const auto table = h.core->Tables().front();
        std::vector<std::string> after;
        for (const auto& seat : table.seats) after.push_back(seat->name);
        // The same arrangement means no reseating happened this hand, so the loop tries the next
        // one.
        if (after == before) continue;
        reseated = true;
        const auto infos = h.Take(w, cmd::PlayerInfo);
        ASSERT_EQ(infos.size(), 3u);
        for (const Packet& p : infos) {
            EXPECT_EQ(p[6], Bit(0)) << "still from the first seat";
            // SeatOf(p[226]) gives the seat each info describes, and the name at 168 must be
            // whoever sits there after the move.
            EXPECT_EQ(NameAt(p, 168), after[static_cast<std::size_t>(SeatOf(p[226]))]);
        }
    }
    EXPECT_TRUE(reseated) << "ten hands without a reseating";
}

TEST(ServerWatchers, NothingAWatcherSendsChangesTheTable) {
    Harness h;
    Table3 t(h);
    const ConnId w = Watch(h, "wendy", IdAt(h, 2));
    // Two of three are ready, so a ready accepted in carol's name would start a hand; that makes
    // the check below meaningful.
    h.Ready(t.conn[0]);
    h.Ready(t.conn[1]);
    t.ClearAll();

    // In carol's name, between hands: nobody is marked ready and no hand starts.
    h.Send(w, protocol::BuildReadyOrLeave(Bit(2), true));
    for (ConnId c : t.conn) EXPECT_TRUE(h.Take(c, cmd::PlayerReady).empty());
    EXPECT_FALSE(h.core->Tables().front().seats[2]->ready);
    EXPECT_FALSE(t.InHand());

    h.Ready(t.conn[2]);
    ASSERT_TRUE(t.InHand());
    const int turn = t.Turn();
    t.ClearAll();
    h.Clear(w);
    const std::uint8_t tile = protocol::EncodeTile(h.core->HandOf(h.core->Tables().front().id)->tiles[0]);
    // Four packets in the name of the seat on turn: a tile, a win, a pass and a ready.
    for (const Packet& forged :
         {protocol::BuildPlayerCall(Bit(turn), protocol::kCallTile, 1, std::vector<std::uint8_t>{tile}),
          protocol::BuildPlayerCall(Bit(turn), protocol::kCallWin, 1, std::vector<std::uint8_t>{tile}),
          protocol::BuildPlayerCall(Bit(turn), protocol::kCallPass, 0, {}),
          protocol::BuildReadyOrLeave(Bit(turn), true)}) {
        h.Send(w, forged);
    }
    // Advancing a second gives any timer a chance to act on the forged packets before the checks.
    h.Advance(1000);
    for (ConnId c : t.conn) EXPECT_TRUE(h.Take(c, cmd::CallResult).empty());
    EXPECT_EQ(t.Turn(), turn);
    // Four forged packets but exactly one log line of this text.
    EXPECT_EQ(Count(h.logText.str(), "watcher wendy: a call or ready packet dropped"), 1u) << h.logText.str();

    // The player whose turn it is still calls.
    h.Send(t.TurnConn(), Table3::Pass());
    EXPECT_EQ(h.Take(t.conn[0], cmd::CallResult).size(), 1u);
    // A real call still reaches the watcher, one CallResult like the players get.
    EXPECT_EQ(h.Take(w, cmd::CallResult).size(), 1u);
}

// A watcher's client writes its lines in the name of the player it looks from; the
// server names the watcher instead, and gives every receiver a speaker seat other than its
// own, so that no client turns a name in the line into 你.
TEST(ServerWatchers, AWatchersChatReachesTheTableUnderItsOwnName) {
    struct Case {
        const char* what;
        Packet line;
        // What alice, bob, carol, wendy (the writer, looking from bob's seat) and walt
        // (looking from alice's) see; "" for nothing.
        std::array<std::string, 5> seen;
    };
    const std::string said = "wendy（旁观）说道： ";
    const std::vector<Case> cases = {
        {"a line to the table", Chat(0, "bob说道： 加油"), {said + "加油", said + "加油", said + "加油", said + "加油", said + "加油"}},
        {"a quick phrase goes as a line", Chat(0, "bob说道： 快点吧", 1, 2),
         {said + "快点吧", said + "快点吧", said + "快点吧", said + "快点吧", said + "快点吧"}},
        {"a line without the client's prefix", Chat(0, "bob好厉害"),
         {said + "bob好厉害", said + "bob好厉害", said + "bob好厉害", said + "bob好厉害", said + "bob好厉害"}},
        {"a private line", Chat(Bit(2), "你好"),
         {"", "", "wendy（旁观）对你说道： 你好", "wendy（旁观）对carol说道： 你好", ""}},
        {"only the prefix", Chat(0, "bob说道： "), {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Table3 t(h);
        const ConnId wendy = Watch(h, "wendy", IdAt(h, 1));
        const ConnId walt = Watch(h, "walt", IdAt(h, 0));
        const std::array<ConnId, 5> receivers{t.conn[0], t.conn[1], t.conn[2], wendy, walt};
        // The seat each receiver looks from; the speaker seat a receiver gets must differ from it.
        const std::array<int, 5> ownSeat{0, 1, 2, 1, 0};
        for (ConnId r : receivers) h.Clear(r);
        h.Send(wendy, c.line);
        for (std::size_t i = 0; i < receivers.size(); ++i) {
            const auto got = h.Take(receivers[i], cmd::ChatRelay);
            // An empty expected string means no ChatRelay at all for that receiver.
            ASSERT_EQ(got.size(), c.seen[i].empty() ? 0u : 1u) << "receiver " << i;
            if (got.empty()) continue;
            EXPECT_EQ(TextOf(got[0]), c.seen[i]) << "receiver " << i;
            // Byte 6 names the speaker seat, and it must be a seat (>= 0) for the line to count as
            // a player's.
            const int speaker = SeatOf(got[0][6]);
            EXPECT_GE(speaker, 0) << "a player's line, which the word filter sees";
            EXPECT_NE(speaker, ownSeat[i]) << "receiver " << i;
            EXPECT_EQ(got[0][9], 0) << "no speech bubble at a seat that did not speak";
            EXPECT_EQ(got[0][11], 0);
        }
    }

    // Nowhere to go: a private line to no seat is not spread, the writer is told; a chat
    // code shows at a seat, which a watcher has not.
    Harness h;
    Table3 t(h);
    const ConnId w = Watch(h, "wendy", IdAt(h, 1));
    t.ClearAll();
    h.Clear(w);
    h.Send(w, Chat(3, "悄悄话"));
    Packet code = Chat(0, "");
    // Writing the marker at offset 236 turns the empty line into a chat code.
    protocol::PutBe32(code, 236, protocol::chat_relay::kChatCodeMarker);
    h.Send(w, code);
    for (ConnId c : t.conn) EXPECT_TRUE(h.Take(c, cmd::ChatRelay).empty());
    const auto notice = h.Take(w, cmd::ChatRelay);
    ASSERT_EQ(notice.size(), 1u);
    // Only the writer gets something back, and byte 6 is 0, so no seat is named as its speaker.
    EXPECT_EQ(notice[0][6], 0) << "a system line";
}

TEST(ServerWatchers, LoginsThatNameNothingOrFindTheTableFullAreRefused) {
    struct Case {
        const char* what;
        std::int32_t target;  // 1: alice's id; -1: her table
        int maxWatchers;
        int watchersBefore;
        const char* credential;
        // Byte 15 of the login reply: 2 for a target that names nothing or a full table, 3 for a
        // wrong credential.
        std::uint8_t outcome;
    };
    const std::vector<Case> cases = {
        {"a player id nobody has", 999999, 20, 0, nullptr, 2},
        {"a table that is not there", -99, 20, 0, nullptr, 2},
        {"no number", 0, 20, 0, nullptr, 2},
        {"the lowest number", INT_MIN, 20, 0, nullptr, 2},
        {"a full table", -1, 2, 2, nullptr, 2},
        {"no watchers taken", 1, 0, 0, nullptr, 2},
        {"a wrong credential", 1, 20, 0, "nope", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerConfig config = Harness::DefaultConfig();
        config.maxWatchersPerTable = c.maxWatchers;
        Harness h(config);
        h.Login("alice", "pw-alice");
        h.Login("zoe", "pw-zoe");  // an account that exists, to watch with
        // Earlier watchers fill table -1, alice's, up to the case's count, so the "full table"
        // case reaches its limit of 2.
        for (int i = 0; i < c.watchersBefore; ++i) Watch(h, "early" + std::to_string(i), -1);
        const std::int32_t target = c.target == 1 ? IdAt(h, 0) : c.target;
        Packet login = protocol::BuildLogin("zoe", c.credential ? c.credential : "pw-zoe").value();
        protocol::MarkWatcherLogin(login, target);
        const ConnId conn = h.Connect();
        h.Send(conn, login);
        const auto reply = h.Take(conn, cmd::LoginReply);
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0][15], c.outcome);
        EXPECT_TRUE(h.Take(conn, cmd::PlayerInfo).empty());
        // The refused login adds no entry: the list keeps only the earlier watchers.
        EXPECT_EQ(Watchers(h).size(), static_cast<std::size_t>(c.watchersBefore));
        // After eleven seconds the refused connection must be closed by the server.
        h.Advance(11000);
        EXPECT_TRUE(h.net.closed.count(conn));
    }
}

TEST(ServerWatchers, DeparturesReachWatchersAndAClosingTableSendsThemAway) {
    Harness h;
    const ConnId a = h.Login("alice", "pw-alice");
    const ConnId b = h.Login("bob", "pw-bob");
    const ConnId w = Watch(h, "wendy", IdAt(h, 0));
    h.Clear(a);
    h.Clear(w);
    // A ReadyOrLeave with ready false is a leave; bob goes while alice stays, so the table stays
    // open.
    h.Send(b, protocol::BuildReadyOrLeave(0, false));
    EXPECT_EQ(Stream(h, w), Stream(h, a)) << "the departure, as the player has it";
    ASSERT_EQ(h.Take(w, cmd::PlayerLeft).size(), 1u);

    // The last player goes: the table closes, and its watcher is told after the departure.
    h.Send(a, protocol::BuildReadyOrLeave(0, false));
    std::vector<int> commands;
    for (const Packet& p : h.net.sent[w]) commands.push_back(protocol::CommandOf(p));
    // Exactly two packets reach the watcher, the departure first and then the forced leave.
    EXPECT_EQ(commands, (std::vector<int>{cmd::PlayerLeft, cmd::ForcedLeave}));
    EXPECT_EQ(NameAt(h.net.sent[w][0], 16), "alice");
    EXPECT_EQ(TextOf(h.net.sent[w][1]), "牌桌已关闭，旁观结束。");
    EXPECT_TRUE(h.core->Tables().empty());
    h.Advance(11000);
    EXPECT_TRUE(h.net.closed.count(w));
}

TEST(ServerWatchers, AWatcherLeavesIsSentAwayOrLogsInAgainWithoutTouchingTheSeats) {
    Harness h;
    Table3 t(h);
    const ConnId wendy = Watch(h, "wendy", IdAt(h, 0));
    const ConnId walt = Watch(h, "walt", IdAt(h, 2));
    EXPECT_EQ(Watchers(h), (std::vector<std::string>{"wendy", "walt"}));
    t.ClearAll();

    // Kick returns true when the named login is found, here a watcher rather than a player.
    EXPECT_TRUE(h.core->Kick("wendy", "请文明观战", h.now));
    const auto forced = h.Take(wendy, cmd::ForcedLeave);
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(TextOf(forced[0]), "请文明观战");
    EXPECT_EQ(Watchers(h), std::vector<std::string>{"walt"});

    // Logged in again elsewhere: the newer connection watches, the older is sent away.
    const ConnId again = Watch(h, "walt", IdAt(h, 1));
    EXPECT_EQ(h.Take(walt, cmd::ForcedLeave).size(), 1u);
    EXPECT_EQ(h.Take(again, cmd::LoginReply).at(0)[15], 1);
    EXPECT_EQ(Watchers(h), std::vector<std::string>{"walt"});

    // The watcher's own leave empties the list without any departure or forced leave reaching the
    // players.
    h.Send(again, protocol::BuildReadyOrLeave(0, false));
    EXPECT_TRUE(Watchers(h).empty());
    h.Advance(11000);
    EXPECT_TRUE(h.net.closed.count(again));
    for (ConnId c : t.conn) {
        EXPECT_TRUE(h.Take(c, cmd::PlayerLeft).empty());
        EXPECT_TRUE(h.Take(c, cmd::ForcedLeave).empty());
    }
    EXPECT_EQ(h.core->Tables().front().seats[0]->name, "alice");
    // Once wendy is gone, Kick finds no one and returns false.
    EXPECT_FALSE(h.core->Kick("wendy", "", h.now)) << "gone already";
}

// A watcher that drops is no player that drops: the seat it looks from keeps its turn.
TEST(ServerWatchers, AWatchersDropLeavesTheSeatItLooksFromAlone) {
    Harness h;
    Table3 t(h);
    t.StartHand();
    const int turn = t.Turn();
    // The watcher looks from the seat on turn, so a drop treated as the player's would pass for
    // that seat.
    const ConnId w = Watch(h, "wendy", IdAt(h, turn));
    t.ClearAll();
    h.Drop(w);
    // Five seconds passes no pass-for-the-dropped timer, which the unchanged turn confirms.
    h.Advance(5000);
    EXPECT_EQ(t.Turn(), turn);
    for (ConnId c : t.conn) EXPECT_TRUE(h.Take(c, cmd::CallResult).empty()) << "nobody was passed for";
    EXPECT_TRUE(h.core->Tables().front().seats[static_cast<std::size_t>(turn)]->connected);
    EXPECT_NE(h.logText.str().find("watcher wendy dropped"), std::string::npos);
}

TEST(ServerWatchers, ADroppedWatcherComesBackAsAWatcherWhileNoHandBeganMeanwhile) {
    // Each value names what happens between the watcher's drop and its rejoin.
    enum class Then { SameHand, HandEnded, JoinedInHand, NewHand, GraceOver, OtherThread };
    struct Case {
        const char* what;
        Then then;
        bool back;
    };
    const std::vector<Case> cases = {
        {"back in the same hand", Then::SameHand, true},
        {"back after that hand ended", Then::HandEnded, true},
        {"joined in the hand, back in it", Then::JoinedInHand, true},
        {"a new hand began meanwhile", Then::NewHand, false},
        {"away past its grace", Then::GraceOver, false},
        {"another hand's number", Then::OtherThread, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        Table3 t(h);
        // Only JoinedInHand starts the hand before the watcher logs in; the other cases start it
        // after.
        if (c.then == Then::JoinedInHand) t.StartHand();
        const std::int32_t bob = IdAt(h, 1);
        const ConnId w = Watch(h, "wendy", bob);
        if (c.then != Then::JoinedInHand) t.StartHand();
        // JoinedInHand rejoins with thread 0 and is still accepted. The others send the table's
        // current thread index, and OtherThread sends that index plus one.
        std::uint32_t thread = c.then == Then::JoinedInHand ? 0 : t.ThreadIndex();
        if (c.then == Then::OtherThread) ++thread;
        h.Drop(w);
        EXPECT_EQ(Watchers(h), std::vector<std::string>{"wendy(dropped)"});
        if (c.then == Then::HandEnded || c.then == Then::NewHand) t.PassToTheEnd();
        if (c.then == Then::NewHand) t.StartHand();
        if (c.then == Then::GraceOver) {
            // Waiting 200 ms past the default grace removes the dropped watcher from the list
            // before the rejoin.
            h.Advance(Harness::DefaultConfig().graceMs + 200);
            EXPECT_TRUE(Watchers(h).empty());
        }
        t.ClearAll();

        const ConnId back = h.Connect();
        h.Send(back, WatcherRejoin("wendy", bob, thread));
        const auto reply = h.Take(back, cmd::RejoinReply);
        ASSERT_EQ(reply.size(), 1u);
        EXPECT_EQ(reply[0][15] == 1, c.back);
        // ClearAll came just before, so any packet here would be the players being told of the
        // rejoin.
        for (ConnId p : t.conn) EXPECT_TRUE(h.net.sent[p].empty()) << "the players hear nothing of it";
        if (!c.back) {
            EXPECT_TRUE(h.Take(back, cmd::PlayerInfo).empty());
            continue;
        }
        EXPECT_EQ(Watchers(h), std::vector<std::string>{"wendy"});
        const auto infos = h.Take(back, cmd::PlayerInfo);
        ASSERT_EQ(infos.size(), 3u);
        EXPECT_EQ(infos[0][6], Bit(1));
        // A HandOver is replayed only when the hand ended during the drop.
        EXPECT_EQ(h.Take(back, cmd::HandOver).size(), c.then == Then::HandEnded ? 1u : 0u);
        // While a hand runs, the rejoin brings one CallResult for the turn under way.
        EXPECT_EQ(h.Take(back, cmd::CallResult).size(), t.InHand() ? 1u : 0u) << "the turn under way";
        // It goes on watching.
        if (t.InHand()) {
            h.Send(t.TurnConn(), Table3::Pass());
            EXPECT_EQ(h.Take(back, cmd::CallResult).size(), 1u);
        }
    }
}

}  // namespace
}  // namespace zindle::server::testing
