#pragma once
// Deals of thirteen tiles that wait on one to nine kinds, drawn exactly as often as a
// real deal of thirteen from the 108 tiles gives them, without dealing and throwing
// away the hundreds of hands that do not qualify.
//
// A deal's tiles of one suit are a count vector (0..4 of each of its nine kinds); a count
// vector comes up in as many deals as there are ways to pick its copies (the product of
// C(4, count) over the kinds). Whether a hand qualifies, and how many kinds it waits on,
// depends on its three suits only through a few numbers per suit (its size, whether it
// splits into melds, or melds and a pair, and how many kinds would make it do so), so the
// suits' count vectors fall into classes, and the qualifying hands into combinations of
// three classes, each with its exact number of deals. A deal picks a combination by
// that number, then one count vector of each class by its own.

#include <array>
#include <cstdint>
#include <vector>

#include "server/tiles.h"

namespace zindle::server {

class ReadyDeals {
public:
    // Builds the tables (some tens of milliseconds, a few megabytes).
    ReadyDeals();

    // The kinds of a qualifying hand, each qualifying deal as likely as at a real table.
    Counts Deal(Rng& rng) const;

    // How many deals of thirteen from the 108 tiles qualify (for tests).
    std::uint64_t QualifyingDeals() const { return total_; }

private:
    struct Class {
        std::vector<std::uint32_t> keys;        // the suit's count vectors, base 5
        std::vector<std::uint64_t> cumulative;  // their deals, summed so far
    };
    struct Combination {
        std::array<std::uint32_t, 3> classes;  // for the suits in order
        std::uint64_t cumulative;              // deals of this and the earlier combinations
    };
    std::vector<Class> classes_;
    std::vector<Combination> combinations_;
    std::uint64_t total_ = 0;
};

// The tables every deal of the process uses, built on first use.
const ReadyDeals& SharedReadyDeals();

// A random hand that waits on one to nine kinds, every qualifying deal as likely as it is
// at a real table.
HiddenHand DealReadyHand(Rng& rng);

}  // namespace zindle::server
