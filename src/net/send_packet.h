#pragma once
#include "protocol/packet.h"

namespace zindle::client { class Client; }

namespace zindle::net {

// The one way to queue a packet: completes a chat packet's text from pendingChatText,
// writes echoTag and appends the frame to sendRing. A chat packet without pending text
// is dropped; when sendRing has no room the packet is refused (queued ones are kept).
// Returns whether the packet was queued.
bool SendPacket(client::Client& c, protocol::Packet packet);

// Empties both rings.
void ResetRings(client::Client& c);

}  // namespace zindle::net
