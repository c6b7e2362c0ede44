#pragma once
// Bounded readers for server payloads. Each field has a fixed place and a maximum
// length; a reader never looks outside the 272 bytes, whatever offset and length it is given.

#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/packet.h"

namespace zindle::protocol {

// Unsigned 32-bit little-endian.
std::uint32_t Le32(const Packet& p, std::size_t offset);
// Unsigned 64-bit little-endian folded into a double from the most significant byte down;
// values above 2^53 lose their low digits.
double Le64(const Packet& p, std::size_t offset);
// Unsigned 32-bit big-endian.
std::uint32_t Be32(const Packet& p, std::size_t offset);

// Text fields end at their first 0 byte or at the end of the field. Results are UTF-8.
// One character per byte (login names).
std::string ByteText(const Packet& p, std::size_t offset, std::size_t maxLen);
// Code page 936 text: a byte of 0x80 or more starts a double-byte character, unless it
// is the last byte of the field.
std::string GbkText(const Packet& p, std::size_t offset, std::size_t maxLen);
// Double-byte characters only, taken two bytes at a time; ends at a pair whose lead is 0.
std::string PairText(const Packet& p, std::size_t offset, std::size_t maxLen);

}  // namespace zindle::protocol
