#pragma once
// Readers of the packets the client sends, for the game server. Every reader looks only
// at fixed places inside the 272 bytes and bounds every count it returns; deciding
// whether a value makes sense (a valid tile, a seat that exists) is the caller's job.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/packet.h"

namespace zindle::protocol {

// ---- Login (18) and RejoinRequest (28) ----------------------------------------------
namespace login {
inline constexpr std::size_t kName = 16;        // one byte a character
inline constexpr std::size_t kNameLength = 16;
inline constexpr std::size_t kCredential = 32;  // one byte a character, up to the first 0
// The credential may run on to the echo tag of a rejoin request; past that it is cut.
inline constexpr std::size_t kCredentialLength = 228;
// A watcher's login (and so its rejoin request) says so in bytes a player's leaves 0:
// 1 at 15, and at 8..11 (Le32, signed) what it watches: a player's id, or a table's
// number negated.
inline constexpr std::size_t kWatchMarker = 15;
inline constexpr std::uint8_t kWatching = 1;
inline constexpr std::size_t kWatchTarget = 8;
}  // namespace login
namespace rejoin_request {
inline constexpr std::size_t kThreadIndex = 268;  // Le32
}

struct LoginRequest {
    std::string name;        // the raw bytes up to the first 0 (at most 16)
    std::string credential;  // the raw bytes up to the first 0; never logged or stored
    std::optional<std::int32_t> watch;  // a watcher's: what it watches (see login::kWatchTarget)
};
LoginRequest ReadLogin(const Packet& p);

struct RejoinRequest {
    LoginRequest login;  // a rejoin request is the login packet with its command changed
    std::uint32_t threadIndex = 0;
    EchoTag echoTag;
};
RejoinRequest ReadRejoinRequest(const Packet& p);

// ---- ReadyOrLeave (16) --------------------------------------------------------------
namespace ready_or_leave {
inline constexpr std::size_t kReady = 15;  // 1 ready, 0 leave
}
// True for "ready", false for "leave" (any value other than 1 is a leave).
bool ReadReady(const Packet& p);

// ---- PlayerCall (7) -----------------------------------------------------------------
namespace player_call {
inline constexpr std::size_t kKind = 12;
inline constexpr std::size_t kCount = 14;
inline constexpr std::size_t kTiles = 16;  // tile i at 16 + 4i
inline constexpr std::size_t kTileStride = 4;
inline constexpr std::size_t kMaxTiles = 9;
}  // namespace player_call
struct PlayerCallRequest {
    std::uint8_t kind = 0;        // 1 tile call, 2 win call, 8 pass, as sent
    std::uint8_t count = 0;       // as sent (a pass carries 0 or 1)
    std::vector<std::uint8_t> tileCodes;  // the first min(count, 9) codes, unchecked
};
PlayerCallRequest ReadPlayerCall(const Packet& p);

// ---- ChatSend (19) ------------------------------------------------------------------
namespace chat_send {
inline constexpr std::size_t kPhraseList = 9;
inline constexpr std::size_t kTarget = 11;
inline constexpr std::size_t kPhraseNumber = 15;
inline constexpr std::size_t kText = 16;
inline constexpr std::size_t kTextLength = 200;
}  // namespace chat_send
struct ChatSendRequest {
    std::uint8_t phraseList = 0;
    std::uint8_t targetSeatBit = 0;  // byte 11 as sent
    std::uint8_t phraseNumber = 0;
    std::string text;  // code page 936 bytes: whole characters only, control bytes as blanks
};
ChatSendRequest ReadChatSend(const Packet& p);

// Code page 936 bytes made safe to pass on: stops at the first 0 or after maxLen bytes,
// keeps a double-byte character only when both its bytes are there and its trail byte is
// valid (a broken one becomes '?'), and turns control bytes into blanks.
std::string CleanGbk(const std::uint8_t* bytes, std::size_t maxLen);

}  // namespace zindle::protocol
