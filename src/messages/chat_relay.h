#pragma once
// A chat line from the table (ChatRelay, 19): a seat's chat code (ignored), a line of the
// server's, or a player's line or quick phrase, handed to the chat display.

#include "protocol/packet.h"

namespace zindle::client { class Client; }

namespace zindle::messages {

// A packet naming a speaker or addressee that is no seat is ignored as a whole.
void ShowChatRelay(client::Client& c, const protocol::Packet& p);

}  // namespace zindle::messages
