#pragma once
// The input format of the lobby channel's fuzz target, shared by the target and the
// program that writes its seed corpus.
//
//   byte 0   the setup (SetupByte below): where the client stands when the lobby speaks,
//            and whether the client can find the lobby's window
//   then     records until the input ends, each a control byte and what it names:
//              0x00..0x3F  a piece of that many bytes of the lobby's stream (messages are
//                          4-byte numbers, least significant byte first)
//              0x40..0x4F  pump ticks: control - 0x3F of them
//              0x50..0x57  time passes: kWaitMs[control - 0x50]
//              0x58        the lobby's connection drops: an unfinished message is lost
//              0x59        the game server takes the client's connection
//              0x5A        the game server hangs up
//              0x5B..0xFF  a piece of (control & 0x3F) bytes
//            a piece cut short by the end of the input is what is left of it

#include <array>
#include <cstdint>

namespace zindle::fuzz::lobby {

enum class Stage : std::uint8_t {
    Away,          // after a leave: minimised, no connection
    Connecting,    // the lobby's order to sit down came, the connection is being made
    LoginSent,     // the login is out, no answer yet
    AtTable,       // the login accepted, three players seated
    InHand,        // a hand dealt
    Reconnecting,  // the connection dropped in a hand and the client is trying again
};
inline constexpr int kStages = 6;

struct Setup {
    Stage stage = Stage::Away;
    bool lobbyGone = false;  // the client cannot find the lobby's window
};

inline Setup ReadSetup(std::uint8_t b) { return {static_cast<Stage>((b & 0x07) % kStages), (b & 0x08) != 0}; }

inline std::uint8_t SetupByte(const Setup& s) {
    return static_cast<std::uint8_t>(static_cast<int>(s.stage) | (s.lobbyGone ? 0x08 : 0));
}

inline constexpr std::uint8_t kFirstTicks = 0x40;
inline constexpr std::uint8_t kFirstWait = 0x50;
inline constexpr std::uint8_t kLobbyDrops = 0x58;
inline constexpr std::uint8_t kServerAccepts = 0x59;
inline constexpr std::uint8_t kServerHangsUp = 0x5A;
inline constexpr std::array<int, 8> kWaitMs{100, 400, 1000, 3000, 5000, 15000, 31000, 65000};

}  // namespace zindle::fuzz::lobby
