#pragma once
// The server's verdict on a turn's call and the hand-over of the turn (CallResult, 6):
// the call shown with its sound and animation, the caller's new score, an award, the
// tile kinds already called greyed, and the next turn opened for the local player or
// marked at another seat.

#include "protocol/packet.h"

namespace zindle::client { class Client; }

namespace zindle::messages {

// A packet that names no valid seat, a tile outside the three suits, more tiles than the
// table has pictures for, or places outside the hidden hand is ignored as a whole.
void CallResult(client::Client& c, const protocol::Packet& p);

}  // namespace zindle::messages
