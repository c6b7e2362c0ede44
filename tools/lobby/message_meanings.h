#pragma once
// What the numbers on the lobby channel mean, in both directions, and which of the
// client's messages move the lobby's window.

#include <cstdint>
#include <string>

namespace zindle::lobby {

inline constexpr std::uint32_t kRestoreLobby = 61728;
inline constexpr std::uint32_t kMinimiseLobby = 61472;

// A message the client posts to the lobby; "unknown" for any other number.
std::string ClientMessageMeaning(std::uint32_t message);
// A message the lobby sends to the client; "unknown" for any other number.
std::string LobbyMessageMeaning(std::uint32_t message);

enum class WindowRequest { None, Restore, Minimise };
WindowRequest WindowRequestFor(std::uint32_t clientMessage);

}  // namespace zindle::lobby
