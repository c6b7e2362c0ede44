#pragma once
// The GIF flavour of Lempel-Ziv-Welch coding: variable-width codes packed least
// significant bit first, a clear code and an end code after the literal codes, codes
// growing from minCodeSize + 1 up to 12 bits.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zindle::media::gif {

// Codes for `indices` (each below 2^minCodeSize), starting with a clear code and ending
// with the end code, as a flat byte stream (not yet cut into sub-blocks). A clear code
// is sent whenever the 4096-entry table fills. minCodeSize is 2..8.
std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> indices, int minCodeSize);

// Decodes `data` (the sub-blocks' contents joined) into `out`, stopping at the end code,
// when `out` is full, when the data runs out or at a code that cannot occur. A full table
// is kept as it is until a clear code comes. Returns how many indices were decoded; the
// rest of `out` is set to `fill`. minCodeSize is 2..8.
std::size_t LzwDecode(std::span<const std::uint8_t> data, int minCodeSize, std::span<std::uint8_t> out,
                      std::uint8_t fill);

}  // namespace zindle::media::gif
