// Builders and bounded readers of the packet layouts.
#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "protocol/cp936.h"
#include "protocol/payload_readers.h"

namespace zindle::protocol {
namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(LoginPacket, LaysOutNameAndCredentialWithEveryOtherByteZero) {
    const auto p = BuildLogin("alice", "pw");
    ASSERT_TRUE(p);
    Packet expected{};
    expected[3] = 18;
    expected[14] = 1;
    for (int i = 0; i < 5; ++i) expected[16 + static_cast<size_t>(i)] = static_cast<uint8_t>("alice"[i]);
    expected[32] = 'p';
    expected[33] = 'w';
    EXPECT_EQ(*p, expected);
}

TEST(LoginPacket, LongNameIsOverwrittenOnlyWhereTheCredentialReaches) {
    const auto p = BuildLogin("abcdefghijklmnopqrst", "XY");  // 20 characters
    ASSERT_TRUE(p);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&(*p)[16]), 16), "abcdefghijklmnop");
    EXPECT_EQ((*p)[32], 'X');
    EXPECT_EQ((*p)[33], 'Y');
    EXPECT_EQ((*p)[34], 's');
    EXPECT_EQ((*p)[35], 't');
    EXPECT_EQ((*p)[36], 0);
}

TEST(LoginPacket, RefusesDoubleByteCharactersAndOverlongFields) {
    EXPECT_FALSE(BuildLogin("张三", "pw"));
    EXPECT_FALSE(BuildLogin("bob", "密码"));
    EXPECT_TRUE(BuildLogin("bob", std::string(240, 'x')));    // ends exactly at offset 271
    EXPECT_FALSE(BuildLogin("bob", std::string(241, 'x')));   // would pass it
}

TEST(ChatText, HundredDoubleByteCharactersEndAt215AndLongerTextIsCut) {
    Packet p{};
    const std::size_t end = WriteChatText(p, Repeat("萬", 101));
    EXPECT_EQ(end, 216u);
    const std::string wan = Cp936().Encode("萬");
    ASSERT_EQ(wan.size(), 2u);
    EXPECT_EQ(p[16], static_cast<uint8_t>(wan[0]));
    EXPECT_EQ(p[215], static_cast<uint8_t>(wan[1]));
    for (std::size_t i = 216; i < 240; ++i) EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(GbkText(p, 16, 220), Repeat("萬", 100));
}

TEST(ChatText, MixesSingleAndDoubleByteCharacters) {
    Packet p{};
    EXPECT_EQ(WriteChatText(p, "a中b"), 16u + 4u);
    EXPECT_EQ(p[16], 'a');
    EXPECT_EQ(p[19], 'b');
    EXPECT_EQ(GbkText(p, 16, 100), "a中b");
}

