/*
 * Reads the fixed fields of packets sent by the client, for the server side, using the offsets
 * declared in client_messages.h. Text fields are copied only up to the first zero, their length
 * limit or the frame end. A rejoin request is read through ReadLogin, because it shares the login
 * packet's layout. Chat text passes through CleanGbk, so only whole double-byte characters
 * survive.
 */
#include "protocol/client_messages.h"

#include <algorithm>

#include "protocol/payload_readers.h"

namespace zindle::protocol {

namespace {
// This stops at a 0, after maxLen bytes or at the frame end, whichever comes first; the
// credential's 228 bytes from 32 end at 260.
std::string RawField(const Packet& p, std::size_t offset, std::size_t maxLen) {
    std::string out;
    for (std::size_t i = offset; i < kPacketSize && i < offset + maxLen && p[i] != 0; ++i)
        out += static_cast<char>(p[i]);
    return out;
}
}  // namespace

LoginRequest ReadLogin(const Packet& p) {
    LoginRequest r{RawField(p, login::kName, login::kNameLength),
                   RawField(p, login::kCredential, login::kCredentialLength), std::nullopt};
    if (p[login::kWatchMarker] == login::kWatching)
        r.watch = static_cast<std::int32_t>(Le32(p, login::kWatchTarget));
    return r;
}

RejoinRequest ReadRejoinRequest(const Packet& p) {
    RejoinRequest r;
    r.login = ReadLogin(p);
    r.threadIndex = Le32(p, rejoin_request::kThreadIndex);
    r.echoTag = EchoTagOf(p);
    return r;
}

bool ReadReady(const Packet& p) { return p[ready_or_leave::kReady] == 1; }

PlayerCallRequest ReadPlayerCall(const Packet& p) {
    PlayerCallRequest r;
    r.kind = p[player_call::kKind];
    r.count = p[player_call::kCount];
    // A count of 200 yields nine codes, while r.count keeps 200.
    const std::size_t n = std::min<std::size_t>(r.count, player_call::kMaxTiles);
    for (std::size_t i = 0; i < n; ++i) r.tileCodes.push_back(p[player_call::kTiles + player_call::kTileStride * i]);
    return r;
}

std::string CleanGbk(const std::uint8_t* bytes, std::size_t maxLen) {
    std::string out;
    std::size_t i = 0;
    while (i < maxLen && bytes[i] != 0) {
        const std::uint8_t b = bytes[i];
        if (b >= 0x81 && b <= 0xFE) {
            // A lead byte in the last allowed position gets t = 0, fails the trail test and
            // becomes '?', so nothing is read beyond maxLen.
            const bool haveTrail = i + 1 < maxLen;
            const std::uint8_t t = haveTrail ? bytes[i + 1] : 0;
            if (t >= 0x40 && t <= 0xFE && t != 0x7F) {
                out += static_cast<char>(b);
                out += static_cast<char>(t);
                i += 2;
            } else {
                out += '?';
                i += 1;
            }
        } else if (b < 0x20 || b == 0x7F || b == 0x80 || b == 0xFF) {
            out += ' ';
            i += 1;
        } else {
            out += static_cast<char>(b);
            i += 1;
        }
    }
    return out;
}

ChatSendRequest ReadChatSend(const Packet& p) {
    ChatSendRequest r;
    r.phraseList = p[chat_send::kPhraseList];
    r.targetSeatBit = p[chat_send::kTarget];
    r.phraseNumber = p[chat_send::kPhraseNumber];
    r.text = CleanGbk(p.data() + chat_send::kText, chat_send::kTextLength);
    return r;
}

}  // namespace zindle::protocol
