#pragma once
// The start of a hand (the deal) and the table's status between hands.

#include "protocol/packet.h"

namespace zindle::client { class Client; }

namespace zindle::messages {

// The deal animation of a hand start.
inline constexpr int kDealAnimation = 149;

void HandStart(client::Client& c, const protocol::Packet& p);
void TableStatus(client::Client& c, const protocol::Packet& p);

}  // namespace zindle::messages
