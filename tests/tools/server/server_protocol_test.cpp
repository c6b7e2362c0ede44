// The layouts of the server's packets and the readers of the client's, checked against
// the byte places the client reads and writes.

#include <gtest/gtest.h>

#include "protocol/builders.h"
#include "protocol/client_messages.h"
#include "protocol/command_ids.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"
#include "protocol/tile_codes.h"

namespace zindle::protocol {
namespace {

TEST(TileCodes, KindsAndCodes) {
    // The ends of each run of nine kinds: 0..8 map to 0x21..0x29, 9..17 to 0x41..0x49 and 18..26
    // to 0x81..0x89, and each code decodes back to its kind.
    const std::vector<std::pair<int, std::uint8_t>> cases = {{0, 0x21}, {8, 0x29}, {9, 0x41}, {17, 0x49}, {18, 0x81}, {26, 0x89}};
    for (auto [kind, code] : cases) {
        EXPECT_EQ(EncodeTile(kind), code);
        EXPECT_EQ(DecodeTile(code), kind);
    }
    // Codes just outside those runs, or with other high bits, decode to nothing.
    for (std::uint8_t bad : std::vector<std::uint8_t>{0x00, 0x20, 0x2A, 0x11, 0x31, 0x61, 0xC1, 0x8F, 0xFF}) EXPECT_FALSE(DecodeTile(bad)) << int(bad);
    // Kinds out of range encode to 0.
    EXPECT_EQ(EncodeTile(27), 0);
    EXPECT_EQ(EncodeTile(-1), 0);
}

TEST(ServerPackets, PlayerInfoPutsEveryFieldWhereTheClientReadsIt) {
    PlayerInfoFields f;
    f.nick = "小明";
    f.face = "w10";
    f.sex = 0;
    f.area = "杭州";
    f.points = 1234;
    f.credit = 100;
    f.coins = 0x0102030405ULL;
    f.levelText = "第三级";
    f.logins = 7;
    f.drops = 2;
    f.wins = 5;
    f.losses = 3;
    f.name = "player1";
    f.club = "天天俱乐部";
    f.ready = true;
    f.seatBit = 4;
    f.id = 99;
    f.multiplier = 250;
    // The second argument lands at byte 6.
    const Packet p = BuildPlayerInfo(f, 2);
    EXPECT_EQ(p[3], 20);
    EXPECT_EQ(p[6], 2);
    EXPECT_EQ(GbkText(p, 16, 32), "小明");
    EXPECT_EQ(ByteText(p, 48, 16), "w10");
    EXPECT_EQ(p[64], 0);
    EXPECT_EQ(PairText(p, 72, 8), "杭州");
    EXPECT_EQ(Le64(p, 80), 1234);
    EXPECT_EQ(Le64(p, 88), 100);
    EXPECT_EQ(Le64(p, 96), static_cast<double>(0x0102030405ULL));
    EXPECT_EQ(PairText(p, 112, 16), "第三级");
    EXPECT_EQ(Le32(p, 152), 7u);
    EXPECT_EQ(Le32(p, 156), 2u);
    EXPECT_EQ(Le32(p, 160), 5u);
    EXPECT_EQ(Le32(p, 164), 3u);
    EXPECT_EQ(ByteText(p, 168, 16), "player1");
    EXPECT_EQ(PairText(p, 184, 24), "天天俱乐部");
    EXPECT_EQ(p[208], 1);
    EXPECT_EQ(p[226] & 0x0F, 4);
    // The id and the seat bit share the eight bytes at 226: 99 * 256 + 4 = 25348, so the seat bit
    // is the low byte and the id sits above it.
    EXPECT_EQ(Le64(p, 226), 99.0 * 256 + 4);
    // The multiplier starts right after that eight-byte field.
    EXPECT_EQ(Le32(p, 234), 250u);
}

TEST(ServerPackets, TextFieldsStayInsideTheirPlaces) {
    PlayerInfoFields f;
    f.nick = std::string(40, 'n') ;
    f.area = "A北京B上海广州";  // single-byte characters cannot travel in a pair field
    f.club = std::string(30, 'c');
    f.name = "abcdefghijklmnopqrs";
    const Packet p = BuildPlayerInfo(f, 1);
    // A 40-character nick is cut to the 32 bytes of its field.
    EXPECT_EQ(GbkText(p, 16, 32), std::string(32, 'n'));
    EXPECT_EQ(p[48], 'm') << "an empty face code reads m1";
    // The pair field drops single-byte characters, and its 8 bytes hold four double-byte ones, so
    // the last one is cut.
    EXPECT_EQ(PairText(p, 72, 8), "北京上海");
    EXPECT_EQ(p[184], 0) << "a club of single-byte characters is left out";
    // A 19-letter name is cut to its 16-byte field.
    EXPECT_EQ(ByteText(p, 168, 16), "abcdefghijklmnop");
    EXPECT_EQ(p[184], 0);

    // A nick of double-byte characters is cut on a character boundary.
    f.nick = std::string();
    for (int i = 0; i < 20; ++i) f.nick += "汉";
    const Packet q = BuildPlayerInfo(f, 1);
    // Twenty double-byte characters need 40 bytes, so 16 fit in 32; read back as UTF-8 they take 3
    // bytes each, 48 in all.
    EXPECT_EQ(GbkText(q, 16, 32).size(), 16u * 3) << "16 characters of 3 UTF-8 bytes";
}

TEST(ServerPackets, LoginRejoinForcedLeaveReadyAndLeft) {
    const Packet ok = BuildLoginReply(1, 15, "http://127.0.0.1:8080/notice");
    EXPECT_EQ(ok[3], 18);
    EXPECT_EQ(ok[11], 15);
    EXPECT_EQ(ok[15], 1);
    // The page address fills the field from byte 16, up to 100 bytes.
    EXPECT_EQ(ByteText(ok, 16, 100), "http://127.0.0.1:8080/notice");
    const Packet refused = BuildLoginReply(3, 15, "http://x");
    EXPECT_EQ(refused[15], 3);
    // A refusal carries no page address.
    EXPECT_EQ(refused[16], 0);
    EXPECT_EQ(BuildLoginReply(1, 15, std::string(101, 'u'))[16], 0) << "too long for the field: no page";

    EXPECT_EQ(BuildRejoinReply(true)[3], 29);
    EXPECT_EQ(BuildRejoinReply(true)[15], 1);
    EXPECT_EQ(BuildRejoinReply(false)[15], 0);

    std::string text;
    for (int i = 0; i < 150; ++i) text += "走";
    const Packet forced = BuildForcedLeave(text);
    EXPECT_EQ(forced[3], 22);
    // 150 characters are cut to the 100 that fit in 200 bytes, and byte 216, just past the field,
    // stays zero.
    EXPECT_EQ(GbkText(forced, 16, 200).size(), 100u * 3);
    EXPECT_EQ(forced[216], 0);

    const Packet ready = BuildPlayerReady("bob", true);
    EXPECT_EQ(ready[3], 23);
    EXPECT_EQ(ready[15], 1);
    EXPECT_EQ(ByteText(ready, 16, 16), "bob");

    const Packet left = BuildPlayerLeft("bob", true, true);
    EXPECT_EQ(left[3], 21);
    EXPECT_EQ(left[8], 1);
    EXPECT_EQ(left[11], 1);
    EXPECT_EQ(left[16], 'c');
    EXPECT_EQ(ByteText(left, 17, 15), "ob");
}

TEST(ServerPackets, HandStartStatusCallResultAndHandOver) {
    // Seat bits go to bytes 16..18 and tile codes to every fourth byte from 20.
    const Packet start = BuildHandStart({OpeningDraw{2, 0x21}, OpeningDraw{4, 0x49}, OpeningDraw{1, 0x89}}, 511);
    EXPECT_EQ(start[3], 1);
    EXPECT_EQ(start[16], 2);
    EXPECT_EQ(start[17], 4);
    EXPECT_EQ(start[18], 1);
    EXPECT_EQ(start[20], 0x21);
    EXPECT_EQ(start[24], 0x49);
    EXPECT_EQ(start[28], 0x89);
    // 511 is 0x1FF, stored little-endian: 0xFF, then 0x01.
    EXPECT_EQ(start[268], 255);
    EXPECT_EQ(start[269], 1);

    const Packet status = BuildTableStatus(true, false, 3);
    EXPECT_EQ(status[3], 16);
    EXPECT_EQ(status[15], 0);
    EXPECT_EQ(status[11], 1);
    EXPECT_EQ(status[13], 0);
    EXPECT_EQ(Le32(status, 16), 3u);
    const Packet broke = BuildOutOfCoins(0x05, 0x01);
    // The outcome byte must not be one of the values 0, 1 or 2.
    EXPECT_FALSE(broke[15] == 0 || broke[15] == 1 || broke[15] == 2);
    EXPECT_EQ(broke[6], 0x05);
    EXPECT_EQ(broke[11], 0x01);

    CallResultFields c;
    c.callerSeatBit = 2;
    c.kind = 1;
    c.right = true;
    c.award = 3;
    c.count = 2;
    c.nextSeatBit = 4;
    c.tileCodes = {0x85};
    c.firstPlace = 5;
    c.score = 120;
    const Packet r = BuildCallResult(c);
    EXPECT_EQ(r[3], 6);
    EXPECT_EQ(r[6], 2);
    EXPECT_EQ(r[8], 1);
    EXPECT_EQ(r[9], 1);
    EXPECT_EQ(r[10], 3);
    EXPECT_EQ(r[11], 2);
    EXPECT_EQ(r[14], 4);
    EXPECT_EQ(r[15], 0);
    EXPECT_EQ(r[16], 0x85);
    EXPECT_EQ(r[124], 5);
    EXPECT_EQ(Le32(r, 128), 120u);
    c.kind = 2;
    // Ten codes are given, but only nine places, four bytes apart, are filled.
    c.tileCodes = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x41};
    const Packet w = BuildCallResult(c);
    EXPECT_EQ(w[16 + 4 * 8], 0x29);
    EXPECT_EQ(w[16 + 4 * 9], 0) << "at most nine tiles";

