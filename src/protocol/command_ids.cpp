/*
 * Pairs each command id with a name and a direction and looks names up in that table. Ids 16, 18
 * and 19 appear in both directions, so a lookup needs the direction to tell them apart.
 */
#include "protocol/command_ids.h"

#include <array>

namespace zindle::protocol::cmd {

namespace {
// The names are views of string literals, so those returned by Catalogue and NameOf stay valid for
// the whole program.
constexpr std::array kCatalogue{
    CommandInfo{HandStart, "HandStart", Direction::ToClient},
    CommandInfo{CallResult, "CallResult", Direction::ToClient},
    CommandInfo{PlayerCall, "PlayerCall", Direction::ToServer},
    CommandInfo{HandOver, "HandOver", Direction::ToClient},
    CommandInfo{TableStatus, "TableStatus", Direction::ToClient},
    CommandInfo{ReadyOrLeave, "ReadyOrLeave", Direction::ToServer},
    CommandInfo{Login, "Login", Direction::ToServer},
    CommandInfo{LoginReply, "LoginReply", Direction::ToClient},
    CommandInfo{ChatSend, "ChatSend", Direction::ToServer},
    CommandInfo{ChatRelay, "ChatRelay", Direction::ToClient},
    CommandInfo{PlayerInfo, "PlayerInfo", Direction::ToClient},
    CommandInfo{PlayerLeft, "PlayerLeft", Direction::ToClient},
    CommandInfo{ForcedLeave, "ForcedLeave", Direction::ToClient},
    CommandInfo{PlayerReady, "PlayerReady", Direction::ToClient},
    CommandInfo{KeepAlive, "KeepAlive", Direction::ToServer},
    CommandInfo{RejoinRequest, "RejoinRequest", Direction::ToServer},
    CommandInfo{RejoinReply, "RejoinReply", Direction::ToClient},
};
}  // namespace

std::span<const CommandInfo> Catalogue() { return kCatalogue; }

std::string_view NameOf(std::uint8_t id, Direction direction) {
    // This is a linear scan over the 17 entries; an id known only in the other direction also gets
    // the empty view.
    for (const auto& c : kCatalogue) {
        if (c.id == id && c.direction == direction) return c.name;
    }
    return {};
}

}  // namespace zindle::protocol::cmd
