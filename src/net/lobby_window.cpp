/*
 * Reaches the lobby's window by the title read from the launch line. Finding the window and
 * posting to it are plain calls. Restoring or minimising it ends the program when the post fails.
 */
#include "net/lobby_window.h"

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

}  // namespace zindle::net
