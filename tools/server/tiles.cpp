#include "server/tiles.h"

#include <algorithm>
#include <numeric>

namespace zindle::server {

namespace {
// Every tile in melds: the lowest kind present must start a triplet or a run.
bool AllMelds(Counts& c, int from) {
    int k = from;
    while (k < kKinds && c[k] == 0) ++k;
    if (k == kKinds) return true;
    if (c[k] >= 3) {
        c[k] -= 3;
        const bool ok = AllMelds(c, k);
        c[k] += 3;
        if (ok) return true;
    }
    if (k % 9 <= 6 && c[k + 1] > 0 && c[k + 2] > 0) {
        --c[k]; --c[k + 1]; --c[k + 2];
        const bool ok = AllMelds(c, k);
        ++c[k]; ++c[k + 1]; ++c[k + 2];
        if (ok) return true;
    }
    return false;
}
}  // namespace

bool IsComplete(const Counts& counts) {
    const int total = std::accumulate(counts.begin(), counts.end(), 0);
    if (total % 3 != 2) return false;
    Counts c = counts;
    for (int k = 0; k < kKinds; ++k) {
        if (c[k] < 2) continue;
        c[k] -= 2;
        const bool ok = AllMelds(c, 0);
        c[k] += 2;
        if (ok) return true;
    }
    return false;
}

std::vector<int> WinningSet(const Counts& hand) {
    std::vector<int> out;
    Counts c = hand;
    for (int k = 0; k < kKinds; ++k) {
        if (c[k] >= kCopies) continue;
        ++c[k];
        if (IsComplete(c)) out.push_back(k);
        --c[k];
    }
    return out;
}

int HiddenHand::FirstPlace(int kind) const {
    for (int i = 0; i < kHandSize; ++i)
        if (tiles[i] == kind) return i + 1;
    return 0;
}

HiddenHand MakeHand(const std::vector<int>& kinds) {
    HiddenHand h;
    std::vector<int> sorted(kinds);
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < kHandSize && i < static_cast<int>(sorted.size()); ++i) {
        h.tiles[i] = sorted[i];
        ++h.counts[sorted[i]];
    }
    h.winning = WinningSet(h.counts);
    return h;
}

HiddenHand DealReadyHand(Rng& rng) {
    std::vector<int> wall(kKinds * kCopies);
    for (int i = 0; i < kKinds * kCopies; ++i) wall[i] = i / kCopies;
    for (;;) {
        // A partial Fisher-Yates shuffle is enough for the first thirteen places.
        for (int i = 0; i < kHandSize; ++i) {
            std::uniform_int_distribution<int> pick(i, static_cast<int>(wall.size()) - 1);
            std::swap(wall[i], wall[pick(rng)]);
        }
        HiddenHand h = MakeHand(std::vector<int>(wall.begin(), wall.begin() + kHandSize));
        if (!h.winning.empty() && h.winning.size() <= kMaxWinningKinds) return h;
    }
}

}  // namespace zindle::server
