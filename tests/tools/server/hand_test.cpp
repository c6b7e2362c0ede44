// The hidden hand: winning sets of known hands and the readiness of dealt hands.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "server/ready_deals.h"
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

// The definition the deals must follow: thirteen of the 108 tiles dealt at random,
// dealt again until they wait on one to nine kinds.
struct DealtByHand {
    Counts counts;
    int tries;
};
DealtByHand DealByRejection(Rng& rng) {
    std::vector<int> wall(kKinds * kCopies);
    for (std::size_t i = 0; i < wall.size(); ++i) wall[i] = static_cast<int>(i) / kCopies;
    for (int tries = 1;; ++tries) {
        std::shuffle(wall.begin(), wall.end(), rng);
        Counts c{};
        for (int i = 0; i < kHandSize; ++i) ++c[static_cast<std::size_t>(wall[static_cast<std::size_t>(i)])];
        const std::size_t waits = WinningSet(c).size();
        if (waits >= 1 && waits <= static_cast<std::size_t>(kMaxWinningKinds)) return {c, tries};
    }
}

// What tells deals apart: how many kinds the hand waits on, and how its tiles spread over
// the suits (sizes in descending order).
std::pair<int, std::array<int, 3>> Shape(const Counts& c) {
    std::array<int, 3> sizes{};
    for (int k = 0; k < kKinds; ++k) sizes[static_cast<std::size_t>(k / 9)] += c[static_cast<std::size_t>(k)];
    std::sort(sizes.rbegin(), sizes.rend());
    return {static_cast<int>(WinningSet(c).size()), sizes};
}

TEST(HiddenHand, DealsComeAsOftenAsDealingUntilAHandQualifies) {
    // The share of deals that qualify, counted exactly, against the share found by dealing.
    const double exact = static_cast<double>(SharedReadyDeals().QualifyingDeals()) / 20592957740312160.0;  // C(108, 13)
    Rng byHand(11), drawn(12);
    constexpr int kSamples = 4000;
    std::map<std::pair<int, std::array<int, 3>>, std::array<int, 2>> seen;
    long tries = 0;
    for (int i = 0; i < kSamples; ++i) {
        const DealtByHand d = DealByRejection(byHand);
        tries += d.tries;
        ++seen[Shape(d.counts)][0];
        ++seen[Shape(SharedReadyDeals().Deal(drawn))][1];
    }
    const double found = static_cast<double>(kSamples) / static_cast<double>(tries);
    const double sigma = std::sqrt(exact * (1 - exact) / static_cast<double>(tries));
    EXPECT_NEAR(found, exact, 5 * sigma) << "qualifying share " << exact;

    // The two samples come from one distribution: a chi-square test over the shapes seen
    // at least ten times in all (the seeds are fixed, so the outcome is too).
    double chi = 0;
    int cells = 0;
    for (const auto& [shape, n] : seen) {
        if (n[0] + n[1] < 10) continue;
        const double d = n[0] - n[1];
        chi += d * d / (n[0] + n[1]);
        ++cells;
    }
    ASSERT_GT(cells, 20);
    // Far beyond the 99.99th percentile of chi-square with `cells` degrees of freedom.
    EXPECT_LT(chi, cells + 6 * std::sqrt(2.0 * cells)) << cells << " shapes";
}

TEST(HiddenHand, QualifyingDealsAreAShareOfAllDeals) {
    const std::uint64_t n = SharedReadyDeals().QualifyingDeals();
    EXPECT_GT(n, 0u);
    EXPECT_LT(n, 20592957740312160ull);
}

TEST(HiddenHand, TheSameSeedDealsTheSameHands) {
    Rng a(7), b(7), c(8);
    const auto first = DealReadyHand(a).tiles;
    EXPECT_EQ(first, DealReadyHand(b).tiles);
    EXPECT_NE(first, DealReadyHand(c).tiles);
}

}  // namespace
}  // namespace zindle::server
