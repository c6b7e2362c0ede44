#include "server/watcher_chat.h"

#include "protocol/client_messages.h"
#include "protocol/cp936.h"
#include "protocol/server_messages.h"

namespace zindle::server {

namespace pr = protocol;

namespace {

constexpr const char* kSaid = "说道： ";

int SeatOfBit(std::uint8_t bit) {
    switch (bit) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        default: return -1;
    }
}

// The typed line from `head` (UTF-8) and the watcher's own words (code page 936), cut to
// what a relay holds.
pr::Packet TypedLine(const std::string& head, const std::string& wordsCp936) {
    pr::Cp936 cp;
    pr::ChatRelayFields f;
    f.text = pr::Cp936Fitting(head + cp.Decode(wordsCp936), pr::chat_relay::kTextLength);
    return pr::BuildChatRelay(f);
}

}  // namespace

std::uint8_t SpeakerFor(int receiverSeat) {
    return static_cast<std::uint8_t>(1u << ((receiverSeat + 1) % 3));
}

WatcherChat RouteWatcherChat(const pr::Packet& in, int viewSeat, const std::string& watcherNick,
                             const std::array<std::optional<std::string>, 3>& nicks) {
    WatcherChat route;
    if (viewSeat < 0 || viewSeat > 2) return route;
    // A chat code shows at a seat, and a watcher has none.
    if (pr::MsgLengthOf(in) == pr::chat_relay::kChatCodeMarker) return route;
    const pr::ChatSendRequest req = pr::ReadChatSend(in);

    // The client began the line with the nick of the player it looks from.
    std::string words = req.text;
    if (const auto& view = nicks[static_cast<std::size_t>(viewSeat)]) {
        pr::Cp936 cp;
        const std::string said = cp.Encode(*view + kSaid);
        if (words.compare(0, said.size(), said) == 0) words.erase(0, said.size());
    }
    if (words.find_first_not_of(' ') == std::string::npos) return route;

    const std::string speaker = watcherNick + kWatcherMark;
    if (req.targetSeatBit == 0) {
        route.relay = TypedLine(speaker + kSaid, words);
        route.to = WatcherChat::To::Table;
        return route;
    }
    const int target = SeatOfBit(req.targetSeatBit);
    if (target < 0 || !nicks[static_cast<std::size_t>(target)]) {
        route.privateToNobody = true;
        return route;
    }
    route.relay = TypedLine(speaker + "对你" + kSaid, words);
    route.echo = TypedLine(speaker + "对" + *nicks[static_cast<std::size_t>(target)] + kSaid, words);
    route.targetSeat = target;
    route.to = WatcherChat::To::Private;
    return route;
}

}  // namespace zindle::server
