#include "server/ready_deals.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace zindle::server {

namespace {

constexpr int kSuitKinds = 9;
constexpr int kSuits = kKinds / kSuitKinds;
constexpr std::array<int, kSuitKinds> kPow5 = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625};
// Ways to pick n of a kind's four copies.
constexpr std::array<std::uint64_t, kCopies + 1> kWays = {1, 4, 6, 4, 1};

// What decides a suit's part in a hand's waits. By the suit's size modulo 3:
//   0: `whole` = it splits into melds (it must, whatever the other suits do);
//   1: `kinds` = the kinds that would make it melds and a pair;
//   2: `whole` = it splits into melds and a pair; `kinds` = the kinds that would make it
//      melds.
struct Features {
    int size = 0;
    bool whole = false;
    int kinds = 0;
    auto operator<=>(const Features&) const = default;
};

Features FeaturesOf(std::uint32_t key, const std::array<int, kSuitKinds>& counts, int size) {
    Features f{size, false, 0};
    const int k = static_cast<int>(key);
    const auto kindsMaking = [&](std::uint8_t shape) {
        int n = 0;
        for (int i = 0; i < kSuitKinds; ++i) {
            if (counts[i] < kCopies && (SuitShape(k + kPow5[i]) & shape)) ++n;
        }
        return n;
    };
    switch (size % 3) {
        case 0: f.whole = (SuitShape(k) & kSuitMelds) != 0; break;
        case 1: f.kinds = kindsMaking(kSuitMeldsAndPair); break;
        default:
            f.whole = (SuitShape(k) & kSuitMeldsAndPair) != 0;
            f.kinds = kindsMaking(kSuitMelds);
    }
    return f;
}

// Whether a suit can take part in a qualifying hand at all.
bool CanTakePart(const Features& f) {
    switch (f.size % 3) {
        case 0: return f.whole;
        case 1: return f.kinds > 0;
        default: return f.whole || f.kinds > 0;
    }
}

// How many kinds complete a hand of thirteen with these suits: a tile makes the hand
// when every suit then splits into melds, one of them with the pair. Thirteen tiles leave
// residues {1,0,0} (the tile goes to the first) or {2,2,0} (it goes to either of the
// two, the other one holding the pair); any other way no tile can help.
int Waits(const std::array<const Features*, kSuits>& suits) {
    std::array<int, 3> byResidue{};
    std::array<const Features*, 2> twos{};
    const Features* one = nullptr;
    for (const Features* f : suits) {
        const int r = f->size % 3;
        if (r == 0 && !f->whole) return 0;
        if (r == 1) one = f;
        if (r == 2) twos[static_cast<std::size_t>(byResidue[2])] = f;
        ++byResidue[static_cast<std::size_t>(r)];
        if (byResidue[2] > 2 || byResidue[1] > 1) return 0;
    }
    if (byResidue[1] == 1 && byResidue[0] == 2) return one->kinds;
    if (byResidue[2] == 2 && byResidue[0] == 1) {
        return (twos[1]->whole ? twos[0]->kinds : 0) + (twos[0]->whole ? twos[1]->kinds : 0);
    }
    return 0;
}

// A uniform number below n (n > 0) from 64 random bits, exactly (multiply-and-shift with
// the rare rejection).
__extension__ using Wide = unsigned __int128;

