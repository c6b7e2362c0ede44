/*
 * Infers the hidden hand from the results of calls at the table. known_ holds one count per kind
 * (-1 while unknown), and wrongWins_ holds the winning sets already proven wrong. NewHand must
 * reset both at the start of every hand. Candidates lists every way to complete the unknown tiles
 * when at most three are missing and groups those hands by winning set. Decide then either calls
 * the most likely set or makes a weighted guess at a tile kind.
 */
#include "server/bot_brain.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace zindle::server {

void BotBrain::NewHand() {
    known_.fill(-1);
    wrongWins_.clear();
}

void BotBrain::OnTileCall(int kind, bool right, int count) {
    if (kind < 0 || kind >= kKinds) return;
    // A right call gives a count clamped to 1..kCopies; a wrong one means the kind is absent,
    // stored as 0.
    known_[kind] = right ? std::clamp(count, 1, kCopies) : 0;
}

void BotBrain::OnWrongWinCall(const std::vector<int>& kinds) {
    // Sorted, so a call of the same kinds in a different order is stored in one form.
    std::vector<int> sorted(kinds);
    std::sort(sorted.begin(), sorted.end());
    wrongWins_.push_back(std::move(sorted));
}

std::vector<BotBrain::Candidate> BotBrain::Candidates() const {
    Counts base{};
    int knownTiles = 0;
    std::vector<int> open;
    for (int k = 0; k < kKinds; ++k) {
        if (known_[k] < 0) {
            open.push_back(k);
        } else {
            base[k] = static_cast<std::uint8_t>(known_[k]);
            knownTiles += known_[k];
        }
    }
    // The tiles still to be placed among the unknown kinds; a negative value means the known
    // counts already exceed the hand.
    const int missing = kHandSize - knownTiles;
    // Listing the hands is cheap only when few tiles are unknown.
    if (missing < 0 || missing > 3 || (missing == 3 && open.size() > 12)) return {};
    std::map<std::vector<int>, int> sets;
    Counts hand = base;
    // Every multiset of `missing` open kinds, each open kind present at least once if
    // chosen (an open kind may still be absent: it simply is not chosen).
    std::vector<int> pick;
    // The lambda passes itself in to recurse. Recursing from i rather than i+1 lets the same kind
    // be picked again, and each multiset is produced once.
    auto visit = [&](auto&& self, std::size_t from, int left) -> void {
        if (left == 0) {
            auto winning = WinningSet(hand);
            // Hands with no winning set, or one too large to call, give no candidate; sets already
            // proven wrong are skipped as well.
            if (winning.empty() || winning.size() > kMaxWinningKinds) return;
            if (std::find(wrongWins_.begin(), wrongWins_.end(), winning) != wrongWins_.end()) return;
            ++sets[winning];
            return;
        }
        for (std::size_t i = from; i < open.size(); ++i) {
            if (hand[open[i]] >= kCopies) continue;
            ++hand[open[i]];
            self(self, i, left - 1);
            --hand[open[i]];
        }
    };
    visit(visit, 0, missing);
    std::vector<Candidate> out;
    for (auto& [winning, hands] : sets) out.push_back({winning, hands});
    // Most hands first; std::sort is not stable, so ties come out in no fixed order.
    std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.hands > b.hands; });
    return out;
}

Call BotBrain::Decide(Rng& rng) const {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto candidates = Candidates();
    if (!candidates.empty()) {
        const int total = std::accumulate(candidates.begin(), candidates.end(), 0,
                                          [](int s, const Candidate& c) { return s + c.hands; });
        // If the top set covers 3 of 10 fitting hands, the share is 0.3 and the win is called with
        // probability 0.45. From a share of 0.5 upward it is always called.
        const double share = static_cast<double>(candidates.front().hands) / total;
        if (share >= 0.5 || unit(rng) < share + 0.15) return {CallKind::Win, candidates.front().winning};
    }
    std::vector<int> open;
    std::vector<double> weight;
    for (int k = 0; k < kKinds; ++k) {
        if (known_[k] >= 0) continue;
        // Tiles known to be in the hand make their neighbours in the suit likelier.
        double w = 1.0;
        for (int d = -2; d <= 2; ++d) {
            const int n = k + d;
            // n / 9 keeps neighbours within the same block of nine kinds. For kind 4 with kinds 3
            // and 6 known present, the weight is 1 + 2 + 1 = 4.
            if (d == 0 || n < 0 || n >= kKinds || n / 9 != k / 9) continue;
            if (known_[n] > 0) w += (d == -1 || d == 1) ? 2.0 : 1.0;
        }
        open.push_back(k);
        weight.push_back(w);
    }
    // With no kind left to guess, or on the 5% chance, a candidate set is called if one exists;
    // otherwise the default Call is returned.
    if (open.empty() || unit(rng) < 0.05) {
        if (!candidates.empty()) return {CallKind::Win, candidates.front().winning};
        return {};
    }
    // Picks an open kind with probability proportional to its weight.
    std::discrete_distribution<std::size_t> pick(weight.begin(), weight.end());
    return {CallKind::Tile, {open[pick(rng)]}};
}

}  // namespace zindle::server
