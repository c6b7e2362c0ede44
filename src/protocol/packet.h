#pragma once
// The 272-byte frame that every message between client and game server travels in.
// There is no length prefix or delimiter: the TCP stream is cut into consecutive frames.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zindle::protocol {

inline constexpr std::size_t kPacketSize = 272;

using Packet = std::array<std::uint8_t, kPacketSize>;

// Frame-level offsets.
inline constexpr std::size_t kCommandOffset = 3;
inline constexpr std::size_t kSeatBitOffset = 6;
inline constexpr std::size_t kTextOffset = 16;       // login name, chat text
inline constexpr std::size_t kMsgLengthOffset = 236;  // big-endian, meaningful in chat packets
inline constexpr std::size_t kEchoTagOffset = 260;    // two bytes the server sets

inline std::uint8_t CommandOf(const Packet& p) { return p[kCommandOffset]; }

// msgLength: unsigned 32-bit big-endian at 236..239.
inline std::uint32_t MsgLengthOf(const Packet& p) {
    return (std::uint32_t{p[236]} << 24) | (std::uint32_t{p[237]} << 16) |
           (std::uint32_t{p[238]} << 8) | std::uint32_t{p[239]};
}

inline void SetMsgLength(Packet& p, std::uint32_t v) {
    p[236] = static_cast<std::uint8_t>(v >> 24);
    p[237] = static_cast<std::uint8_t>(v >> 16);
    p[238] = static_cast<std::uint8_t>(v >> 8);
    p[239] = static_cast<std::uint8_t>(v);
}

struct EchoTag {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    friend bool operator==(const EchoTag&, const EchoTag&) = default;
};

inline EchoTag EchoTagOf(const Packet& p) { return {p[kEchoTagOffset], p[kEchoTagOffset + 1]}; }

inline void SetEchoTag(Packet& p, EchoTag t) {
    p[kEchoTagOffset] = t.first;
    p[kEchoTagOffset + 1] = t.second;
}

}  // namespace zindle::protocol
