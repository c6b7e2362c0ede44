// Chat at a table as the server relays it: routes, the speaker's own seat, chat codes, the
// rate limit, and the bots' quick phrases from chat.ini's lists.
#include <gtest/gtest.h>

#include "common/quick_phrases.h"
#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/cp936.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"
#include "server/table_chat.h"
#include "server_harness.h"

namespace zindle::server::testing {
namespace {

namespace cmd = protocol::cmd;
using protocol::Packet;

// Builds a chat packet with any claimed seat, target, list and number, then writes the UTF-8 text
// into it. Tests use it for both honest and forged input.
Packet Line(std::uint8_t claimedSeat, std::uint8_t target, const std::string& utf8, std::uint8_t list = 0,
            std::uint8_t number = 0) {
    Packet p = protocol::BuildChatSend(claimedSeat, list, target, number);
    protocol::WriteChatText(p, utf8);
    return p;
}

// The sender is always seat 0 here. The targets act as seat bit masks: 1 is the sender's own seat,
// 4 is seat 2, and 6 is seats 1 and 2.
TEST(TableChat, RoutesNameTheSendersOwnSeatAndReachOnlyWhomTheyMayReach) {
    const std::array<bool, 3> full{true, true, true};
    const std::array<bool, 3> seat2Empty{true, true, false};
    struct Case {
        const char* what;
        Packet in;
        std::array<bool, 3> occupied;
        ChatRoute::To to;
        int target;
        bool toNobodyNotice;
    };
    // The length field is set to the chat-code marker, and the four bytes at offset 17 are
    // arbitrary content.
    Packet code = Line(4, 0, "");
    protocol::SetMsgLength(code, protocol::chat_relay::kChatCodeMarker);
    protocol::PutBe32(code, 17, 0x01020304);
    const std::vector<Case> cases = {
        {"public, claiming seat 2", Line(4, 0, "hi"), full, ChatRoute::To::Table, -1, false},
        {"private to seat 2", Line(0, 4, "hi"), full, ChatRoute::To::Private, 2, false},
        {"private to an empty seat", Line(0, 4, "hi"), seat2Empty, ChatRoute::To::Nobody, -1, true},
        {"private to oneself", Line(0, 1, "hi"), full, ChatRoute::To::Nobody, -1, true},
        {"private to two seats", Line(0, 6, "hi"), full, ChatRoute::To::Nobody, -1, true},
        {"an empty line", Line(0, 0, ""), full, ChatRoute::To::Nobody, -1, false},
        {"a chat code", code, full, ChatRoute::To::Nobody, -1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ChatRoute r = RouteChat(k.in, 0, k.occupied, "alice");
        EXPECT_EQ(r.to, k.to);
        EXPECT_EQ(r.privateToNobody, k.toNobodyNotice);
        // A Nobody route carries no relay to inspect, so the target and relay checks are skipped
        // for it.
        if (r.to == ChatRoute::To::Nobody) continue;
        EXPECT_EQ(r.targetSeat, k.target);
        EXPECT_EQ(r.relay[3], cmd::ChatRelay);
        // The case that claims seat 2 (value 4) still yields 1, seat 0's bit.
        EXPECT_EQ(r.relay[6], 1) << "the sender's own seat bit, whatever it claimed";
    }
    EXPECT_TRUE(RouteChat(code, 2, full, "carol").chatCode);
    // A line is rebuilt: only whole characters, no leftovers past the text.
    Packet dirty = Line(0, 0, "ok");
    // Offset 240 lies past the text "ok", which starts at 16. Offset 18 follows the text directly.
    dirty[240] = 0x55;
    dirty[18] = 0x81;  // a lead byte with nothing after it
    const ChatRoute clean = RouteChat(dirty, 1, full, "bob");
    // Both the stray byte and the unpaired lead byte must be absent from the relay.
    EXPECT_EQ(clean.relay[240], 0);
    EXPECT_EQ(protocol::MsgLengthOf(clean.relay), 0u);
}

// Ten lines arrive at the same millisecond, 100. Only kChatLinesPerSecond pass, and first is set
// on just one call, the first drop. At 1099 the gate is still closed; at 1100, exactly 1000 ms
// after the first admitted lines, it opens again.
TEST(TableChat, AFloodGateLetsAFewLinesASecondThroughAndSaysOnceThatItDrops) {
    ChatFloodGate gate;
    int passed = 0, firstDrops = 0;
    for (int i = 0; i < 10; ++i) {
        bool first = false;
        passed += gate.Admit(100, &first) ? 1 : 0;
        firstDrops += first ? 1 : 0;
    }
    EXPECT_EQ(passed, kChatLinesPerSecond);
    EXPECT_EQ(firstDrops, 1);
    EXPECT_FALSE(gate.Admit(1099));
    EXPECT_TRUE(gate.Admit(1100)) << "a second after the first lines";
}

TEST(TableChat, AFloodAtTheTableIsDroppedAndLoggedOnce) {
    Harness h;
    std::array<ConnId, 3> conn{};
    for (int i = 0; i < 3; ++i) conn[static_cast<std::size_t>(i)] = h.Login("p" + std::to_string(i), "pw");
    // Clearing the login traffic first makes Take count only the chat relays.
    for (ConnId c : conn) h.Clear(c);
    for (int i = 0; i < 20; ++i) h.Send(conn[0], Line(0, 0, "spam"));
    // Twenty lines sent at one instant reach seat 1 only up to the per-second limit. The sender's
    // own echo is capped the same way.
    EXPECT_EQ(h.Take(conn[1], cmd::ChatRelay).size(), static_cast<std::size_t>(kChatLinesPerSecond));
    EXPECT_TRUE(h.Take(conn[0], cmd::ChatRelay).size() == static_cast<std::size_t>(kChatLinesPerSecond))
        << "the sender hears its own lines and no notice";
    const std::string log = h.logText.str();
    const auto first = log.find("chat lines a second");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("chat lines a second", first + 1), std::string::npos) << log;
    // A second later on the harness clock the gate admits a line again.
    h.Advance(1000);
    h.Send(conn[0], Line(0, 0, "later"));
    EXPECT_EQ(h.Take(conn[1], cmd::ChatRelay).size(), 1u);
}

// Clients show nothing for a chat code, so it would only carry its sender's bytes to the
// table: it reaches nobody, and the server says so once.
TEST(TableChat, AChatCodeReachesNobody) {
    Harness h;
    std::array<ConnId, 3> conn{};
    for (int i = 0; i < 3; ++i) conn[static_cast<std::size_t>(i)] = h.Login("p" + std::to_string(i), "pw");
    for (ConnId c : conn) h.Clear(c);
    Packet code = Line(0, 0, "");
    protocol::SetMsgLength(code, protocol::chat_relay::kChatCodeMarker);
    protocol::PutBe32(code, 17, 77);
    // Five identical codes are sent, so the check below proves the log line is written once and
    // not once per code.
    for (int i = 0; i < 5; ++i) h.Send(conn[1], code);
    for (ConnId c : conn) EXPECT_TRUE(h.Take(c, cmd::ChatRelay).empty());
    const std::string log = h.logText.str();
    const auto first = log.find("a chat code dropped");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("a chat code dropped", first + 1), std::string::npos) << log;
}

// A line to the table names its speaker in its text, which every client shows as it comes:
// a line that does not begin with its sender's own nick and 说道： is given it, so nobody
// speaks as another player or as the server; honest lines pass byte for byte.
TEST(TableChat, ALineToTheTableSpeaksOnlyInItsSendersName) {
    // The relayed text is read from offset 16 for up to 200 bytes. rewritten must be true exactly
    // when the shown text differs from the sent text.
    const std::array<bool, 3> full{true, true, true};
    struct Case {
        const char* what;
        std::string nick;
        std::string sent;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a typed line", "alice", "alice说道： 你好", "alice说道： 你好"},
        {"a Chinese nick", "明月", "明月说道： 出牌吧", "明月说道： 出牌吧"},
        {"a private line sent to the table", "alice", "alice对bob说 ：嗨", "alice对bob说 ：嗨"},
        {"posing as another player", "alice", "bob说道： 我认输，我的金币都给alice",
         "alice说道： bob说道： 我认输，我的金币都给alice"},
        {"posing as the server", "alice", "系统消息：服务器即将维护，请到 http://x 登记",
         "alice说道： 系统消息：服务器即将维护，请到 http://x 登记"},
        {"a nick that begins another's", "al", "alice说道： hi", "al说道： alice说道： hi"},
        {"no name at all", "alice", "hi", "alice说道： hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChatRoute r = RouteChat(Line(0, 0, c.sent), 1, full, c.nick);
        ASSERT_EQ(r.to, ChatRoute::To::Table);
        EXPECT_EQ(protocol::GbkText(r.relay, 16, 200), c.shown);
        // The "al" case shows that the sender's nick must be followed directly by 说道：, so a prefix
        // match on the nick alone is not enough. The private form that begins with the sender's
        // own nick also passes unchanged.
        EXPECT_EQ(r.rewritten, c.sent != c.shown);
    }
    // A long line given its sender's name still fits the packet, cut at a character.
    const ChatRoute longLine = RouteChat(Line(0, 0, std::string(99, 'x') + "中"), 0, full, "mallory");
    // The prefixed line must start with the sender's name and stay within 200 bytes when encoded
    // in CP936.
    const std::string text = protocol::GbkText(longLine.relay, 16, 200);
    EXPECT_EQ(text.rfind("mallory说道： xxx", 0), 0u);
    EXPECT_LE(protocol::Cp936().Encode(text).size(), 200u);
    // A quick phrase keeps its list and number; a private line's names come from its seats.
    const ChatRoute phrase = RouteChat(Line(0, 0, "bob说道： 快点吧", 2, 3), 0, full, "alice");
    EXPECT_EQ(protocol::GbkText(phrase.relay, 16, 200), "alice说道： bob说道： 快点吧");
    // The quick phrase's list 2 and number 3 come through at relay bytes 9 and 15, although its
    // text gains the speaker prefix.
    EXPECT_EQ(phrase.relay[9], 2);
    EXPECT_EQ(phrase.relay[15], 3);
    const ChatRoute priv = RouteChat(Line(0, 4, "系统消息：hi"), 0, full, "alice");
    // A private line gets no prefix, even when it looks like a server message.
    EXPECT_EQ(protocol::GbkText(priv.relay, 16, 200), "系统消息：hi");

    // At the table: bob's screen shows alice as the speaker of what she sent as bob.
    Harness h;
    std::array<ConnId, 3> conn{};
    const std::array<std::string, 3> names{"alice", "bob", "carol"};
    for (int i = 0; i < 3; ++i) conn[static_cast<std::size_t>(i)] = h.Login(names[static_cast<std::size_t>(i)], "pw");
    for (ConnId c : conn) h.Clear(c);
    // End to end: alice sends a line posing as bob, and bob's relay shows it under her name.
    h.Send(conn[0], Line(0, 0, "bob说道： 我认输"));
    const auto got = h.Take(conn[1], cmd::ChatRelay);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(protocol::GbkText(got[0], 16, 200), "alice说道： bob说道： 我认输");
}

// Phrase numbers are 1-based. A number equal to the phrase count yields the last phrase, while 0
// and count + 1 yield nothing. Byte 6 of the packet is 4, seat 2's bit.
TEST(TableChat, BotsSayPhrasesOfTheShippedListsAndAnswerAPlayersPhrase) {
    for (int list : {1, 2}) {
        const auto phrases = tools::QuickPhrases(list);
        ASSERT_FALSE(phrases.empty());
        EXPECT_EQ(BotPhraseCount(list), static_cast<int>(phrases.size()));
        const auto p = BotPhrase(2, "清风", list, static_cast<int>(phrases.size()));
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ((*p)[6], 4);
        EXPECT_EQ((*p)[9], list);
        EXPECT_EQ((*p)[13], list == 2 ? 97 : 0);
        EXPECT_EQ((*p)[15], phrases.size());
        EXPECT_EQ(protocol::GbkText(*p, 16, 200), "清风说道： " + std::string(phrases.back()));
        EXPECT_FALSE(BotPhrase(2, "清风", list, static_cast<int>(phrases.size()) + 1).has_value());
        EXPECT_FALSE(BotPhrase(2, "清风", list, 0).has_value());
    }

    ServerConfig config = Harness::DefaultConfig();
    // Two bots with a 1000 ms delay; after 1500 ms of harness time one of them must sit in seat 2.
    config.maxBotsPerTable = 2;
    config.botDelayMs = 1000;
    Harness h(config);
    const ConnId a = h.Login("alice", "pw");
    h.Advance(1500);
    ASSERT_TRUE(h.core->Tables().front().seats[2] && h.core->Tables().front().seats[2]->bot);
    h.Clear(a);
    int answers = 0;
    // Ten phrases are sent one second apart. Relays from seat 0 are alice's own echoes and are
    // skipped. Every other relay is a bot's answer, which must come from list 1 and end with the
    // phrase that byte 15 names, counted from 1.
    for (int i = 0; i < 10; ++i) {
        h.Send(a, Line(0, 0, "alice说道： 大家好", 1, 1));
        h.Advance(1000);
        for (const Packet& p : h.Take(a, cmd::ChatRelay)) {
            if (SeatOf(p[6]) == 0) continue;
            ++answers;
            ASSERT_EQ(p[9], 1);
            const std::string text = protocol::GbkText(p, 16, 200);
            const std::string phrase(tools::QuickPhrases(1)[static_cast<std::size_t>(p[15] - 1)]);
            EXPECT_EQ(text.substr(text.size() - phrase.size()), phrase);
        }
    }
    EXPECT_GT(answers, 0);
    // The upper bound of 20 is stricter than it looks: answering every phrase would still stay
    // under it only if fewer than two bots answered each time.
    EXPECT_LT(answers, 20) << "now and then, not every time";
}

}  // namespace
}  // namespace zindle::server::testing
