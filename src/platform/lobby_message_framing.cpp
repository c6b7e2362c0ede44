/*
 * Turns lobby messages into four bytes, low byte first, and back: the reader copies incoming bytes
 * into a partial buffer and queues a number each time four have gathered, however the stream was
 * split.
 */
#include "platform/lobby_message_framing.h"

namespace zindle::platform {

std::array<std::uint8_t, kLobbyMessageSize> EncodeLobbyMessage(std::uint32_t message) {
    return {static_cast<std::uint8_t>(message & 0xFFu), static_cast<std::uint8_t>((message >> 8) & 0xFFu),
            static_cast<std::uint8_t>((message >> 16) & 0xFFu), static_cast<std::uint8_t>((message >> 24) & 0xFFu)};
}

void LobbyMessageReader::Append(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        // partialSize_ returns to 0 on every fourth byte, so this index never reaches 4.
        partial_[partialSize_++] = b;
        if (partialSize_ < kLobbyMessageSize) continue;
        // For example, bytes 01 02 00 00 give 513.
        queue_.push_back(static_cast<std::uint32_t>(partial_[0]) | (static_cast<std::uint32_t>(partial_[1]) << 8) |
                         (static_cast<std::uint32_t>(partial_[2]) << 16) |
                         (static_cast<std::uint32_t>(partial_[3]) << 24));
        partialSize_ = 0;
    }
}

std::optional<std::uint32_t> LobbyMessageReader::Next() {
    if (queue_.empty()) return std::nullopt;
    const std::uint32_t m = queue_.front();
    queue_.pop_front();
    return m;
}

}  // namespace zindle::platform
