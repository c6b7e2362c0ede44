#pragma once
// Judging of calls, the hand's points, settlement of a hand and levels. Plain values in
// and out: the table feeds them, tests drive them directly.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/client_messages.h"
#include "server/tiles.h"

namespace zindle::server {

// ---- Calls --------------------------------------------------------------------------
enum class CallKind { Tile, Win, Pass };

struct Call {
    CallKind kind = CallKind::Pass;
    std::vector<int> kinds;  // tile call: one kind; win call: 1..9 distinct kinds, in order sent
};

// A call as the client sent it, or a pass when it is malformed: an unknown call kind, a
// tile call without exactly one valid tile, a tile call on a kind already called this
// hand (the client offers no such call), a win call naming no tile, more than nine, an
// invalid tile or a kind twice.
Call ValidateCall(const protocol::PlayerCallRequest& request, const std::array<bool, kKinds>& called);

struct Verdict {
    bool right = false;
    int count = 0;       // tile call, right: tiles of the kind in the hand
    int firstPlace = 0;  // tile call, right: place of the first of them, from 1
};
// A tile call is right when the hand holds the kind; a win call when the kinds named are
// exactly the hand's winning set; a pass is never right.
Verdict Judge(const HiddenHand& hand, const Call& call);

// ---- Points of one hand -------------------------------------------------------------
inline constexpr int kStartingHandScore = 100;
inline constexpr int kPointsPerTile = 10;   // a right tile call scores this per tile held
inline constexpr int kWinCallPoints = 50;   // a right win call
inline constexpr int kMissesToEnd = 5;      // turns in a row without a right call end the hand

// Award picture (1..6, 0 none) for a right call: a streak of right tile calls by the
// same player (2 gives 1 ... 6 or more give 5), or a right win call without a wrong call
// in the hand (6).
std::uint8_t AwardFor(CallKind kind, bool right, int streak, bool flawless);

// ---- Settlement ---------------------------------------------------------------------
struct SettleSeat {
    int handPoints = 0;        // points won in the hand: tile calls and the win call
    std::int64_t coins = 0;    // before the hand
    bool bankless = false;     // a bot: pays whatever it owes
};
struct SettleRow {
    std::int64_t game = 0;        // before the multiplier
    std::int64_t finalScore = 0;  // what moves the coins; same sign as game
};
// Between each two players, every point of difference moves stake / 30 coins (rounded
// half away from zero, so the game scores add up to zero). The final score is the game
// score times the multiplier (1 when there is none); a loser pays at most the coins they
// have, and the winners then share what was paid in proportion to what they won, so the
// final scores add up to zero as well.
std::array<SettleRow, 3> Settle(const std::array<SettleSeat, 3>& seats, std::uint32_t stake,
                                std::uint32_t multiplier);

// Coins and points after a hand, the way the client books them: coins never below 0,
// points that would go below 0 become 1.
std::int64_t CoinsAfter(std::int64_t coins, std::int64_t finalScore);
std::int64_t PointsAfter(std::int64_t points, std::int64_t finalScore);

// ---- Levels -------------------------------------------------------------------------
inline constexpr int kMaxLevel = 40;
// Level n needs 25 * n * (n - 1) points: 0 for the first, 39,000 for the fortieth.
int LevelForPoints(std::int64_t points);
// "第一级" ... "第四十级" (UTF-8).
std::string LevelName(int level);

}  // namespace zindle::server