TEST(PayloadReaders, NumbersAreLittleEndianAndStayInsideTheFrame) {
    Packet p{};
    p[100] = 0x01; p[101] = 0x02; p[102] = 0x03; p[103] = 0x04;
    EXPECT_EQ(Le32(p, 100), 0x04030201u);
    EXPECT_EQ(Be32(p, 100), 0x01020304u);
    for (std::size_t i = 0; i < 8; ++i) p[200 + i] = 0;
    p[200] = 0x10; p[201] = 0x27;  // 10000
    EXPECT_EQ(Le64(p, 200), 10000.0);
    p[268] = 0xFF; p[269] = 0xFF; p[270] = 0xFF; p[271] = 0xFF;
    // Reads that would run past byte 271 see zeros beyond it.
    EXPECT_EQ(Le32(p, 270), 0xFFFFu);
    EXPECT_EQ(Le32(p, 5000), 0u);
    EXPECT_EQ(ByteText(p, 268, 32), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(GbkText(p, 9999, 10), "");
}

TEST(PayloadReaders, TextKindsFollowTheirRules) {
    Packet p{};
    const std::string zhong = Cp936().Encode("中");
    // ByteText stops at the first 0.
    p[16] = 'b'; p[17] = 'o'; p[18] = 'b'; p[19] = 0; p[20] = 'x';
    EXPECT_EQ(ByteText(p, 16, 16), "bob");
    // A lead byte that is the field's last byte is a character of its own.
    p[40] = 'a'; p[41] = static_cast<uint8_t>(zhong[0]);
    EXPECT_EQ(GbkText(p, 40, 2).substr(0, 1), "a");
    EXPECT_EQ(GbkText(p, 40, 2).size(), 1u + 3u);  // 'a' plus one replacement character
    // PairText takes two bytes at a time and ends at a pair whose lead is 0.
    p[60] = static_cast<uint8_t>(zhong[0]); p[61] = static_cast<uint8_t>(zhong[1]);
    p[62] = 0; p[63] = 'z';
    EXPECT_EQ(PairText(p, 60, 10), "中");
}

TEST(CodePage936, ABrokenDoubleByteCharacterDoesNotSwallowTheByteAfterIt) {
    Cp936 cp;
    const std::string unknown = "\xEF\xBF\xBD";  // U+FFFD
    // A lead byte before an ASCII byte that cannot follow it, and one at the very end.
    EXPECT_EQ(cp.Decode("a\xDD$b\xBA\xBC$\xDD"), "a" + unknown + "$b杭$" + unknown);
    EXPECT_EQ(cp.Decode("\x81\x7F="), unknown + "\x7F=");
}

TEST(CodePage936, EveryCodeOfTheTableReadsBackTheSameFromAnyThread) {
    // The tables are shared by all converters and filled on first use: converters on
    // several threads at once must all read what one converter reads alone.
    std::string all;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) continue;
            all += static_cast<char>(lead);
            all += static_cast<char>(trail);
        }
    }
    std::vector<std::string> decoded(4);
    std::vector<std::thread> threads;
    for (auto& out : decoded) threads.emplace_back([&all, &out] { out = Cp936().Decode(all); });
    for (auto& t : threads) t.join();
    for (const auto& out : decoded) EXPECT_EQ(out, decoded.front());
    // Every character that has a code encodes back to it; the whole text, converted in one
    // go, reads and writes as its characters one by one do.
    Cp936 cp;
    std::string oneByOne;
    std::string withCodes;
    std::string theirCodes;
    for (std::size_t i = 0; i < all.size(); i += 2) {
        const std::string utf8 = cp.DecodeCode(all.substr(i, 2));
        oneByOne += utf8;
        if (utf8 == "\xEF\xBF\xBD") continue;
        ASSERT_EQ(cp.Decode(cp.Encode(utf8)), utf8) << std::hex << i;
        withCodes += utf8;
        theirCodes += cp.Encode(utf8);
    }
    EXPECT_EQ(decoded.front(), oneByOne);
    EXPECT_EQ(cp.Encode(withCodes), theirCodes);
    EXPECT_EQ(cp.EncodeAll("ascii " + withCodes), "ascii " + theirCodes);
}

TEST(CodePage936, EncodeAllRefusesTextWithACharacterWithoutACode) {
    Cp936 cp;
    EXPECT_EQ(cp.EncodeAll("a中b"), cp.Encode("a中b"));
    EXPECT_EQ(cp.EncodeAll("a\U0001F600b"), std::nullopt);
    EXPECT_EQ(cp.Encode("a\U0001F600b"), "ab");
    // Codes outside the table's lead bytes, and of other lengths, still read.
    EXPECT_EQ(cp.DecodeCode("\xFF\x41"), "\xEF\xBF\xBD");
    EXPECT_EQ(cp.DecodeCode("\xD6\xD0"), "中");
}

