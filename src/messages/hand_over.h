#pragma once
// The end of a hand (HandOver, 9): the turn controls cleared, the hidden hand and its
// winning tiles laid open, the settlement, and the pause before the next hand.

#include "protocol/packet.h"

namespace zindle::client { class Client; }

namespace zindle::messages {

// A packet whose rows name no valid seat, or whose hidden hand or winning tiles hold a
// code outside the three suits, is ignored as a whole. Of more than nine winning tiles the
// first nine are shown (the table has nine places for them).
void HandOver(client::Client& c, const protocol::Packet& p);

}  // namespace zindle::messages
