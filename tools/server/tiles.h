#pragma once
// The hidden hand: thirteen of the 108 tiles (four copies of each of the 27 suited kinds),
// its winning set.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace zindle::server {

inline constexpr int kKinds = 27;
inline constexpr int kCopies = 4;
inline constexpr int kHandSize = 13;
inline constexpr int kMaxWinningKinds = 9;  // a win call names at most nine kinds

using Counts = std::array<std::uint8_t, kKinds>;
using Rng = std::mt19937_64;

// What the tiles of one suit (the counts 0..4 of its nine kinds as a number in base 5,
// the first kind the lowest digit) split into: runs and triplets, and runs and triplets
// and exactly one pair, as these bits.
inline constexpr std::uint8_t kSuitMelds = 1;
inline constexpr std::uint8_t kSuitMeldsAndPair = 2;
std::uint8_t SuitShape(int key);

// Fourteen tiles (or any multiple of three plus two) split into runs or triplets within
// a suit and exactly one pair.
bool IsComplete(const Counts& counts);

// Every kind that completes the thirteen tiles, except kinds of which all four copies are
// already in the hand; ascending.
std::vector<int> WinningSet(const Counts& hand);

struct HiddenHand {
    std::array<int, kHandSize> tiles{};  // kinds, ascending: the order the hand is laid open in
    Counts counts{};
    std::vector<int> winning;            // the winning set, 1..9 kinds

    // Place (from 1) of the first tile of a kind in the laid-open order; 0 when absent.
    int FirstPlace(int kind) const;
};

HiddenHand MakeHand(const std::vector<int>& kinds);  // kinds as given, any order

}  // namespace zindle::server
