#pragma once
// Every command id of the game protocol, in both directions. Client and reference
// server both take their ids from here.

#include <cstdint>
#include <span>
#include <string_view>

namespace zindle::protocol::cmd {

// Server to client
inline constexpr std::uint8_t HandStart = 1;
inline constexpr std::uint8_t CallResult = 6;
inline constexpr std::uint8_t HandOver = 9;
inline constexpr std::uint8_t TableStatus = 16;
inline constexpr std::uint8_t LoginReply = 18;
inline constexpr std::uint8_t ChatRelay = 19;
inline constexpr std::uint8_t PlayerInfo = 20;
inline constexpr std::uint8_t PlayerLeft = 21;
inline constexpr std::uint8_t ForcedLeave = 22;
inline constexpr std::uint8_t PlayerReady = 23;
inline constexpr std::uint8_t RejoinReply = 29;

// Client to server
inline constexpr std::uint8_t PlayerCall = 7;
inline constexpr std::uint8_t ReadyOrLeave = 16;
inline constexpr std::uint8_t Login = 18;
inline constexpr std::uint8_t ChatSend = 19;
inline constexpr std::uint8_t KeepAlive = 24;
inline constexpr std::uint8_t RejoinRequest = 28;

enum class Direction { ToClient, ToServer };

struct CommandInfo {
    std::uint8_t id;
    std::string_view name;
    Direction direction;
};

// The catalogue, in id order; ids may appear once per direction.
std::span<const CommandInfo> Catalogue();

// Name of a command for logs and the state dump; "" for an id not in the catalogue.
std::string_view NameOf(std::uint8_t id, Direction direction);

}  // namespace zindle::protocol::cmd
