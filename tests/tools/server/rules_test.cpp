// Judging of calls, awards, settlement arithmetic and levels.

#include <gtest/gtest.h>

#include <numeric>

#include "protocol/builders.h"
#include "protocol/tile_codes.h"
#include "server/rules.h"

namespace zindle::server {
namespace {

// count defaults to the number of codes. An explicit count lets a case claim a different number of
// tiles than it carries, as the count-mismatch case does.
protocol::PlayerCallRequest Request(std::uint8_t kind, std::vector<std::uint8_t> codes, int count = -1) {
    protocol::PlayerCallRequest r;
    r.kind = kind;
    r.count = static_cast<std::uint8_t>(count < 0 ? codes.size() : static_cast<std::size_t>(count));
    r.tileCodes = std::move(codes);
    return r;
}

// b1113 c123 d456 d789: waits on b2 and b3.
const HiddenHand kHand = MakeHand({0, 0, 0, 2, 9, 10, 11, 21, 22, 23, 24, 25, 26});

// A tile call reports how many copies the hand holds and the 1-based place of the first copy in
// the sorted hand, or 0 when it is absent. Kind 2 follows three kind-0 tiles, so it sits at place
// 4. A win call is right only when the named kinds equal the winning set, order ignored; it
// reports how many kinds were named and no place. A pass is never right.
TEST(Judging, CallsAgainstAKnownHand) {
    struct Case {
        const char* what;
        Call call;
        bool right;
        int count;
        int firstPlace;
    };
    const std::vector<Case> cases = {
        {"tile held three times", {CallKind::Tile, {0}}, true, 3, 1},
        {"tile held once", {CallKind::Tile, {2}}, true, 1, 4},
        {"last tile of the hand", {CallKind::Tile, {26}}, true, 1, 13},
        {"tile not held", {CallKind::Tile, {1}}, false, 0, 0},
        {"the winning set", {CallKind::Win, {1, 2}}, true, 2, 0},
        {"the winning set in another order", {CallKind::Win, {2, 1}}, true, 2, 0},
        {"part of the winning set", {CallKind::Win, {1}}, false, 1, 0},
        {"more than the winning set", {CallKind::Win, {1, 2, 3}}, false, 3, 0},
        {"pass", {CallKind::Pass, {}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Verdict v = Judge(kHand, c.call);
        EXPECT_EQ(v.right, c.right);
        EXPECT_EQ(v.count, c.count);
        EXPECT_EQ(v.firstPlace, c.firstPlace);
    }
}

TEST(Judging, MalformedCallsCountAsPasses) {
    // called marks kind 5 as already called; no other kind is marked.
    std::array<bool, kKinds> called{};
    called[5] = true;
    const auto b1 = protocol::EncodeTile(0);
    const auto b2 = protocol::EncodeTile(1);
    struct Case {
        const char* what;
        protocol::PlayerCallRequest request;
        CallKind expected;
    };
    // A request is taken as given only when it is well formed. These cases cover unknown kinds,
    // tile calls with other than one code, a tile call on a called kind, codes that decode to no
    // tile, a win call with a duplicate or with no kind, and a count above the codes actually
    // read; each becomes a pass.
    const std::vector<Case> cases = {
        {"tile call", Request(protocol::kCallTile, {b1}), CallKind::Tile},
        {"win call", Request(protocol::kCallWin, {b1, b2}), CallKind::Win},
        {"automatic pass", Request(protocol::kCallPass, {}, 0), CallKind::Pass},
        {"unknown call kind", Request(3, {b1}), CallKind::Pass},
        {"tile call with two tiles", Request(protocol::kCallTile, {b1, b2}), CallKind::Pass},
        {"tile call with no tile", Request(protocol::kCallTile, {}, 0), CallKind::Pass},
        {"tile call on a called kind", Request(protocol::kCallTile, {protocol::EncodeTile(5)}), CallKind::Pass},
        {"tile code outside the suits", Request(protocol::kCallTile, {0x11}), CallKind::Pass},
        {"rank zero", Request(protocol::kCallTile, {0x20}), CallKind::Pass},
        {"win call naming a kind twice", Request(protocol::kCallWin, {b1, b1}), CallKind::Pass},
        {"win call naming nothing", Request(protocol::kCallWin, {}, 0), CallKind::Pass},
        {"win call with an invalid code", Request(protocol::kCallWin, {b1, 0x8A}), CallKind::Pass},
        {"count larger than the tiles read", Request(protocol::kCallWin, {b1}, 12), CallKind::Pass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ValidateCall(c.request, called).kind, c.expected);
    }
    // The called-kinds check applies to tile calls only: a win call naming kind 5 keeps it.
    EXPECT_EQ(ValidateCall(Request(protocol::kCallWin, {protocol::EncodeTile(5)}), called).kinds,
              std::vector<int>{5})
        << "a called kind may still be named in a win call";
}

// A right tile call earns the third argument minus one, capped at 5, so 2 gives 1, 5 gives 4 and 9
// gives 5; the last flag does not matter for it. Wrong calls earn nothing. A right win call earns
// 6 only when the last flag is set.
TEST(Awards, StreaksAndFlawlessWins) {
    EXPECT_EQ(AwardFor(CallKind::Tile, true, 1, true), 0);
    EXPECT_EQ(AwardFor(CallKind::Tile, true, 2, true), 1);
    EXPECT_EQ(AwardFor(CallKind::Tile, true, 5, false), 4);
    EXPECT_EQ(AwardFor(CallKind::Tile, true, 9, true), 5);
    EXPECT_EQ(AwardFor(CallKind::Tile, false, 3, true), 0);
    EXPECT_EQ(AwardFor(CallKind::Win, true, 0, true), 6);
    EXPECT_EQ(AwardFor(CallKind::Win, true, 0, false), 0);
}

// Each pair of seats moves the point difference × stake / 30, rounded to the nearest coin, from
// the lower seat to the higher. Thirty points against 0 at stake 100 moves 100, so the leader gets
// 200 and the others lose 100 each. The multiplier scales only the final score, and 0 leaves it
// equal to the game score; 3 turns 234 into 702.
TEST(Settlement, PointDifferencesMoveAThirtiethOfTheStakeEach) {
    struct Case {
        std::array<int, 3> points;
        std::uint32_t stake;
        std::uint32_t multiplier;
        std::array<std::int64_t, 3> game;
        std::array<std::int64_t, 3> finalScore;
    };
    const std::vector<Case> cases = {
        {{0, 0, 0}, 100, 0, {0, 0, 0}, {0, 0, 0}},
        {{30, 0, 0}, 100, 0, {200, -100, -100}, {200, -100, -100}},
        // 50 vs 30 moves 66.67 -> 67, 50 vs 0 moves 166.67 -> 167, 30 vs 0 moves 100.
        {{50, 30, 0}, 100, 0, {234, 33, -267}, {234, 33, -267}},
        {{50, 30, 0}, 100, 3, {234, 33, -267}, {702, 99, -801}},
        {{10, 0, 0}, 1, 0, {0, 0, 0}, {0, 0, 0}},  // a third of a coin rounds to nothing
    };
    for (const Case& c : cases) {
        std::array<SettleSeat, 3> seats{};
        // A million coins each keeps the coin cap out of these cases; false marks a seat that is
        // not a bot.
        for (int i = 0; i < 3; ++i) seats[i] = {c.points[i], 1000000, false};
        const auto rows = Settle(seats, c.stake, c.multiplier);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(rows[i].game, c.game[i]) << i;
            EXPECT_EQ(rows[i].finalScore, c.finalScore[i]) << i;
        }
    }
}

// The second seat owes 100 but holds 40, so the winner's final score is 140 while its game score
// stays 200.
TEST(Settlement, LosersPayAtMostTheirCoinsAndTheWinnersShareWhatWasPaid) {
    // Game scores 200, -100, -100; the second loser has only 40 coins.
    const auto rows = Settle({SettleSeat{30, 500, false}, SettleSeat{0, 40, false}, SettleSeat{0, 5000, false}}, 100, 0);
    EXPECT_EQ(rows[0].game, 200);
    EXPECT_EQ(rows[1].finalScore, -40);
    EXPECT_EQ(rows[2].finalScore, -100);
    EXPECT_EQ(rows[0].finalScore, 140);

    // Two winners share in proportion; the sum stays zero, a bot pays in full.
    const auto shared = Settle({SettleSeat{60, 0, false}, SettleSeat{40, 0, false}, SettleSeat{0, 7, false}}, 300, 2);
    std::int64_t sum = 0;
    for (const auto& r : shared) {
        sum += r.finalScore;
        EXPECT_EQ(r.game > 0, r.finalScore > 0) << "game and final score share their sign";
    }
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(shared[2].finalScore, -7);
    EXPECT_EQ(shared[0].finalScore, 6);  // 1600 and 400 claimed, 7 paid
    EXPECT_EQ(shared[1].finalScore, 1);
    // Bot seats pay their full share even with 0 coins, so the winner gets 200.
    const auto bot = Settle({SettleSeat{30, 0, false}, SettleSeat{0, 0, true}, SettleSeat{0, 0, true}}, 100, 0);
    EXPECT_EQ(bot[0].finalScore, 200);
}

// Coins never drop below 0 and points never drop below 1, as 100 − 300 shows for each.
TEST(Settlement, CoinsAndPointsAreBookedTheWayTheClientBooksThem) {
    EXPECT_EQ(CoinsAfter(1000, -300), 700);
    EXPECT_EQ(CoinsAfter(100, -300), 0);
    EXPECT_EQ(PointsAfter(1000, 250), 1250);
    EXPECT_EQ(PointsAfter(100, -300), 1);
}

// The thresholds shown are 50 for level 2, 150 for level 3 and 39000 for level 40; each equals
// 25·n·(n−1). Level 40 is the cap, and negative points still give level 1.
TEST(Levels, PointsGiveLevelsOneToForty) {
    struct Case {
        std::int64_t points;
        int level;
    };
    for (const Case c : {Case{0, 1}, Case{49, 1}, Case{50, 2}, Case{149, 2}, Case{150, 3},
                         Case{38999, 39}, Case{39000, 40}, Case{100000000, 40}, Case{-5, 1}}) {
        EXPECT_EQ(LevelForPoints(c.points), c.level) << c.points;
    }
    // Ten is written as a single 十, and 11 to 19 have no leading 一. From 20 on, the tens digit
    // comes before 十.
    EXPECT_EQ(LevelName(1), "第一级");
    EXPECT_EQ(LevelName(10), "第十级");
    EXPECT_EQ(LevelName(11), "第十一级");
    EXPECT_EQ(LevelName(20), "第二十级");
    EXPECT_EQ(LevelName(37), "第三十七级");
    EXPECT_EQ(LevelName(40), "第四十级");
}

}  // namespace
}  // namespace zindle::server