// One code through a conversion of its own, as the code page defines it: U+FFFD when iconv
// refuses any of it.
std::string FreshConversion(const std::string& code) {
    iconv_t cd = iconv_open("UTF-8", "CP936");
    std::string out(64, '\0');
    char* src = const_cast<char*>(code.data());
    std::size_t srcLeft = code.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) && srcLeft == 0;
    iconv_close(cd);
    out.resize(out.size() - dstLeft);
    return ok && !out.empty() ? out : "\xEF\xBF\xBD";
}

TEST(CodePage936, CodesBesideTheTablesReadAsTheCodePageDefinesThemFromAnyThread) {
    // Two bytes that are no double-byte code (ASCII pairs in a field of double-byte
    // characters, a broken pair) are converted without the tables, from any thread.
    std::vector<std::string> codes;
    for (int first = 0; first <= 0xFF; ++first) {
        if (first >= 0x81 && first <= 0xFE) continue;
        for (int second = 0; second <= 0xFF; ++second) codes.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
    codes.push_back("abc");
    codes.push_back("a\xD6\xD0");
    std::vector<std::string> expected;
    for (const auto& code : codes) expected.push_back(FreshConversion(code));
    std::vector<std::vector<std::string>> read(3);
    std::vector<std::thread> threads;
    for (auto& out : read) {
        threads.emplace_back([&codes, &out] {
            Cp936 cp;
            for (const auto& code : codes) out.push_back(cp.DecodeCode(code));
        });
    }
    for (auto& t : threads) t.join();
    for (const auto& out : read) {
        ASSERT_EQ(out.size(), codes.size());
        for (std::size_t i = 0; i < codes.size(); ++i) {
            ASSERT_EQ(out[i], expected[i]) << std::hex << static_cast<int>(static_cast<unsigned char>(codes[i][0])) << " "
                                           << static_cast<int>(static_cast<unsigned char>(codes[i][1]));
        }
    }
    EXPECT_EQ(Cp936().DecodeCode("ab"), "ab");
}

TEST(OutgoingBuilders, SetOnlyTheirBytes) {
    const Packet ready = BuildReadyOrLeave(4, true);
    EXPECT_EQ(ready[3], 16); EXPECT_EQ(ready[6], 4); EXPECT_EQ(ready[15], 1);
    EXPECT_EQ(BuildReadyOrLeave(2, false)[15], 0);
    const Packet rejoin = MakeRejoinRequest(*BuildLogin("bob", "pw"), {0x12, 0x34}, 0x01020304);
    EXPECT_EQ(rejoin[3], 28); EXPECT_EQ(rejoin[260], 0x12); EXPECT_EQ(rejoin[261], 0x34);
    EXPECT_EQ(Le32(rejoin, 268), 0x01020304u);
    EXPECT_EQ(rejoin[16], 'b'); EXPECT_EQ(rejoin[32], 'p');
    const uint8_t tiles[] = {0x21, 0x49};
    const Packet call = BuildPlayerCall(1, kCallWin, 2, tiles);
    EXPECT_EQ(call[12], 2); EXPECT_EQ(call[14], 2); EXPECT_EQ(call[16], 0x21); EXPECT_EQ(call[20], 0x49);
    const Packet phrase = BuildChatSend(2, 2, 4, 7);
    EXPECT_EQ(phrase[9], 2); EXPECT_EQ(phrase[11], 4); EXPECT_EQ(phrase[13], 97); EXPECT_EQ(phrase[15], 7);
}

TEST(Catalogue, NamesEachIdOncePerDirection) {
    std::set<std::pair<int, int>> seen;
    for (const auto& c : cmd::Catalogue()) {
        EXPECT_TRUE(seen.insert({c.id, static_cast<int>(c.direction)}).second) << c.name;
    }
    EXPECT_EQ(cmd::NameOf(16, cmd::Direction::ToClient), "TableStatus");
    EXPECT_EQ(cmd::NameOf(16, cmd::Direction::ToServer), "ReadyOrLeave");
    EXPECT_EQ(cmd::NameOf(44, cmd::Direction::ToClient), "");
}

}  // namespace
}  // namespace zindle::protocol
