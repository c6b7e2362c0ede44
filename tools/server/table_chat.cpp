#include "server/table_chat.h"

#include "common/quick_phrases.h"
#include "protocol/client_messages.h"
#include "protocol/command_ids.h"
#include "protocol/cp936.h"
#include "protocol/server_messages.h"

namespace zindle::server {

namespace pr = protocol;

namespace {

constexpr const char* kSaid = "说道： ";
constexpr const char* kSaidMark = "说道：";  // the blank after it is the client's habit, not the mark
constexpr const char* kSaidTo = "对";        // "<nick>对<nick>说 ：": a private line sent to the table

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// A public line names its speaker at its start, as every client writes it; a line that
// does not begin with its sender's own nick could pose as anyone (another player, a notice
// of the server), so it gets its sender's name put in front.
std::string HonestPublicText(const std::string& cp936Text, const std::string& senderNick, bool* rewritten) {
    pr::Cp936 cp;
    const std::string nick = cp.Encode(senderNick);
    *rewritten = false;
    if (!nick.empty() && (StartsWith(cp936Text, nick + cp.Encode(kSaidMark)) || StartsWith(cp936Text, nick + cp.Encode(kSaidTo))))
        return cp936Text;
    *rewritten = true;
    return pr::Cp936Fitting(senderNick + kSaid + cp.Decode(cp936Text), pr::chat_relay::kTextLength);
}

std::uint8_t SeatBitOf(int seat) { return static_cast<std::uint8_t>(1u << seat); }

int SeatOfBit(std::uint8_t bit) {
    switch (bit) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        default: return -1;
    }
}

}  // namespace

bool ChatFloodGate::Admit(ChatMs now, bool* firstDropped) {
    while (!times_.empty() && now - times_.front() >= kChatSecondMs) times_.pop_front();
    if (static_cast<int>(times_.size()) >= kChatLinesPerSecond) {
        if (firstDropped) *firstDropped = !dropping_;
        dropping_ = true;
        return false;
    }
    if (firstDropped) *firstDropped = false;
    dropping_ = false;
    times_.push_back(now);
    return true;
}

ChatRoute RouteChat(const pr::Packet& in, int senderSeat, const std::array<bool, 3>& occupied,
                    const std::string& senderNick) {
    ChatRoute route;
    if (senderSeat < 0 || senderSeat > 2) return route;
    if (pr::MsgLengthOf(in) == pr::chat_relay::kChatCodeMarker) {
        // Clients show nothing for a chat code; relayed, it would carry a packet's worth of
        // the sender's bytes to everyone at the table.
        route.chatCode = true;
        return route;
    }
    const pr::ChatSendRequest req = pr::ReadChatSend(in);
    const bool phrase = req.phraseList == 1 || req.phraseList == 2;
    if (req.text.empty() && !phrase) return route;

    pr::ChatRelayFields f;
    f.speakerSeatBit = SeatBitOf(senderSeat);
    if (phrase) {
        f.phraseList = req.phraseList;
        f.phraseNumber = req.phraseNumber;
    }
    f.text = req.text;
    route.quickPhrase = phrase;
    if (req.targetSeatBit == 0) {
        f.text = HonestPublicText(req.text, senderNick, &route.rewritten);
        route.relay = pr::BuildChatRelay(f);
        route.to = ChatRoute::To::Table;
        return route;
    }
    const int target = SeatOfBit(req.targetSeatBit);
    if (target < 0 || target == senderSeat || !occupied[static_cast<std::size_t>(target)]) {
        route.privateToNobody = true;
        return route;
    }
    f.targetSeatBit = SeatBitOf(target);
    route.relay = pr::BuildChatRelay(f);
    route.to = ChatRoute::To::Private;
    route.targetSeat = target;
    return route;
}

int BotPhraseCount(int list) { return static_cast<int>(tools::QuickPhrases(list).size()); }

std::optional<pr::Packet> BotPhrase(int seat, const std::string& nick, int list, int number) {
    const auto phrases = tools::QuickPhrases(list);
    if (seat < 0 || seat > 2 || number < 1 || number > static_cast<int>(phrases.size())) return std::nullopt;
    pr::ChatRelayFields f;
    f.speakerSeatBit = SeatBitOf(seat);
    f.phraseList = static_cast<std::uint8_t>(list);
    f.phraseNumber = static_cast<std::uint8_t>(number);
    // As a client sends it: the speaker's nick, 说道, the phrase.
    f.text = pr::Cp936Fitting(nick + kSaid + std::string(phrases[static_cast<std::size_t>(number - 1)]),
                              pr::chat_relay::kTextLength);
    return pr::BuildChatRelay(f);
}

}  // namespace zindle::server
