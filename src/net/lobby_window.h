#pragma once
// The lobby's window, reached by its title through the lobby channel: the client's side
// of the posts both ways and the numbers they carry.

#include <cstdint>

namespace zindle::client { class Client; }

namespace zindle::net {

// Lobby messages, both directions.
namespace lobbymsg {
inline constexpr std::uint32_t LoggingIn = 22;    // to lobby: login try / login failed; from lobby: connect again
inline constexpr std::uint32_t LoggedIn = 771;    // to lobby: logged in; from lobby: state query or leave
inline constexpr std::uint32_t NoHand = 1024;     // to lobby: no hand / left; from lobby: leave
inline constexpr std::uint32_t InHand = 1125;     // to lobby: a hand is in progress; from lobby: state query
inline constexpr std::uint32_t LoginUnderWay = 1126;
inline constexpr std::uint32_t HandStarted = 1127;
}  // namespace lobbymsg

bool LobbyExists(client::Client& c);
// Restores the lobby's window; ends the program when there is no lobby.
void RestoreLobby(client::Client& c);
// Minimises the lobby's window; ends the program when there is no lobby.
void MinimiseLobby(client::Client& c);
// Posts a message to the lobby; dropped when there is no lobby.
void PostToLobby(client::Client& c, std::uint32_t message);

}  // namespace zindle::net
