#include "server/tiles.h"

#include <algorithm>
#include <numeric>
#include <array>
#include <cstdint>

namespace zindle::server {

namespace {
constexpr int kSuitKinds = 9;
constexpr int kSuits = kKinds / kSuitKinds;
constexpr int kMaxPerKind = 4;
constexpr int kSuitStates = 1953125;  // 5^9: every count 0..4 of the nine kinds of a suit
constexpr std::uint8_t kMelds = kSuitMelds;
constexpr std::uint8_t kMeldsPair = kSuitMeldsAndPair;

constexpr std::array<int, kSuitKinds> kPow5 = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625};

// What every count vector of one suit can be split into, filled once from the meld
// combinations themselves (runs and triplets, any number while no kind passes four), so
// that checking a hand is a lookup per suit instead of a search.
class SuitShapes {
public:
    SuitShapes() : shape_(kSuitStates, 0) {
        std::array<int, kSuitKinds> c{};
        Add(c, 0, 0);
    }
    std::uint8_t Of(int key) const { return shape_[static_cast<std::size_t>(key)]; }

private:
    void Mark(const std::array<int, kSuitKinds>& c, int key) {
        shape_[static_cast<std::size_t>(key)] |= kMelds;
        for (int p = 0; p < kSuitKinds; ++p)
            if (c[p] + 2 <= kMaxPerKind) shape_[static_cast<std::size_t>(key + 2 * kPow5[p])] |= kMeldsPair;
    }
    // Melds of type `from` and later (0..8 triplets, 9..15 runs), so each set is made once.
    void Add(std::array<int, kSuitKinds>& c, int key, int from) {
        Mark(c, key);
        for (int t = from; t < 16; ++t) {
            if (t < kSuitKinds) {
                if (c[t] + 3 > kMaxPerKind) continue;
                c[t] += 3;
                Add(c, key + 3 * kPow5[t], t);
                c[t] -= 3;
            } else {
                const int k = t - kSuitKinds;
                if (c[k] >= kMaxPerKind || c[k + 1] >= kMaxPerKind || c[k + 2] >= kMaxPerKind) continue;
                ++c[k]; ++c[k + 1]; ++c[k + 2];
                Add(c, key + kPow5[k] + kPow5[k + 1] + kPow5[k + 2], t);
                --c[k]; --c[k + 1]; --c[k + 2];
            }
        }
    }
    std::vector<std::uint8_t> shape_;
};

const SuitShapes& Shapes() {
    static const SuitShapes shapes;
    return shapes;
}

// Keys and tile counts of the three suits; false when a kind holds more than four.
bool SuitKeys(const Counts& counts, std::array<int, kSuits>& keys, std::array<int, kSuits>& sizes) {
    for (int s = 0; s < kSuits; ++s) {
        keys[s] = 0;
        sizes[s] = 0;
        for (int i = 0; i < kSuitKinds; ++i) {
            const int n = counts[s * kSuitKinds + i];
            if (n > kMaxPerKind) return false;
            keys[s] += n * kPow5[i];
            sizes[s] += n;
        }
    }
    return true;
}

bool CompleteByKeys(const std::array<int, kSuits>& keys, const std::array<int, kSuits>& sizes) {
    const SuitShapes& shapes = Shapes();
    int pairs = 0;
    for (int s = 0; s < kSuits; ++s) {
        switch (sizes[s] % 3) {
            case 0:
                if (!(shapes.Of(keys[s]) & kMelds)) return false;
                break;
            case 2:
                if (!(shapes.Of(keys[s]) & kMeldsPair)) return false;
                ++pairs;
                break;
            default:
                return false;
        }
    }
    return pairs == 1;
}

// How many kinds complete the thirteen tiles (kinds already held four times do not count),
// written to `out` when it is given.
int CountWinning(const Counts& hand, std::vector<int>* out) {
    std::array<int, kSuits> keys{}, sizes{};
    if (!SuitKeys(hand, keys, sizes)) return 0;
    int n = 0;
    for (int k = 0; k < kKinds; ++k) {
        if (hand[k] >= kCopies) continue;
        const int s = k / kSuitKinds;
        keys[s] += kPow5[k % kSuitKinds];
        ++sizes[s];
        if (CompleteByKeys(keys, sizes)) {
            ++n;
            if (out) out->push_back(k);
        }
        keys[s] -= kPow5[k % kSuitKinds];
        --sizes[s];
    }
    return n;
}
}  // namespace

std::uint8_t SuitShape(int key) { return Shapes().Of(key); }

bool IsComplete(const Counts& counts) {
    const int total = std::accumulate(counts.begin(), counts.end(), 0);
    if (total % 3 != 2) return false;
    std::array<int, kSuits> keys{}, sizes{};
    if (!SuitKeys(counts, keys, sizes)) return false;
    return CompleteByKeys(keys, sizes);
}

std::vector<int> WinningSet(const Counts& hand) {
    std::vector<int> out;
    CountWinning(hand, &out);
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

}  // namespace zindle::server
