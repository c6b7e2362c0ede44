/*
 * Builds the fixed-size packets the client sends. Each builder starts from a zeroed Packet, either
 * directly or through Frame, sets the command byte, then fills in its own fields. Text goes
 * through Cp936: login fields must be one byte per character, while chat text may use double-byte
 * codes. MakeRejoinRequest copies a finished login packet, so BuildLogin (and MarkWatcherLogin,
 * for a watcher) must run before it.
 */
#include "protocol/builders.h"

#include <algorithm>

#include "protocol/client_messages.h"
#include "protocol/command_ids.h"
#include "protocol/cp936.h"

namespace zindle::protocol {

namespace {
// One byte a character from `offset`; false for a character without a single-byte code
// or a text that runs past the frame.
bool WriteSingleByteText(Cp936& cp, Packet& p, std::size_t offset, std::string_view utf8) {
    // The frame-end check runs only once a character has been encoded, so an empty text always
    // succeeds and nothing is written past the last byte of the frame.
    for (char32_t c : Utf8ToCodePoints(utf8)) {
        const auto code = cp.EncodeChar(c);
        // A two-byte code fails the whole field rather than being cut in half, so a name
        // containing one double-byte character makes BuildLogin return nothing.
        if (!code || code->size() != 1 || offset >= kPacketSize) return false;
        p[offset++] = static_cast<std::uint8_t>((*code)[0]);
    }
    return true;
}

// This is the common start for seated commands; the zero fill leaves the echoTag bytes and every
// field not set afterwards at 0.
Packet Frame(std::uint8_t command, std::uint8_t seatBit) {
    Packet p{};
    p[kCommandOffset] = command;
    p[kSeatBitOffset] = seatBit;
    return p;
}
}  // namespace

std::optional<Packet> BuildLogin(std::string_view userName, std::string_view credential) {
    Packet p{};
    p[2] = 0;
    p[kCommandOffset] = cmd::Login;
    p[14] = 1;
    Cp936 cp;
    if (!WriteSingleByteText(cp, p, kTextOffset, userName)) return std::nullopt;
    if (!WriteSingleByteText(cp, p, kLoginCredentialOffset, credential)) return std::nullopt;
    return p;
}

void MarkWatcherLogin(Packet& login, std::int32_t target) {
    login[login::kWatchMarker] = login::kWatching;
    const auto bits = static_cast<std::uint32_t>(target);
    // The target is stored little-endian from byte 8. For example, a target of -3 is 0xFFFFFFFD,
    // so bytes 8..11 become FD FF FF FF.
    for (std::size_t k = 0; k < 4; ++k) login[login::kWatchTarget + k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

Packet BuildReadyOrLeave(std::uint8_t seatBit, bool ready) {
    Packet p = Frame(cmd::ReadyOrLeave, seatBit);
    p[15] = ready ? 1 : 0;
    return p;
}

Packet BuildKeepAlive(std::uint8_t seatBit) { return Frame(cmd::KeepAlive, seatBit); }

Packet MakeRejoinRequest(const Packet& login, EchoTag tag, std::uint32_t threadIndex) {
    Packet p = login;
    p[kCommandOffset] = cmd::RejoinRequest;
    SetEchoTag(p, tag);
    // The thread index goes little-endian into the last four of the 272 bytes; any credential
    // bytes copied from the login stay in place.
    for (std::size_t k = 0; k < 4; ++k) p[268 + k] = static_cast<std::uint8_t>(threadIndex >> (8 * k));
    return p;
}

Packet BuildPlayerCall(std::uint8_t seatBit, std::uint8_t kind, std::uint8_t count,
                       std::span<const std::uint8_t> tileCodes) {
    Packet p = Frame(cmd::PlayerCall, seatBit);
    p[12] = kind;
    p[14] = count;
    // Codes past the ninth are dropped, but `count` is written as given, so a count of 12 still
    // travels with only nine tiles.
    const std::size_t n = std::min<std::size_t>(tileCodes.size(), 9);
    for (std::size_t i = 0; i < n; ++i) p[16 + 4 * i] = tileCodes[i];
    return p;
}

Packet BuildChatSend(std::uint8_t seatBit, std::uint8_t phraseList, std::uint8_t targetSeatBit,
                     std::uint8_t phraseNumber) {
    Packet p = Frame(cmd::ChatSend, seatBit);
    p[9] = phraseList;
    p[11] = targetSeatBit;
    if (phraseList == 2) p[13] = 97;
    p[15] = phraseNumber;
    return p;
}

std::size_t WriteChatText(Packet& p, std::string_view utf8) {
    Cp936 cp;
    const auto chars = Utf8ToCodePoints(utf8);
    const std::size_t n = std::min(chars.size(), kMaxChatChars);
    std::size_t pos = kTextOffset;
    for (std::size_t i = 0; i < n; ++i) {
        // A character without a code is sent as '?'. A double-byte character moves pos on by two,
        // so 100 such characters return 216.
        const std::string code = cp.EncodeChar(chars[i]).value_or("?");
        for (char b : code) p[pos++] = static_cast<std::uint8_t>(b);
    }
    return pos;
}

}  // namespace zindle::protocol
