#pragma once
// Chat at a table, as the server relays it: who may speak, how often, and who hears what.
// Kept apart from the server core, which only feeds it the sender's seat and the table.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "protocol/packet.h"

namespace zindle::server {

using ChatMs = std::int64_t;

// A player may send this many lines within any second; the rest are dropped.
inline constexpr int kChatLinesPerSecond = 3;
inline constexpr ChatMs kChatSecondMs = 1000;
// Bots answer a player's quick phrase now and then, and banter after a right call.
inline constexpr int kBotAnswerPercent = 50;
inline constexpr int kBotBanterPercent = 25;

class ChatFloodGate {
public:
    // Whether a line sent at `now` may pass. `firstDropped` tells the caller that this is the
    // first line dropped since lines last passed, so that a flood is logged once.
    bool Admit(ChatMs now, bool* firstDropped = nullptr);

private:
    std::deque<ChatMs> times_;
    bool dropping_ = false;
};

// What becomes of a ChatSend from the player in `senderSeat` (0..2).
struct ChatRoute {
    enum class To { Table, Private, Nobody };
    To to = To::Nobody;
    int targetSeat = -1;        // for a private line
    protocol::Packet relay{};   // what the receivers get (the echo tag is the sender's to set)
    bool quickPhrase = false;   // a phrase of list 1 or 2, for the bots to answer
    bool privateToNobody = false;  // a private line whose addressee is not at the table
    bool chatCode = false;         // a chat code (msgLength 2305), dropped
    bool rewritten = false;        // a public line that did not name its sender, given its name
};

// A chat code (msgLength 2305) goes nowhere; a line is rebuilt from its cleaned text and goes
// to the table, or (byte 11 naming another occupied seat) to that player and the sender only.
// Byte 6 always names the sender's own seat. A line to the table must begin with the
// sender's nick (UTF-8 `senderNick`) and 说道： (or 对, a private line sent to the table);
// any other gets "<nick>说道： " put in front, so that nobody speaks in another's name or
// as the server. A private line to an empty seat, to oneself or to no seat bit, and an
// empty line, go nowhere.
ChatRoute RouteChat(const protocol::Packet& in, int senderSeat, const std::array<bool, 3>& occupied,
                    const std::string& senderNick);

// A bot's quick phrase: phrase `number` (from 1) of list 1 or 2 as chat.ini ships it, said by
// `nick` from seat `seat`; nothing for a phrase that does not exist.
std::optional<protocol::Packet> BotPhrase(int seat, const std::string& nick, int list, int number);
// How many phrases list 1 or 2 holds.
int BotPhraseCount(int list);

}  // namespace zindle::server
