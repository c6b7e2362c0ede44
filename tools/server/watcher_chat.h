#pragma once
// Chat from a watcher. A watcher's client writes its lines as if it were the player whose
// seat it looks from (that player's nick, then 说道), and a client turns its own nick into
// 你 in any line whose speaker seat is its own. So the server rewrites a watcher's line to
// name the watcher, and gives each receiver a speaker seat that is not the receiver's own:
// every client then shows the line as the server wrote it.

#include <array>
#include <optional>
#include <string>

#include "protocol/packet.h"

namespace zindle::server {

// Put before the words of a watcher's line: "<nick>（旁观）说道： ".
inline constexpr const char* kWatcherMark = "（旁观）";

struct WatcherChat {
    enum class To { Table, Private, Nobody };
    To to = To::Nobody;
    int targetSeat = -1;         // a private line's addressee
    // For the table, and for a private line its addressee ("对你"); the speaker seat byte
    // is the receiver's to set (SpeakerFor).
    protocol::Packet relay{};
    protocol::Packet echo{};      // a private line as its writer sees it ("对<nick>")
    bool privateToNobody = false;  // addressed to an empty seat or to no seat bit
};

// nicks: the seated players' nicks by seat (UTF-8), nothing for an empty seat. viewSeat:
// the seat the watcher looks from (0..2). A chat code and an empty line go nowhere; a
// quick phrase goes as a typed line, since no seat said it.
WatcherChat RouteWatcherChat(const protocol::Packet& in, int viewSeat, const std::string& watcherNick,
                             const std::array<std::optional<std::string>, 3>& nicks);

// A speaker seat bit for a relay to a receiver looking from `receiverSeat`: never its own.
std::uint8_t SpeakerFor(int receiverSeat);

}  // namespace zindle::server
