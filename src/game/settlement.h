#pragma once
// The settlement of a hand: the score board's lines, the players' running values, the
// level names, the results file and the pause before the next hand. The server computes
// every score; the client only shows and adds up what it was told.

#include <string>

#include "protocol/packet.h"

namespace zindle::client {
class Client;
}

namespace zindle::game {

// The name of level n (1..40); "" for any other n.
std::string LevelName(int n);

// `text` padded with spaces on the right to `width` characters (never cut).
std::string PadRight(const std::string& text, std::size_t width);

// Settles the hand of a HandOver packet whose rows name valid seats. A value the client
// cannot settle with ends the program after a message ("算分错误").
void Settle(client::Client& c, const protocol::Packet& p);

}  // namespace zindle::game