    HandOverFields f;
    f.stake = 0x01020304;
    f.endedByFiveMisses = true;
    for (int i = 0; i < 13; ++i) f.hiddenHand[i] = static_cast<std::uint8_t>(0x81 + i % 9);
    f.rows = {HandOverRow{1, 200, 600, true, 3}, HandOverRow{2, -100, -300, false, 1}, HandOverRow{4, 0, 0, false, 40}};
    f.winningTiles = {0x22, 0x23};
    const Packet o = BuildHandOver(f);
    EXPECT_EQ(o[3], 9);
    // The stake is the one field read big-endian.
    EXPECT_EQ(Be32(o, 8), 0x01020304u);
    EXPECT_EQ(o[14], 10);
    EXPECT_EQ(o[15], 1);
    // The thirteenth hidden tile, at 16 + 4 * 12, is 0x81 + 12 % 9 = 0x84.
    EXPECT_EQ(o[16 + 4 * 12], 0x84);
    EXPECT_EQ(o[68], 1);
    EXPECT_EQ(o[69], 2);
    EXPECT_EQ(o[70], 4);
    // Final scores go to 72 + 8 * row as magnitudes, so -100 reads as 100; the second column
    // starts at 96.
    EXPECT_EQ(Le64(o, 72), 200);
    EXPECT_EQ(Le64(o, 80), 100);
    EXPECT_EQ(Le64(o, 96), 600);
    EXPECT_EQ(Le64(o, 104), 300);
    EXPECT_EQ(o[120], 1);
    EXPECT_EQ(o[121], 0);
    // The not-negative flags are at 120..122; the third row's 0 gets a 1.
    EXPECT_EQ(o[122], 1) << "zero counts as not negative";
    // The rows' boolean flags are at 124 onwards: true, then false.
    EXPECT_EQ(o[124], 1);
    EXPECT_EQ(o[125], 0);
    // The winning-tile count is at 127, and the codes follow every fourth byte from 128.
    EXPECT_EQ(o[127], 2);
    EXPECT_EQ(o[128], 0x22);
    EXPECT_EQ(o[132], 0x23);
    EXPECT_EQ(o[244], 3);
    EXPECT_EQ(o[246], 40);
}

TEST(ServerPackets, ChatRelaysAreNeverMistakenForOtherPackets) {
    ChatRelayFields f;
    f.speakerSeatBit = 4;
    f.phraseList = 2;
    f.targetSeatBit = 1;
    f.phraseNumber = 3;
    f.text = std::string(250, 'x');
    const Packet p = BuildChatRelay(f);
    EXPECT_EQ(p[3], 19);
    EXPECT_EQ(p[6], 4);
    EXPECT_EQ(p[9], 2);
    EXPECT_EQ(p[11], 1);
    EXPECT_EQ(p[13], 97);
    EXPECT_EQ(p[15], 3);
    // 250 characters are cut to the 200 bytes from 16 to 215.
    EXPECT_EQ(p[215], 'x');
    EXPECT_EQ(p[216], 0);
    // A chat relay reports a message length of zero.
    EXPECT_EQ(MsgLengthOf(p), 0u);
    const Packet system = BuildSystemLine("维护通知");
    // A system line carries speaker seat 0.
    EXPECT_EQ(system[6], 0);
    EXPECT_EQ(GbkText(system, 16, 200), "维护通知");
}

TEST(ClientPackets, ReadersTakeWhatTheClientBuildersWrite) {
    const Packet login = BuildLogin("player1", "secret").value();
    const LoginRequest l = ReadLogin(login);
    EXPECT_EQ(l.name, "player1");
    EXPECT_EQ(l.credential, "secret");

    Packet rejoin = login;
    // A rejoin request is laid out like a login, with command 28, an echo tag at 260 and 261 and a
    // little-endian thread index at 268, so name and credential are read from the same places.
    rejoin[3] = 28;
    rejoin[260] = 0x12;
    rejoin[261] = 0x34;
    PutLe32(rejoin, 268, 511);
    const RejoinRequest r = ReadRejoinRequest(rejoin);
    EXPECT_EQ(r.login.name, "player1");
    EXPECT_EQ(r.threadIndex, 511u);
    EXPECT_EQ(r.echoTag, (EchoTag{0x12, 0x34}));
    EXPECT_EQ(r.login.credential, "secret");

    const std::uint8_t codes[] = {0x83, 0x89, 0x24, 0x41};
    const PlayerCallRequest call = ReadPlayerCall(BuildPlayerCall(1, kCallWin, 4, codes));
    EXPECT_EQ(call.kind, kCallWin);
    EXPECT_EQ(call.tileCodes, (std::vector<std::uint8_t>{0x83, 0x89, 0x24, 0x41}));
    Packet greedy = BuildPlayerCall(1, kCallWin, 4, codes);
    greedy[14] = 255;
    // A count of 255 is capped at nine tile places.
    EXPECT_EQ(ReadPlayerCall(greedy).tileCodes.size(), 9u) << "never more than nine places are read";

    EXPECT_TRUE(ReadReady(BuildReadyOrLeave(2, true)));
    EXPECT_FALSE(ReadReady(BuildReadyOrLeave(2, false)));

    Packet chat = BuildChatSend(4, 2, 1, 3);
    WriteChatText(chat, "你好 abc");
    const ChatSendRequest c = ReadChatSend(chat);
    EXPECT_EQ(c.phraseList, 2);
    EXPECT_EQ(c.targetSeatBit, 1);
    EXPECT_EQ(c.phraseNumber, 3);
    // Text from a chat packet goes back out in a relay byte for byte.
    Packet relay = BuildChatRelay({4, 0, 0, 0, c.text});
    EXPECT_EQ(GbkText(relay, 16, 200), "你好 abc");
}

TEST(ClientPackets, ChatTextIsCleanedBeforeItIsPassedOn) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string clean;
    };
    // Control bytes become spaces; a lead byte with no valid trail becomes "?" and the next byte
    // is taken on its own, so 0x10 turns into a space; a lead byte in the last place becomes "?".
    const std::vector<Case> cases = {
        {"plain", {'h', 'i'}, "hi"},
        {"control bytes", {'a', 0x07, 'b', 0x1B}, "a b "},
        {"double-byte character", {0xC4, 0xE3}, "\xC4\xE3"},
        {"lead byte without a valid trail", {0xC4, 0x10, 'x'}, "? x"},
        {"lead byte at the end of the field", {'a', 0xC4}, "a?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CleanGbk(c.bytes.data(), c.bytes.size()), c.clean);
    }
    const std::uint8_t stops[] = {'a', 0, 'b'};
    // A zero byte ends the text even though the field goes on.
    EXPECT_EQ(CleanGbk(stops, 3), "a");
}

}  // namespace
}  // namespace zindle::protocol
