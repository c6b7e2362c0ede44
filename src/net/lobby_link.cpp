#include "net/lobby_link.h"

#include "client/client.h"

namespace zindle::net {

bool LobbyExists(client::Client& c) { return c.plat.lobby.Find(c.launch.lobbyTitle); }

void RestoreLobby(client::Client& c) {
    if (!c.plat.lobby.Post(c.launch.lobbyTitle, platform::LobbyChannel::kRestore)) client::EndProgram(c);
}

void MinimiseLobby(client::Client& c) {
    if (!c.plat.lobby.Post(c.launch.lobbyTitle, platform::LobbyChannel::kMinimise)) client::EndProgram(c);
}

void PostToLobby(client::Client& c, std::uint32_t message) { c.plat.lobby.Post(c.launch.lobbyTitle, message); }

void OnLobbyMessage(client::Client& c, std::uint32_t message) {
    // The lobby's orders (connect, leave, state) are answered by the lobby link of the
    // table; until then every message is left alone.
    (void)c;
    (void)message;
}

}  // namespace zindle::net
