/*
 * Writes wrap with modulo kSize. Append and AppendPacket check the free room first, while
 * AppendByte always writes and reports fullness afterwards.
 */
#include "net/packet_ring.h"

#include <algorithm>

namespace zindle::net {

// Returns false when this byte took the last free place; with read at 0 and write at 34814, write
// becomes 34815 and true is returned.
bool PacketRing::AppendByte(std::uint8_t b) {
    buf_[write_] = b;
    write_ = (write_ + 1) % kSize;
    return write_ != read_;
}

std::size_t PacketRing::Append(std::span<const std::uint8_t> bytes) {
    const std::size_t n = std::min<std::size_t>(bytes.size(), Room());
    for (std::size_t i = 0; i < n; ++i) {
        buf_[write_] = bytes[i];
        write_ = (write_ + 1) % kSize;
    }
    return n;
}

bool PacketRing::AppendPacket(const protocol::Packet& p) {
    // A frame needs 272 free bytes beyond those waiting, with the spare place kept. With 127
    // frames queued, Waiting is 34544, and 34544 + 272 exceeds 34815, so a 128th frame is refused.
    if (Waiting() + protocol::kPacketSize > kSize - 1) return false;
    for (std::uint8_t b : p) {
        buf_[write_] = b;
        write_ = (write_ + 1) % kSize;
    }
    return true;
}

protocol::Packet PacketRing::Take() {
    protocol::Packet p{};
    std::copy_n(buf_.begin() + read_, protocol::kPacketSize, p.begin());
    read_ = (read_ + static_cast<std::uint32_t>(protocol::kPacketSize)) % kSize;
    return p;
}

}  // namespace zindle::net
