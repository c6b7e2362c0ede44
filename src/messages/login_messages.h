#pragma once
// The server's answers that decide whether the client may stay at the table.

#include <string>

#include "protocol/packet.h"

namespace zindle::client { class Client; }

namespace zindle::messages {

void LoginReply(client::Client& c, const protocol::Packet& p);
void RejoinReply(client::Client& c, const protocol::Packet& p);
void ForcedLeave(client::Client& c, const protocol::Packet& p);
// Ends the stay at the table: seats emptied, socket closed, the secondary exit dialog up.
void LeaveTable(client::Client& c);

// Only web addresses are navigated; anything else from the server is ignored.
bool IsWebAddress(const std::string& url);

}  // namespace zindle::messages
