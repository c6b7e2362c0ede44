#pragma once
// A fixed byte ring of exactly 128 frames. readIndex only ever advances by whole frames,
// so it stays a multiple of 272 and a frame taken out never straddles the end.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/packet.h"

namespace zindle::net {

class PacketRing {
public:
    static constexpr std::uint32_t kSize = 34816;  // 128 x 272
    static_assert(kSize % protocol::kPacketSize == 0);

    std::uint32_t readIndex() const { return read_; }
    std::uint32_t writeIndex() const { return write_; }

    // Bytes waiting: (writeIndex - readIndex) mod size. At most size - 1.
    std::uint32_t Waiting() const { return (write_ + kSize - read_) % kSize; }
    bool HasPacket() const { return Waiting() >= protocol::kPacketSize; }

    // Bytes that can still be appended: one place always stays free, so that a full ring
    // never reads as empty.
    std::uint32_t Room() const { return kSize - 1 - Waiting(); }

    // Appends one byte; false when the ring is now full (writeIndex caught up with readIndex).
    bool AppendByte(std::uint8_t b);
    // Appends bytes that fit in Room(); returns how many it took.
    std::size_t Append(std::span<const std::uint8_t> bytes);

    // Appends a whole frame when there is room for it, so queued frames are never
    // overwritten; false (nothing written) when there is not. Holds 127 frames at most.
    bool AppendPacket(const protocol::Packet& p);

    // Takes the next frame (HasPacket() must hold) and advances readIndex by 272.
    protocol::Packet Take();
    // Puts a taken frame back by restoring readIndex to its value before the take.
    void PutBack(std::uint32_t readIndexBeforeTake) { read_ = readIndexBeforeTake % kSize; }

    // Both indices to 0; the bytes stay as they are.
    void Reset() { read_ = write_ = 0; }

private:
    std::array<std::uint8_t, kSize> buf_{};
    std::uint32_t read_ = 0;
    std::uint32_t write_ = 0;
};

}  // namespace zindle::net
