// Bots call only from what the table has seen.

#include <gtest/gtest.h>

#include "server/bot_brain.h"

namespace zindle::server {
namespace {

TEST(BotBrain, TileCallsNeverRepeatACalledKind) {
    BotBrain brain;
    Rng rng(5);
    for (int k = 0; k < kKinds; k += 2) brain.OnTileCall(k, false, 0);
    for (int i = 0; i < 500; ++i) {
        const Call c = brain.Decide(rng);
        if (c.kind == CallKind::Tile) {
            ASSERT_EQ(c.kinds.front() % 2, 1) << c.kinds.front();
        }
    }
}

TEST(BotBrain, OnceTheHandIsPinnedDownItMakesTheRightWinCall) {
    // b1113 c123 d456 d789 waits on b2 and b3. Every held kind was called right, every
    // other kind but b2 and b3 wrong: the hand is fully known.
    const HiddenHand hand = MakeHand({0, 0, 0, 2, 9, 10, 11, 21, 22, 23, 24, 25, 26});
    BotBrain brain;
    for (int k = 0; k < kKinds; ++k) {
        if (k == 1) continue;
        brain.OnTileCall(k, hand.counts[k] > 0, hand.counts[k]);
    }
    Rng rng(1);
    const Call c = brain.Decide(rng);
    ASSERT_EQ(c.kind, CallKind::Win);
    EXPECT_EQ(c.kinds, hand.winning);
}

TEST(BotBrain, CandidatesFollowTheKnownTilesAndDropRefutedWinCalls) {
    BotBrain brain;
    EXPECT_TRUE(brain.Candidates().empty()) << "too much unknown to list";
    // Twelve tiles known: b111 c123 d456 d789; one tile unknown among the uncalled kinds.
    for (auto [k, n] : std::vector<std::pair<int, int>>{{0, 3}, {9, 1}, {10, 1}, {11, 1}, {21, 1},
                                                        {22, 1}, {23, 1}, {24, 1}, {25, 1}, {26, 1}})
        brain.OnTileCall(k, true, n);
    const auto before = brain.Candidates();
    ASSERT_FALSE(before.empty());
    for (const auto& c : before) {
        ASSERT_FALSE(c.winning.empty());
        ASSERT_LE(c.winning.size(), 9u);
    }
    brain.OnWrongWinCall(before.front().winning);
    for (const auto& c : brain.Candidates()) EXPECT_NE(c.winning, before.front().winning);
    brain.NewHand();
    EXPECT_TRUE(brain.Candidates().empty());
}

}  // namespace
}  // namespace zindle::server
