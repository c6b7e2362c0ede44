// The hidden hand: winning sets of known hands and the readiness of dealt hands.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "server/tiles.h"

namespace zindle::server {
namespace {

// "b" bamboo, "c" characters, "d" dots, each followed by ranks: "b123 c99" is bamboo 1, 2,
// 3 and characters 9 twice.
std::vector<int> Kinds(const std::string& text) {
    std::vector<int> out;
    int suit = 0;
    for (char ch : text) {
        if (ch == 'b' || ch == 'c' || ch == 'd') suit = ch == 'b' ? 0 : ch == 'c' ? 9 : 18;
        else if (ch >= '1' && ch <= '9') out.push_back(suit + ch - '1');
    }
    return out;
}

Counts CountsOf(const std::string& text) {
    Counts c{};
    for (int k : Kinds(text)) ++c[k];
    return c;
}

TEST(WinningSet, KnownHands) {
    struct Case {
        const char* hand;
        const char* winning;
    };
    const std::vector<Case> cases = {
        {"b1112345678999", "b123456789"},           // the nine-sided wait
        {"d1112345678999", "d123456789"},
        {"c1112223334445", "c23456"},
        {"b1223334445556", "b25"},
        {"b1113 c123 d456 d789", "b23"},
        {"b222 b2345 c999 d111", "b5"},             // b2 would do, but all four are held
        {"b1111 b234 c999 d111", "b4"},             // b1 likewise
        {"c1111 c2 c3 d999 b111 b9", "b9"},
        {"b2223 c5556 d11 d789", ""},               // waits on nothing
        {"b123 c456 d789 b5 c5 d5 d5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hand);
        ASSERT_EQ(Kinds(c.hand).size(), 13u);
        EXPECT_EQ(WinningSet(CountsOf(c.hand)), Kinds(c.winning));
    }
}

TEST(WinningSet, CompleteHandsNeedFourMeldsAndOnePair) {
    EXPECT_TRUE(IsComplete(CountsOf("b11123456789999")));
    EXPECT_TRUE(IsComplete(CountsOf("b123 b123 b123 c999 d55")));
    EXPECT_FALSE(IsComplete(CountsOf("b123 b123 b123 c999 d56")));
    EXPECT_FALSE(IsComplete(CountsOf("b89 c1 b123 c999 d555 d55"))) << "runs do not wrap across suits";
    EXPECT_FALSE(IsComplete(CountsOf("b11 c11 d11 b22 c22 d22 b33"))) << "pairs are not melds";
}

TEST(HiddenHand, LaysItsTilesOpenInOrderAndFindsTheFirstPlaceOfAKind) {
    const HiddenHand h = MakeHand(Kinds("d789 b1113 c123 d456"));
    EXPECT_TRUE(std::is_sorted(h.tiles.begin(), h.tiles.end()));
    EXPECT_EQ(h.FirstPlace(0), 1);
    EXPECT_EQ(h.FirstPlace(2), 4);
    EXPECT_EQ(h.FirstPlace(26), 13);
    EXPECT_EQ(h.FirstPlace(5), 0);
}

TEST(HiddenHand, EveryDealtHandIsReadyWithAtMostNineWaits) {
    Rng rng(2024);
    std::array<int, kKinds> seen{};
    for (int deal = 0; deal < 300; ++deal) {
        const HiddenHand h = DealReadyHand(rng);
        ASSERT_EQ(std::accumulate(h.counts.begin(), h.counts.end(), 0), kHandSize);
        for (int k = 0; k < kKinds; ++k) ASSERT_LE(h.counts[k], kCopies);
        ASSERT_FALSE(h.winning.empty());
        ASSERT_LE(h.winning.size(), static_cast<std::size_t>(kMaxWinningKinds));
        ASSERT_EQ(h.winning, WinningSet(h.counts));
        for (int k : h.winning) {
            Counts c = h.counts;
            ++c[k];
            ASSERT_TRUE(IsComplete(c));
        }
        for (int k = 0; k < kKinds; ++k) seen[k] += h.counts[k];
    }
    // Fair deals use every kind; none is starved.
    for (int k = 0; k < kKinds; ++k) EXPECT_GT(seen[k], 300 * 13 / 27 / 3) << "kind " << k;
}

TEST(HiddenHand, TheSameSeedDealsTheSameHands) {
    Rng a(7), b(7), c(8);
    const auto first = DealReadyHand(a).tiles;
    EXPECT_EQ(first, DealReadyHand(b).tiles);
    EXPECT_NE(first, DealReadyHand(c).tiles);
}

}  // namespace
}  // namespace zindle::server
