#pragma once
// Layouts and builders of the packets the game server sends. The offsets are shared: the
// reference server writes with these builders, the client reads the same named offsets
// with the bounded readers of payload_readers.h. Builders start from an all-zero frame
// and leave echoTag (260, 261) to the connection that sends the packet.
//
// Text kinds: ByteText fields take one single-byte character per byte (login names);
// GbkText fields take code page 936 text; PairText fields take double-byte characters
// only, so characters without a double-byte code are left out of them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/packet.h"

namespace zindle::protocol {

// ---- LoginReply (18) ----------------------------------------------------------------
namespace login_reply {
inline constexpr std::size_t kTurnReload = 11;   // seconds the turn countdown restarts with
inline constexpr std::size_t kOutcome = 15;
inline constexpr std::size_t kPageUrl = 16;      // ByteText
inline constexpr std::size_t kPageUrlLength = 100;
inline constexpr std::uint8_t kAccepted = 1;
inline constexpr std::uint8_t kGameRefused = 2;
inline constexpr std::uint8_t kIdentityFailed = 3;  // any value but 1 and 2 reads so
}  // namespace login_reply
// A page address with a character that has no single-byte code, or longer than the
// field, is left out (the client then loads no page).
Packet BuildLoginReply(std::uint8_t outcome, std::uint8_t turnReloadSeconds, std::string_view pageUrl);

// ---- RejoinReply (29) ---------------------------------------------------------------
namespace rejoin_reply {
inline constexpr std::size_t kOutcome = 15;  // 1 taken back, anything else refused
}
Packet BuildRejoinReply(bool accepted);

// ---- ForcedLeave (22) ---------------------------------------------------------------
namespace forced_leave {
inline constexpr std::size_t kText = 16;  // GbkText
inline constexpr std::size_t kTextLength = 200;
}
Packet BuildForcedLeave(std::string_view utf8Text);

// ---- PlayerInfo (20) ----------------------------------------------------------------
namespace player_info {
inline constexpr std::size_t kReceiverSeat = 6;  // low bits: the receiving client's seat bit
inline constexpr std::size_t kNick = 16;         // GbkText
inline constexpr std::size_t kNickLength = 32;
inline constexpr std::size_t kFace = 48;         // ByteText, "m1".."m10", "w1".."w10"
inline constexpr std::size_t kFaceLength = 16;
inline constexpr std::size_t kSex = 64;
inline constexpr std::size_t kArea = 72;         // PairText
inline constexpr std::size_t kAreaLength = 8;
inline constexpr std::size_t kPoints = 80;       // Le64 (uscore)
inline constexpr std::size_t kCredit = 88;       // Le64
inline constexpr std::size_t kCoins = 96;        // Le64
inline constexpr std::size_t kExtra1 = 104;      // Le64
inline constexpr std::size_t kLevelText = 112;   // PairText
inline constexpr std::size_t kLevelTextLength = 16;
inline constexpr std::size_t kExtra2 = 128;      // Le64, then kExtra3 136, kExtra4 144
inline constexpr std::size_t kLogins = 152;      // Le32
inline constexpr std::size_t kDrops = 156;       // Le32
inline constexpr std::size_t kWins = 160;        // Le32
inline constexpr std::size_t kLosses = 164;      // Le32
inline constexpr std::size_t kName = 168;        // ByteText, the login name
inline constexpr std::size_t kNameLength = 16;
inline constexpr std::size_t kClub = 184;        // PairText
inline constexpr std::size_t kClubLength = 24;
inline constexpr std::size_t kReady = 208;       // 1: already ready
inline constexpr std::size_t kChatCodeText = 210;  // ByteText, 8; overlaps the number below
inline constexpr std::size_t kChatCode = 214;    // Be32
inline constexpr std::size_t kSeat = 226;        // low bits: the player's seat bit
inline constexpr std::size_t kId = 226;          // Le64 whose lowest byte is the seat byte
inline constexpr std::size_t kMultiplier = 234;  // Le32, 0 = none
}  // namespace player_info

struct PlayerInfoFields {
    std::string nick;       // UTF-8
    std::string face = "m1";
    std::uint8_t sex = 1;   // 1 male, 0 female
    std::string area;       // UTF-8, double-byte characters only reach the wire
    std::uint64_t points = 0;
    std::uint64_t credit = 0;
    std::uint64_t coins = 0;
    std::string levelText;  // UTF-8
    std::uint32_t logins = 0;
    std::uint32_t drops = 0;
    std::uint32_t wins = 0;
    std::uint32_t losses = 0;
    std::string name;       // login name, single-byte characters
    std::string club;       // UTF-8
    bool ready = false;
    std::uint8_t seatBit = 0;  // the described player's seat
    std::uint64_t id = 0;      // account id; sent as id * 256 + seat bit
    std::uint32_t multiplier = 0;
};
// receiverSeatBit: the seat of the client the packet goes to.
Packet BuildPlayerInfo(const PlayerInfoFields& f, std::uint8_t receiverSeatBit);

// ---- PlayerLeft (21) ----------------------------------------------------------------
namespace player_left {
inline constexpr std::size_t kAntiCheat = 8;        // 1: first name byte is sent plus 1
inline constexpr std::size_t kShortCountdown = 11;  // 1: the ready countdown is 10 s, else 15
inline constexpr std::size_t kName = 16;            // ByteText
inline constexpr std::size_t kNameLength = 16;
}  // namespace player_left
Packet BuildPlayerLeft(std::string_view name, bool antiCheatRoom, bool shortCountdown);

// ---- PlayerReady (23) ---------------------------------------------------------------
namespace player_ready {
inline constexpr std::size_t kReady = 15;
inline constexpr std::size_t kName = 16;  // ByteText
inline constexpr std::size_t kNameLength = 16;
}  // namespace player_ready
Packet BuildPlayerReady(std::string_view name, bool ready);

// ---- HandStart (1) ------------------------------------------------------------------
namespace hand_start {
inline constexpr std::size_t kDrawSeats = 16;     // three seat bytes in draw order
inline constexpr std::size_t kDrawTiles = 20;     // TileCode of draw i at 20 + 4i
inline constexpr std::size_t kDrawTileStride = 4;
inline constexpr std::size_t kThreadIndex = 268;  // Le32
}  // namespace hand_start
struct OpeningDraw {
    std::uint8_t seatBit = 0;
    std::uint8_t tileCode = 0;
};
Packet BuildHandStart(const std::array<OpeningDraw, 3>& draws, std::uint32_t threadIndex);

// ---- TableStatus (16) ---------------------------------------------------------------
namespace table_status {
inline constexpr std::size_t kLeavingSeats = 6;   // out-of-coins: bits of those who must leave
inline constexpr std::size_t kShuffle = 11;       // normal: 1 = the table reseats at random
inline constexpr std::size_t kChangeRoomSeats = 11;  // out-of-coins: told to change rooms
inline constexpr std::size_t kShuffleNow = 13;    // normal: 1 = reseating now
inline constexpr std::size_t kForm = 15;          // 0 normal, other (not 1, 2) out-of-coins
inline constexpr std::size_t kMultiplier = 16;    // normal: Le32
inline constexpr std::uint8_t kNormal = 0;
inline constexpr std::uint8_t kOutOfCoins = 3;
}  // namespace table_status
Packet BuildTableStatus(bool shuffleRequested, bool shuffleNow, std::uint32_t multiplier);
Packet BuildOutOfCoins(std::uint8_t leavingSeatBits, std::uint8_t changeRoomSeatBits);

// ---- CallResult (6) -----------------------------------------------------------------
namespace call_result {
inline constexpr std::size_t kCaller = 6;       // low bits: caller's seat bit
inline constexpr std::size_t kKind = 8;         // 1 tile, 2 win, 8 pass, other: no call
inline constexpr std::size_t kRight = 9;
inline constexpr std::size_t kAward = 10;       // 1..6, 0 none
inline constexpr std::size_t kCount = 11;       // tile call: places shown; win call: tiles named
inline constexpr std::size_t kNextSeat = 14;    // low bits: seat bit of the next turn
inline constexpr std::size_t kQuiet = 15;       // tile call: not 0 suppresses the animation
inline constexpr std::size_t kTiles = 16;       // tile i at 16 + 4i
inline constexpr std::size_t kTileStride = 4;
inline constexpr std::size_t kFirstPlace = 124; // right tile call: first place, from 1
inline constexpr std::size_t kScore = 128;      // right tile call: Le32, new hand score
inline constexpr std::uint8_t kOpenTurnOnly = 0;
inline constexpr std::size_t kMaxTiles = 9;
}  // namespace call_result
struct CallResultFields {
    std::uint8_t callerSeatBit = 0;
    std::uint8_t kind = call_result::kOpenTurnOnly;  // 1 tile, 2 win, 8 pass, 0 opens a turn
    bool right = false;
    std::uint8_t award = 0;
    std::uint8_t count = 0;
    std::uint8_t nextSeatBit = 0;
    bool quiet = false;
    std::vector<std::uint8_t> tileCodes;  // at most nine are written
    std::uint8_t firstPlace = 0;
    std::uint32_t score = 0;
};
Packet BuildCallResult(const CallResultFields& f);

// ---- HandOver (9) -------------------------------------------------------------------
namespace hand_over {
inline constexpr std::size_t kStake = 8;            // Be32
inline constexpr std::size_t kEnding = 14;          // 10: five turns without a right call
inline constexpr std::size_t kCurrency = 15;        // 1 coins, other gold bars
inline constexpr std::size_t kHiddenHand = 16;      // tile i at 16 + 4i, i = 0..12
inline constexpr std::size_t kHiddenHandStride = 4;
inline constexpr std::size_t kRowSeat = 68;         // + i
inline constexpr std::size_t kRowGame = 72;         // Le64 + 8i, magnitude
inline constexpr std::size_t kRowFinal = 96;        // Le64 + 8i, magnitude
inline constexpr std::size_t kRowNotNegative = 120; // + i; 0: both scores negative
inline constexpr std::size_t kRowWinCall = 124;     // + i; not 0: right win call
inline constexpr std::size_t kWinningCount = 127;
inline constexpr std::size_t kWinningTiles = 128;   // tile i at 128 + 4i
inline constexpr std::size_t kWinningStride = 4;
inline constexpr std::size_t kRowLevel = 244;       // + i; 1..40
inline constexpr std::uint8_t kEndedByFiveMisses = 10;
inline constexpr std::uint8_t kCoins = 1;
inline constexpr std::size_t kHandTiles = 13;
inline constexpr std::size_t kMaxWinningTiles = 9;
}  // namespace hand_over
struct HandOverRow {
    std::uint8_t seatBit = 0;
    std::int64_t game = 0;   // before the wealth multiplier
    std::int64_t finalScore = 0;  // what moves coins and points; the same sign as game
    bool rightWinCall = false;
    std::uint8_t level = 1;
};
struct HandOverFields {
    std::uint32_t stake = 0;
    bool endedByFiveMisses = false;
    bool coins = true;
    std::array<std::uint8_t, 13> hiddenHand{};  // tile codes
    std::array<HandOverRow, 3> rows{};
    std::vector<std::uint8_t> winningTiles;     // at most nine are written
};
Packet BuildHandOver(const HandOverFields& f);

// ---- ChatRelay (19) -----------------------------------------------------------------
namespace chat_relay {
inline constexpr std::size_t kSpeaker = 6;       // low bits: speaker seat bit, 0 system line
inline constexpr std::size_t kPhraseList = 9;    // 1 or 2: quick phrase
inline constexpr std::size_t kTarget = 11;       // private target seat bit, 0 everybody
inline constexpr std::size_t kPhraseList2Mark = 13;  // 97 with a phrase of list 2
inline constexpr std::size_t kPhraseNumber = 15; // from 1
inline constexpr std::size_t kText = 16;         // GbkText up to 215
inline constexpr std::size_t kTextLength = 200;
inline constexpr std::uint8_t kList2Mark = 97;
// msgLength values a client drops or treats as a chat code; a relay never carries them.
inline constexpr std::uint32_t kNotChat272 = 272;
inline constexpr std::uint32_t kNotChat260 = 260;
inline constexpr std::uint32_t kChatCodeMarker = 2305;
}  // namespace chat_relay
struct ChatRelayFields {
    std::uint8_t speakerSeatBit = 0;  // 0: a system line
    std::uint8_t phraseList = 0;
    std::uint8_t targetSeatBit = 0;
    std::uint8_t phraseNumber = 0;
    std::string text;                 // code page 936 bytes, at most 200 are written
};
Packet BuildChatRelay(const ChatRelayFields& f);
// A system line (seat 0) from UTF-8 text.
Packet BuildSystemLine(std::string_view utf8Text);

// ---- Writers shared by the builders (exposed for tests and other senders) ------------
void PutLe32(Packet& p, std::size_t offset, std::uint32_t v);
void PutLe64(Packet& p, std::size_t offset, std::uint64_t v);
void PutBe32(Packet& p, std::size_t offset, std::uint32_t v);
// Code page 936 text cut at a character boundary so that it fits maxLen bytes.
std::string Cp936Fitting(std::string_view utf8, std::size_t maxLen);
// Double-byte characters only, cut to fit maxLen bytes.
std::string Cp936PairsFitting(std::string_view utf8, std::size_t maxLen);

}  // namespace zindle::protocol