std::uint64_t Below(Rng& rng, std::uint64_t n) {
    Wide m = static_cast<Wide>(rng()) * n;
    auto low = static_cast<std::uint64_t>(m);
    if (low < n) {
        const std::uint64_t threshold = (0 - n) % n;
        while (low < threshold) {
            m = static_cast<Wide>(rng()) * n;
            low = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<std::uint64_t>(m >> 64);
}

// The index of the entry whose share of [0, total) holds x.
template <class Sums, class Of>
std::size_t Pick(const Sums& sums, std::uint64_t x, Of of) {
    const auto it = std::upper_bound(sums.begin(), sums.end(), x,
                                     [&of](std::uint64_t v, const auto& e) { return v < of(e); });
    return static_cast<std::size_t>(it - sums.begin());
}

}  // namespace

ReadyDeals::ReadyDeals() {
    // Every count vector of a suit with at most thirteen tiles that could be part of a
    // qualifying hand, by its features.
    std::map<Features, std::uint32_t> classOf;
    std::vector<Features> features;
    std::array<int, kSuitKinds> counts{};
    const auto visit = [&](auto& self, int kind, std::uint32_t key, int size, std::uint64_t ways) -> void {
        if (kind == kSuitKinds) {
            const Features f = FeaturesOf(key, counts, size);
            if (!CanTakePart(f)) return;
            auto [at, added] = classOf.try_emplace(f, static_cast<std::uint32_t>(classes_.size()));
            if (added) {
                classes_.emplace_back();
                features.push_back(f);
            }
            Class& c = classes_[at->second];
            c.keys.push_back(key);
            c.cumulative.push_back((c.cumulative.empty() ? 0 : c.cumulative.back()) + ways);
            return;
        }
        for (int n = 0; n <= kCopies && size + n <= kHandSize; ++n) {
            counts[static_cast<std::size_t>(kind)] = n;
            self(self, kind + 1, key + static_cast<std::uint32_t>(n * kPow5[static_cast<std::size_t>(kind)]), size + n,
                 ways * kWays[static_cast<std::size_t>(n)]);
        }
        counts[static_cast<std::size_t>(kind)] = 0;
    };
    visit(visit, 0, 0, 0, 1);

    std::array<std::vector<std::uint32_t>, kHandSize + 1> bySize;
    for (std::uint32_t i = 0; i < features.size(); ++i) bySize[static_cast<std::size_t>(features[i].size)].push_back(i);
    const auto dealsOf = [this](std::uint32_t c) { return classes_[c].cumulative.back(); };
    for (std::uint32_t a = 0; a < features.size(); ++a) {
        for (std::uint32_t b = 0; b < features.size(); ++b) {
            const int rest = kHandSize - features[a].size - features[b].size;
            if (rest < 0) continue;
            for (const std::uint32_t c : bySize[static_cast<std::size_t>(rest)]) {
                const int waits = Waits({&features[a], &features[b], &features[c]});
                if (waits < 1 || waits > kMaxWinningKinds) continue;
                // At most the deals of thirteen from 108 in all: no overflow.
                total_ += dealsOf(a) * dealsOf(b) * dealsOf(c);
                combinations_.push_back({{a, b, c}, total_});
            }
        }
    }
}

Counts ReadyDeals::Deal(Rng& rng) const {
    const Combination& combination =
        combinations_[Pick(combinations_, Below(rng, total_), [](const Combination& c) { return c.cumulative; })];
    Counts counts{};
    for (int s = 0; s < kSuits; ++s) {
        const Class& c = classes_[combination.classes[static_cast<std::size_t>(s)]];
        std::uint32_t key = c.keys[Pick(c.cumulative, Below(rng, c.cumulative.back()), [](std::uint64_t v) { return v; })];
        for (int i = 0; i < kSuitKinds; ++i, key /= 5) counts[static_cast<std::size_t>(s * kSuitKinds + i)] = static_cast<std::uint8_t>(key % 5);
    }
    return counts;
}

const ReadyDeals& SharedReadyDeals() {
    static const ReadyDeals deals;
    return deals;
}

HiddenHand DealReadyHand(Rng& rng) {
    const Counts counts = SharedReadyDeals().Deal(rng);
    std::vector<int> kinds;
    kinds.reserve(kHandSize);
    for (int k = 0; k < kKinds; ++k) kinds.insert(kinds.end(), counts[static_cast<std::size_t>(k)], k);
    return MakeHand(kinds);
}

}  // namespace zindle::server
