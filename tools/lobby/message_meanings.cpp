/*
 * Turns numbers seen on the lobby channel into short readable meanings. Each direction has its own
 * table because the same number means different things each way. It also picks out the two client
 * messages that ask the lobby to restore or minimise its window.
 */
#include "lobby/message_meanings.h"

#include <map>

namespace zindle::lobby {

namespace {
const std::map<std::uint32_t, const char*> kFromClient = {
    {22, "login try / login failed"},
    {771, "logged in"},
    {1024, "no hand / left the table"},
    {1125, "hand in progress"},
    {1126, "login under way"},
    {1127, "hand started"},
    {kRestoreLobby, "restore the lobby"},
    {kMinimiseLobby, "minimise the lobby"},
};

const std::map<std::uint32_t, const char*> kToClient = {
    {22, "sit at the table again"},
    {771, "state query, or leave when idle"},
    {1024, "leave the table"},
    {1125, "state query"},
};

// Any number missing from the given table reads as "unknown".
std::string Lookup(const std::map<std::uint32_t, const char*>& table, std::uint32_t message) {
    const auto it = table.find(message);
    return it == table.end() ? "unknown" : it->second;
}
}  // namespace

std::string ClientMessageMeaning(std::uint32_t message) { return Lookup(kFromClient, message); }

std::string LobbyMessageMeaning(std::uint32_t message) { return Lookup(kToClient, message); }

// Only kRestoreLobby and kMinimiseLobby move the window; every other message gives None.
WindowRequest WindowRequestFor(std::uint32_t clientMessage) {
    switch (clientMessage) {
        case kRestoreLobby: return WindowRequest::Restore;
        case kMinimiseLobby: return WindowRequest::Minimise;
        default: return WindowRequest::None;
    }
}

}  // namespace zindle::lobby
