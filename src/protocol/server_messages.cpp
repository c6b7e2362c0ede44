/*
 * Builds each server-to-client frame from typed fields. Every builder starts from Frame, a zeroed
 * packet with only the command byte set, and writes fields at the offsets named in the header, so
 * anything it does not write stays 0. Numbers go through PutLe32, PutLe64 and PutBe32, which stop
 * at byte 272. Text is first turned into code page 936 bytes by SingleBytes, PutName, Cp936Fitting
 * or Cp936PairsFitting, each with its own rule for characters that have no code or do not fit, and
 * is then copied by PutBytes, which cuts at the field length and the frame end.
 */
#include "protocol/server_messages.h"

#include <algorithm>

#include "protocol/command_ids.h"
#include "protocol/cp936.h"

namespace zindle::protocol {

namespace {
Packet Frame(std::uint8_t command) {
    // The empty braces value-initialize all 272 bytes to 0, which is what leaves the echo tag and
    // every unused field zero.
    Packet p{};
    p[kCommandOffset] = command;
    return p;
}

void PutBytes(Packet& p, std::size_t offset, std::string_view bytes, std::size_t maxLen) {
    // room is 0 for an offset at or past the frame end, so nothing is written; n is the smallest
    // of the text, the field and what is left of the frame.
    const std::size_t room = offset < kPacketSize ? kPacketSize - offset : 0;
    const std::size_t n = std::min({bytes.size(), maxLen, room});
    for (std::size_t i = 0; i < n; ++i) p[offset + i] = static_cast<std::uint8_t>(bytes[i]);
}

// One byte a character; nothing when a character has no single-byte code or the text is
// longer than the field.
std::optional<std::string> SingleBytes(std::string_view utf8, std::size_t maxLen) {
    Cp936 cp;
    std::string out;
    for (char32_t c : Utf8ToCodePoints(utf8)) {
        const auto code = cp.EncodeChar(c);
        if (!code || code->size() != 1) return std::nullopt;
        out += *code;
    }
    // The length is checked only after every character has been found to be single-byte, so text
    // that is too long is refused whole rather than cut.
    if (out.size() > maxLen) return std::nullopt;
    return out;
}

void PutName(Packet& p, std::size_t offset, std::size_t maxLen, std::string_view name) {
    // Login names are single-byte text; a name that is not is cut to its valid start.
    Cp936 cp;
    std::string out;
    for (char32_t c : Utf8ToCodePoints(name)) {
        const auto code = cp.EncodeChar(c);
        // Stops at the first character without a one-byte code, so "ab中c" writes "ab"; the size
        // test stops the loop once the field is full.
        if (!code || code->size() != 1 || out.size() >= maxLen) break;
        out += *code;
    }
    PutBytes(p, offset, out, maxLen);
}

void PutTiles(Packet& p, std::size_t offset, std::size_t stride, std::span<const std::uint8_t> codes,
              std::size_t maxCount) {
    const std::size_t n = std::min(codes.size(), maxCount);
    // Only the code byte at each stride is written; the bytes between tiles keep their zeros.
    for (std::size_t i = 0; i < n; ++i) p[offset + stride * i] = codes[i];
}

std::uint64_t Magnitude(std::int64_t v) {
    // Negating v + 1 first keeps the negation in range even for the smallest int64: -(INT64_MIN +
    // 1) is INT64_MAX, and adding 1 in unsigned arithmetic gives 2^63. For -5: -(-4) is 4, plus 1
    // gives 5.
    return v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
}
}  // namespace

void PutLe32(Packet& p, std::size_t offset, std::uint32_t v) {
    // Each byte is checked against the frame end, so a value placed near the end is cut: PutLe32
    // at 270 writes only its two low bytes.
    for (std::size_t k = 0; k < 4 && offset + k < kPacketSize; ++k)
        p[offset + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

void PutLe64(Packet& p, std::size_t offset, std::uint64_t v) {
    for (std::size_t k = 0; k < 8 && offset + k < kPacketSize; ++k)
        p[offset + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

void PutBe32(Packet& p, std::size_t offset, std::uint32_t v) {
    // Byte k takes bits 24 - 8k, so the most significant byte is written first.
    for (std::size_t k = 0; k < 4 && offset + k < kPacketSize; ++k)
        p[offset + k] = static_cast<std::uint8_t>(v >> (8 * (3 - k)));
}

std::string Cp936Fitting(std::string_view utf8, std::size_t maxLen) {
    Cp936 cp;
    std::string out;
    for (char32_t c : Utf8ToCodePoints(utf8)) {
        // A character with no code becomes "?"; the loop ends at the first code that would
        // overflow instead of skipping ahead. With maxLen 3, "a中b" gives 'a' plus the two bytes of
        // 中, and 'b' is dropped.
        const std::string code = cp.EncodeChar(c).value_or("?");
        if (out.size() + code.size() > maxLen) break;
        out += code;
    }
    return out;
}

std::string Cp936PairsFitting(std::string_view utf8, std::size_t maxLen) {
    Cp936 cp;
    std::string out;
    for (char32_t c : Utf8ToCodePoints(utf8)) {
        const auto code = cp.EncodeChar(c);
        // Characters without a two-byte code are skipped, not replaced; since every kept code is
        // two bytes, the first overflow ends the text.
        if (!code || code->size() != 2) continue;
        if (out.size() + 2 > maxLen) break;
        out += *code;
    }
    return out;
}

Packet BuildLoginReply(std::uint8_t outcome, std::uint8_t turnReloadSeconds, std::string_view pageUrl) {
    Packet p = Frame(cmd::LoginReply);
    p[login_reply::kOutcome] = outcome;
    // For any other outcome only the outcome byte is set; the reload seconds and page field stay
    // zero.
    if (outcome == login_reply::kAccepted) {
        p[login_reply::kTurnReload] = turnReloadSeconds;
        // A page address that SingleBytes refuses leaves its field all zero.
        if (auto url = SingleBytes(pageUrl, login_reply::kPageUrlLength))
            PutBytes(p, login_reply::kPageUrl, *url, login_reply::kPageUrlLength);
    }
    return p;
}

Packet BuildRejoinReply(bool accepted) {
    Packet p = Frame(cmd::RejoinReply);
    p[rejoin_reply::kOutcome] = accepted ? 1 : 0;
    return p;
}

Packet BuildForcedLeave(std::string_view utf8Text) {
    Packet p = Frame(cmd::ForcedLeave);
    PutBytes(p, forced_leave::kText, Cp936Fitting(utf8Text, forced_leave::kTextLength),
             forced_leave::kTextLength);
    return p;
}

Packet BuildPlayerInfo(const PlayerInfoFields& f, std::uint8_t receiverSeatBit) {
    using namespace player_info;
    Packet p = Frame(cmd::PlayerInfo);
    p[kReceiverSeat] = receiverSeatBit & 0x0F;
    PutBytes(p, kNick, Cp936Fitting(f.nick, kNickLength), kNickLength);
    // An empty face is sent as "m1".
    PutName(p, kFace, kFaceLength, f.face.empty() ? std::string_view("m1") : std::string_view(f.face));
    p[kSex] = f.sex;
    PutBytes(p, kArea, Cp936PairsFitting(f.area, kAreaLength), kAreaLength);
    PutLe64(p, kPoints, f.points);
    PutLe64(p, kCredit, f.credit);
    PutLe64(p, kCoins, f.coins);
    PutBytes(p, kLevelText, Cp936PairsFitting(f.levelText, kLevelTextLength), kLevelTextLength);
    PutLe32(p, kLogins, f.logins);
    PutLe32(p, kDrops, f.drops);
    PutLe32(p, kWins, f.wins);
    PutLe32(p, kLosses, f.losses);
    PutName(p, kName, kNameLength, f.name);
    PutBytes(p, kClub, Cp936PairsFitting(f.club, kClubLength), kClubLength);
    p[kReady] = f.ready ? 1 : 0;
    // The id's lowest byte is the seat byte, so the account id rides above it.
    PutLe64(p, kId, (f.id << 8) | (f.seatBit & 0x0F));
    PutLe32(p, kMultiplier, f.multiplier);
    return p;
}

Packet BuildPlayerLeft(std::string_view name, bool antiCheatRoom, bool shortCountdown) {
    using namespace player_left;
    Packet p = Frame(cmd::PlayerLeft);
    p[kShortCountdown] = shortCountdown ? 1 : 0;
    PutName(p, kName, kNameLength, name);
    if (antiCheatRoom) {
        p[kAntiCheat] = 1;
        // The first byte is raised only when a name was written; an empty name stays empty.
        if (p[kName] != 0) p[kName] = static_cast<std::uint8_t>(p[kName] + 1);
    }
    return p;
}

Packet BuildPlayerReady(std::string_view name, bool ready) {
    Packet p = Frame(cmd::PlayerReady);
    p[player_ready::kReady] = ready ? 1 : 0;
    PutName(p, player_ready::kName, player_ready::kNameLength, name);
    return p;
}

Packet BuildHandStart(const std::array<OpeningDraw, 3>& draws, std::uint32_t threadIndex) {
    using namespace hand_start;
    Packet p = Frame(cmd::HandStart);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        // Seat bytes go to 16, 17 and 18 and tiles to 20, 24 and 28; no mask is applied to these
        // seat bytes.
        p[kDrawSeats + i] = draws[i].seatBit;
        p[kDrawTiles + kDrawTileStride * i] = draws[i].tileCode;
    }
    // The thread index fills the last four bytes of the frame, 268..271.
    PutLe32(p, kThreadIndex, threadIndex);
    return p;
}

Packet BuildTableStatus(bool shuffleRequested, bool shuffleNow, std::uint32_t multiplier) {
    using namespace table_status;
    Packet p = Frame(cmd::TableStatus);
    p[kForm] = kNormal;
    p[kShuffle] = shuffleRequested ? 1 : 0;
    p[kShuffleNow] = shuffleNow ? 1 : 0;
    PutLe32(p, kMultiplier, multiplier);
    return p;
}

Packet BuildOutOfCoins(std::uint8_t leavingSeatBits, std::uint8_t changeRoomSeatBits) {
    using namespace table_status;
    Packet p = Frame(cmd::TableStatus);
    p[kForm] = kOutOfCoins;
    // The mask keeps only the three low seat bits.
    p[kLeavingSeats] = leavingSeatBits & 0x07;
    p[kChangeRoomSeats] = changeRoomSeatBits & 0x07;
    return p;
}

Packet BuildCallResult(const CallResultFields& f) {
    using namespace call_result;
    Packet p = Frame(cmd::CallResult);
    p[kCaller] = f.callerSeatBit & 0x0F;
    p[kKind] = f.kind;
    p[kRight] = f.right ? 1 : 0;
    p[kAward] = f.award;
    p[kCount] = f.count;
    p[kNextSeat] = f.nextSeatBit & 0x0F;
    p[kQuiet] = f.quiet ? 1 : 0;
    // At most nine tiles are written, at positions 16 through 48.
    PutTiles(p, kTiles, kTileStride, f.tileCodes, kMaxTiles);
    p[kFirstPlace] = f.firstPlace;
    PutLe32(p, kScore, f.score);
    return p;
}

Packet BuildHandOver(const HandOverFields& f) {
    using namespace hand_over;
    Packet p = Frame(cmd::HandOver);
    PutBe32(p, kStake, f.stake);
    p[kEnding] = f.endedByFiveMisses ? kEndedByFiveMisses : 0;
    // The gold-bar form is written as 2.
    p[kCurrency] = f.coins ? kCoins : 2;
    PutTiles(p, kHiddenHand, kHiddenHandStride, f.hiddenHand, kHandTiles);
    for (std::size_t i = 0; i < f.rows.size(); ++i) {
        const HandOverRow& r = f.rows[i];
        p[kRowSeat + i] = r.seatBit;
        PutLe64(p, kRowGame + 8 * i, Magnitude(r.game));
        PutLe64(p, kRowFinal + 8 * i, Magnitude(r.finalScore));
        // The flag is 0 when either score is negative, not only when both are.
        p[kRowNotNegative + i] = (r.game < 0 || r.finalScore < 0) ? 0 : 1;
        p[kRowWinCall + i] = r.rightWinCall ? 1 : 0;
        p[kRowLevel + i] = r.level;
    }
    // The count byte always equals the number of tiles written, capped at nine.
    const std::size_t n = std::min(f.winningTiles.size(), kMaxWinningTiles);
    p[kWinningCount] = static_cast<std::uint8_t>(n);
    PutTiles(p, kWinningTiles, kWinningStride, f.winningTiles, n);
    return p;
}

Packet BuildChatRelay(const ChatRelayFields& f) {
    using namespace chat_relay;
    Packet p = Frame(cmd::ChatRelay);
    p[kSpeaker] = f.speakerSeatBit & 0x0F;
    p[kPhraseList] = f.phraseList;
    p[kTarget] = f.targetSeatBit & 0x0F;
    if (f.phraseList == 2) p[kPhraseList2Mark] = kList2Mark;
    p[kPhraseNumber] = f.phraseNumber;
    // The text is copied as given, without encoding, and cut at 200 bytes; callers pass code page
    // 936 bytes.
    PutBytes(p, kText, f.text, kTextLength);
    SetMsgLength(p, 0);  // a line: never 272, 260 or the chat-code marker
    return p;
}

Packet BuildSystemLine(std::string_view utf8Text) {
    ChatRelayFields f;
    // Cp936Fitting cuts at a character boundary first, so the 200-byte cut in BuildChatRelay never
    // splits a character; every other field keeps its default, and speaker 0 marks the system
    // line.
    f.text = Cp936Fitting(utf8Text, chat_relay::kTextLength);
    return BuildChatRelay(f);
}

}  // namespace zindle::protocol
