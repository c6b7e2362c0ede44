// Lines from the table: the history, the strip, the names with 你, the filter, the chat
// code and the packets that name no seat.
#include <gtest/gtest.h>

#include "chat/word_filter.h"
#include "chat/wrapped_line.h"
#include "protocol/cp936.h"
#include "support/chat_fixture.h"

namespace zindle::testing {
namespace {

class IncomingChat : public ChatTable {};

TEST_F(IncomingChat, TheStripShowsTheLastTwoLinesNewestBelow) {
    Table("Sysmsg", 0).Clear();
    Table("Sysmsg", 1).Clear();
    const char* lines[] = {"L1", "L2", "L3"};
    const char* expected[][2] = {{"L1", "<none>"}, {"L1", "L2"}, {"L2", "L3"}};
    for (int i = 0; i < 3; ++i) {
        Deliver(Relay(0, lines[i]));
        EXPECT_EQ(Strip(0), expected[i][0]) << "after " << lines[i];
        EXPECT_EQ(Strip(1), expected[i][1]) << "after " << lines[i];
    }
}

TEST_F(IncomingChat, LinesNameTheirSpeakersWithTheOwnNickAs你) {
    const std::string alice = kAliceNick, bob = kBobNick, carol = kCarolNick;
    struct Case {
        const char* what;
        std::uint8_t speaker;
        std::uint8_t target;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"own public line, the nick twice", kAliceBit, 0, alice + "说道： 我是" + alice,
         "你说道： 我是你"},
        {"another's public line keeps the own nick", kBobBit, 0, bob + "说道： hi " + alice,
         bob + "说道： hi " + alice},
        {"own private line", kAliceBit, kBobBit, "psst", "你对" + bob + "说道： psst"},
        {"a private line to me", kBobBit, kAliceBit, "psst", bob + "对你说道： psst"},
        {"a private line between the others", kCarolBit, kBobBit, "psst", carol + "对" + bob + "说道： psst"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Deliver(Relay(k.speaker, k.text, k.target));
        EXPECT_EQ(History().back(), k.shown);
        EXPECT_EQ(Strip(1), k.shown);
        EXPECT_EQ(c().chatWindow.Win().At("Text1").TopIndex(), static_cast<int>(History().size()) - 1);
    }
}

TEST_F(IncomingChat, PlayersLinesAreFilteredAndCutForTheStripButSystemLinesAreNot) {
    const std::string tail(60, 'z');
    Deliver(Relay(kBobBit, "你这个王八羔子真行" + tail));
    EXPECT_EQ(History().front(), "你这个真行" + tail.substr(0, 36 - 10 + 1)) << "the first wrapped piece";
    EXPECT_EQ(protocol::Utf8ToCodePoints(Strip(1)).size(), 45u);

    c().chatWindow.Win().At("Text1").Clear();
    const std::string system = "系统：王八羔子" + tail;
    Deliver(Relay(0, system));
    EXPECT_EQ(Strip(1), system) << "whole and unfiltered";
    ASSERT_GE(History().size(), 2u);
    EXPECT_EQ(History()[0].substr(0, std::string("系统：王八羔子").size()), "系统：王八羔子");

    // A line that is one banned word adds nothing to the history and an empty strip line.
    c().chatWindow.Win().At("Text1").Clear();
    Deliver(Relay(kBobBit, "王八"));
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(Strip(1), "");
}

TEST_F(IncomingChat, PacketsThatAreNoLineOrNameNoSeatChangeNothing) {
    Deliver(Relay(kBobBit, "before"));
    const auto history = History();
    const std::string strip0 = Strip(0), strip1 = Strip(1);
    protocol::Packet code = Relay(kBobBit, "code");
    protocol::SetMsgLength(code, 2305);
    Deliver(code);
    Deliver(Relay(3, "two seats at once"));
    Deliver(Relay(kBobBit, "to two seats", 6));
    protocol::Packet noSeat = Relay(kBobBit, "to no seat", kCarolBit);
    noSeat[11] = 0x10;
    Deliver(noSeat);
    EXPECT_EQ(History(), history);
    EXPECT_EQ(Strip(0), strip0);
    EXPECT_EQ(Strip(1), strip1);
}

TEST_F(IncomingChat, TextRunsToTheFirstZeroOrTheEndOfItsFieldWhateverTheBytes) {
    protocol::Packet p = Relay(kBobBit, "");
    p[16] = 'a';
    for (std::size_t i = 17; i < 215; ++i) p[i] = 0xB0;  // 99 double-byte characters
    p[215] = 0xC4;  // a lead byte at the field's end takes byte 216 as its trail
    p[216] = 0xE3;
    Deliver(p);
    std::string all;
    for (const auto& line : History()) all += line;
    EXPECT_NE(all.find("你"), std::string::npos) << "C4 E3 read across the field's end";

    protocol::Packet broken = Relay(kBobBit, "");
    broken[16] = 0x81;  // a lead byte with an invalid trail byte
    broken[17] = 0x7F;
    broken[18] = 'o';
    broken[19] = 'k';
    Deliver(broken);
    EXPECT_EQ(History().back(), "\xEF\xBF\xBDok");

    // A zero after a lead byte ends the text; it never reaches the line as a NUL.
    for (const std::uint8_t lead : {std::uint8_t{0x80}, std::uint8_t{0x81}, std::uint8_t{0xFF}}) {
        protocol::Packet cut = Relay(kBobBit, "");
        cut[16] = 'a';
        cut[17] = lead;
        cut[18] = 0;
        cut[19] = 'x';
        Deliver(cut);
        EXPECT_EQ(History().back().find('\0'), std::string::npos) << int{lead};
        EXPECT_EQ(History().back().find('x'), std::string::npos) << int{lead};
        EXPECT_EQ(Strip(1).find('\0'), std::string::npos) << int{lead};
    }
}

TEST(WordFilter, EveryEntryGoesWholeWithTheLongerOnesFirstAndCaseCounts) {
    // No entry is a part of a later one, so none is only half removed.
    for (std::size_t i = 0; i < chat::kBannedWordList.size(); ++i) {
        for (std::size_t j = i + 1; j < chat::kBannedWordList.size(); ++j) {
            EXPECT_EQ(chat::kBannedWordList[j].find(chat::kBannedWordList[i]), std::string_view::npos)
                << "entry " << j + 1 << " contains entry " << i + 1;
        }
    }
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"王八羔子走开", "走开"},
        {"王八", ""},
        {"what the fuck", "what the "},
        {"what the FUCK", "what the FUCK"},
        {"ｆｕｃｋ f u c k", "ｆｕｃｋ f u c k"},
        {"他妈的她妈的它妈的", ""},
        {"fufuckck", "fuck"},  // each entry once: what a deletion joins stays
        {"没有问题的一句话。", "没有问题的一句话。"},
    };
    for (const Case& k : cases) EXPECT_EQ(chat::FiltChat(k.in), k.out) << k.in;
}

TEST(WrappedLine, PiecesFollowTheHalfWidthCountOfCodePage936) {
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += "字";
    const auto pieces = chat::WrapPieces(fifty, 36);
    ASSERT_EQ(pieces.size(), 3u);
    auto chars = [](const std::string& s) { return protocol::Utf8ToCodePoints(s).size(); };
    EXPECT_EQ(chars(pieces[0]), 19u);
    EXPECT_EQ(pieces[1][0], ' ');
    EXPECT_EQ(chars(pieces[1]), 1u + 17u);
    EXPECT_EQ(chars(pieces[2]), 1u + 14u);

    // Mixed: 30 single-byte letters then 10 double-byte characters. The first piece closes
    // at the character before which 36 units were counted (x30 + 3 characters = 36).
    const std::string mixed = std::string(30, 'x') + "一二三四五六七八九十";
    const auto m = chat::WrapPieces(mixed, 36);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0], std::string(30, 'x') + "一二三四");
    EXPECT_EQ(m[1], " 五六七八九十");

    EXPECT_TRUE(chat::WrapPieces("", 36).empty());
    EXPECT_EQ(chat::WrapPieces("short", 36), std::vector<std::string>{"short"});
}

}  // namespace
}  // namespace zindle::testing
