/*
 * Pure functions that turn a client's call request, the hidden hand and each seat's results into
 * cleaned calls, verdicts, award pictures, coin settlements, booked coins and points, and level
 * numbers and names. ValidateCall reduces a request to a Call, which Judge scores against the
 * hand, and the table passes that outcome to AwardFor. At the end of a hand, Settle turns each
 * seat's points into coin movements, which CoinsAfter, PointsAfter and LevelForPoints then apply.
 * Nothing here keeps state between calls.
 */
#include "server/rules.h"

#include <algorithm>
#include <cstdlib>

#include "protocol/builders.h"
#include "protocol/tile_codes.h"

namespace zindle::server {

// Any request that fails a check becomes the default Call, which is a pass with no kinds, so
// callers never see a half-filled call. A win call keeps its kinds in the order sent, and Judge
// sorts them itself.
Call ValidateCall(const protocol::PlayerCallRequest& request, const std::array<bool, kKinds>& called) {
    Call pass;
    if (request.kind == protocol::kCallTile) {
        if (request.count != 1 || request.tileCodes.size() != 1) return pass;
        const auto kind = protocol::DecodeTile(request.tileCodes[0]);
        if (!kind || called[*kind]) return pass;
        return {CallKind::Tile, {*kind}};
    }
    if (request.kind == protocol::kCallWin) {
        if (request.count == 0 || request.count > kMaxWinningKinds ||
            request.tileCodes.size() != request.count)
            return pass;
        Call call{CallKind::Win, {}};
        for (std::uint8_t code : request.tileCodes) {
            const auto kind = protocol::DecodeTile(code);
            if (!kind) return pass;
            // A kind named twice makes the whole win call a pass, not a shorter call.
            if (std::find(call.kinds.begin(), call.kinds.end(), *kind) != call.kinds.end()) return pass;
            call.kinds.push_back(*kind);
        }
        return call;
    }
    return pass;
}

Verdict Judge(const HiddenHand& hand, const Call& call) {
    Verdict v;
    switch (call.kind) {
        case CallKind::Tile: {
            // at() throws on an empty list; ValidateCall always gives a tile call exactly one
            // kind.
            const int k = call.kinds.at(0);
            if (hand.counts[k] > 0) {
                v.right = true;
                v.count = hand.counts[k];
                v.firstPlace = hand.FirstPlace(k);
            }
            break;
        }
        case CallKind::Win: {
            std::vector<int> named = call.kinds;
            // The comparison is made against the sorted names, so it only matches a winning set
            // held in ascending order. The count is set whether the call is right or wrong.
            std::sort(named.begin(), named.end());
            v.right = named == hand.winning;
            v.count = static_cast<int>(named.size());
            break;
        }
        case CallKind::Pass:
            break;
    }
    return v;
}

std::uint8_t AwardFor(CallKind kind, bool right, int streak, bool flawless) {
    if (!right) return 0;
    if (kind == CallKind::Win) return flawless ? 6 : 0;
    if (kind != CallKind::Tile || streak < 2) return 0;
    // The streak passed in already counts this call: 1 gives nothing, 2 gives 1, 4 gives 3, and 7
    // or more give 5.
    return static_cast<std::uint8_t>(std::min(streak - 1, 5));
}

namespace {
__extension__ typedef __int128 Wide;  // products of two coin amounts

// difference * stake / 30, rounded half away from zero.
std::int64_t PairShare(std::int64_t difference, std::int64_t stake) {
    // Rounding the magnitude and then restoring the sign makes PairShare(-d) equal -PairShare(d),
    // so each pair's shares cancel. For example, d = 5 and stake 100 give (1000 + 30) / 60 = 17,
    // and d = 3 and stake 5 give the exact half 0.5, which rounds to 1.
    const std::int64_t magnitude = (std::llabs(difference) * stake * 2 + 30) / 60;
    return difference < 0 ? -magnitude : magnitude;
}
}  // namespace

std::array<SettleRow, 3> Settle(const std::array<SettleSeat, 3>& seats, std::uint32_t stake,
                                std::uint32_t multiplier) {
    std::array<SettleRow, 3> rows{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) rows[i].game += PairShare(seats[i].handPoints - seats[j].handPoints, stake);

    const std::int64_t factor = multiplier == 0 ? 1 : multiplier;
    std::int64_t paid = 0;
    std::int64_t claimed = 0;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t owed = rows[i].game * factor;
        if (owed < 0) {
            // A bot pays in full. A person pays at most their coins, and negative coins count as
            // 0. With coins 150 and owed -200, the person pays 150.
            const std::int64_t pays = seats[i].bankless ? -owed : std::min(-owed, std::max<std::int64_t>(seats[i].coins, 0));
            rows[i].finalScore = -pays;
            paid += pays;
        } else {
            rows[i].finalScore = owed;
            claimed += owed;
        }
    }
    if (paid < claimed) {
        // The losers could not cover everything: the winners share what was paid.
        std::int64_t handedOut = 0;
        int largest = -1;
        for (int i = 0; i < 3; ++i)
            if (rows[i].finalScore > 0 && (largest < 0 || rows[i].finalScore > rows[largest].finalScore)) largest = i;
        for (int i = 0; i < 3; ++i) {
            if (rows[i].finalScore <= 0) continue;
            // Each winner's share is its claim times paid over claimed, truncated, with the
            // product taken in 128 bits. For claims 300 and 100 with 250 paid, the shares are 187
            // and 62.
            rows[i].finalScore = static_cast<std::int64_t>(
                static_cast<Wide>(rows[i].finalScore) * paid / claimed);
            handedOut += rows[i].finalScore;
        }
        // The coin lost to truncation goes to the largest winner, the first one on ties. In the
        // example it gives 188 + 62 = 250.
        if (largest >= 0) rows[largest].finalScore += paid - handedOut;
    }
    return rows;
}

std::int64_t CoinsAfter(std::int64_t coins, std::int64_t finalScore) {
    return std::max<std::int64_t>(coins + finalScore, 0);
}

std::int64_t PointsAfter(std::int64_t points, std::int64_t finalScore) {
    const std::int64_t sum = points + finalScore;
    // Only a negative sum becomes 1. A sum of exactly 0 stays 0, so 20 points and a final score of
    // -20 give 0, while -50 gives 1.
    return sum < 0 ? 1 : sum;
}

int LevelForPoints(std::int64_t points) {
    int level = 1;
    while (level < kMaxLevel && points >= 25LL * (level + 1) * level) ++level;
    return level;
}

std::string LevelName(int level) {
    static constexpr const char* kDigits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    level = std::clamp(level, 1, kMaxLevel);
    std::string number;
    const int tens = level / 10;
    const int ones = level % 10;
    // The tens digit is written only from twenty upwards, so 10 gives the tens sign alone, 21
    // gives two, ten, one, and 40 gives four, ten. kDigits[0] is empty, so a zero in the ones
    // place adds nothing.
    if (tens > 1) number += kDigits[tens];
    if (tens > 0) number += "十";
    number += kDigits[ones];
    return "第" + number + "级";
}

}  // namespace zindle::server
