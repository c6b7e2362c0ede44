#pragma once
// The single entry point of every received packet: keeps its echoTag and runs the
// handler of its command id. Ids without a handler are ignored.

#include "protocol/packet.h"

namespace zindle::client { class Client; }

namespace zindle::messages {

void DispatchPacket(client::Client& c, const protocol::Packet& p);

// A ChatRelay whose msgLength is 272 or 260 is no chat text and is dropped.
bool IsChatText(const protocol::Packet& p);

}  // namespace zindle::messages
