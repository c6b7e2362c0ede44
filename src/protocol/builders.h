#pragma once
// Builders for the packets the client sends. Each starts from an all-zero frame and sets
// only the bytes of its command; echoTag is written later, when the packet is queued.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "protocol/packet.h"

namespace zindle::protocol {

inline constexpr std::size_t kLoginCredentialOffset = 32;
inline constexpr std::size_t kMaxChatChars = 100;

// Login (18): byte 2 = 0, 14 = 1, the name from 16 and the credential from 32, one byte a
// character. The credential is written second, so a name longer than 16 characters is
// overwritten by it. Nothing when a character has no single-byte code or a field would
// run past the end of the frame.
std::optional<Packet> BuildLogin(std::string_view userName, std::string_view credential);
// Makes a login packet a watcher's: 1 at 15 and `target` (a player's id, or a table's
// number negated) at 8..11.
void MarkWatcherLogin(Packet& login, std::int32_t target);

// ReadyOrLeave (16): byte 15 = 1 ready, 0 leave.
Packet BuildReadyOrLeave(std::uint8_t seatBit, bool ready);
// KeepAlive (24), sent every kKeepAliveIntervalMs while seated.
inline constexpr int kKeepAliveIntervalMs = 5000;
Packet BuildKeepAlive(std::uint8_t seatBit);
// RejoinRequest (28): the login packet (name and credential) with the command 28, the
// echoTag at 260/261 and the hand's thread index at 268..271 (Le32).
Packet MakeRejoinRequest(const Packet& login, EchoTag tag, std::uint32_t threadIndex);

// PlayerCall (7) call kinds.
inline constexpr std::uint8_t kCallTile = 1;
inline constexpr std::uint8_t kCallWin = 2;
inline constexpr std::uint8_t kCallPass = 8;
// PlayerCall (7): kind at 12, count at 14, tile codes at 16 + 4i (at most nine).
Packet BuildPlayerCall(std::uint8_t seatBit, std::uint8_t kind, std::uint8_t count,
                       std::span<const std::uint8_t> tileCodes);

// ChatSend (19) without its text: phrase list at 9, target seat bit at 11, 97 at 13 for
// a phrase of list 2, phrase number at 15. SendPacket writes the text.
Packet BuildChatSend(std::uint8_t seatBit, std::uint8_t phraseList, std::uint8_t targetSeatBit,
                     std::uint8_t phraseNumber);

// Writes at most the first 100 characters of a chat text from offset 16 on in code page
// 936 (a character without a code is written as '?'). 100 double-byte characters end at
// offset 215, short of msgLength. Returns the offset after the last byte written.
std::size_t WriteChatText(Packet& p, std::string_view utf8);

}  // namespace zindle::protocol
