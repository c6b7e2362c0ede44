#pragma once
// The lobby channel's bytes, both ways: every message is a 4-byte unsigned number, least
// significant byte first. The stream may arrive in pieces of any size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

namespace zindle::platform {

inline constexpr std::size_t kLobbyMessageSize = 4;

std::array<std::uint8_t, kLobbyMessageSize> EncodeLobbyMessage(std::uint32_t message);

// Cuts the received bytes into messages and queues them, oldest first.
class LobbyMessageReader {
public:
    // Appends bytes; every message they complete joins the queue.
    void Append(std::span<const std::uint8_t> bytes);
    // Takes the oldest queued message; nothing when none is queued. Messages appended
    // while an earlier one is being handled join the same queue, so the order holds.
    std::optional<std::uint32_t> Next();
    // Forgets the bytes of an unfinished message (the connection that carried them is
    // gone); the queued messages stay.
    void DropPartial() { partialSize_ = 0; }
    std::size_t PartialSize() const { return partialSize_; }

private:
    std::array<std::uint8_t, kLobbyMessageSize> partial_{};
    std::size_t partialSize_ = 0;
    std::deque<std::uint32_t> queue_;
};

}  // namespace zindle::platform
