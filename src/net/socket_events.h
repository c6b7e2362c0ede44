#pragma once
// The socket's events: arriving bytes go to recvRing (or to the proxy handshake while it
// owns the socket), and a close during the handshake is reported.

#include <cstdint>
#include <span>

namespace zindle::client { class Client; }

namespace zindle::net {

void OnDataArrival(client::Client& c, std::span<const std::uint8_t> bytes);
void OnSocketClose(client::Client& c);

}  // namespace zindle::net
