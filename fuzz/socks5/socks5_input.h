#pragma once
// The input format of the SOCKS5 fuzz target, shared by the target and the program that
// writes its seed corpus.
//
//   byte 0   the setup (SetupByte below): the launch line and how far the handshake has
//            come before the fuzzed bytes
//   then     records until the input ends, each a control byte and what it names:
//              0x00..0x7F  a piece of that many bytes from the proxy (0: an empty piece)
//              0x80..0xEF  a piece of (control - 0x80) * 8 + 128 bytes
//              0xF0        the proxy hangs up
//              0xF1..0xF7  time passes: kWaitMs[control - 0xF1]
//              0xF8..0xFF  nothing
//            a piece cut short by the end of the input is what is left of it

#include <array>
#include <cstddef>
#include <cstdint>

namespace zindle::fuzz::socks5 {

struct Setup {
    bool credentials = false;  // the line names a proxy user and password
    bool hostName = false;     // the game server is a host name, not an IPv4 address
    int stage = 0;             // replies already given: 0 none, 1 the method, 2 the check, 3 the tunnel
};

inline Setup ReadSetup(std::uint8_t b) {
    return {(b & 0x01) != 0, (b & 0x02) != 0, (b >> 2) & 0x03};
}

inline std::uint8_t SetupByte(const Setup& s) {
    return static_cast<std::uint8_t>((s.credentials ? 1 : 0) | (s.hostName ? 2 : 0) | ((s.stage & 0x03) << 2));
}

inline constexpr std::uint8_t kLongPiece = 0x80;
inline constexpr std::uint8_t kHangUp = 0xF0;
inline constexpr std::uint8_t kFirstWait = 0xF1;
inline constexpr std::array<int, 7> kWaitMs{10, 100, 1000, 5000, 9000, 9990, 10000};

// Length of the piece a control byte names; 0 for the events.
inline std::size_t PieceLength(std::uint8_t control) {
    if (control < kLongPiece) return control;
    if (control < kHangUp) return static_cast<std::size_t>(control - kLongPiece) * 8 + 128;
    return 0;
}

}  // namespace zindle::fuzz::socks5
