#pragma once
// The socket's events: arriving bytes go to recvRing (or to the proxy handshake while it
// owns the socket), as many as the ring has room for; the rest wait in the socket and are
// taken as the pump drains the ring. A close during the handshake is reported.

#include <cstdint>
#include <span>

namespace zindle::client { class Client; }

namespace zindle::net {

// The socket has bytes for the client.
void OnDataArrival(client::Client& c);
// Takes what the socket holds into recvRing, as far as it has room; the pump calls it as
// it drains the ring. Nothing happens while the proxy handshake owns the socket.
void PullSocketBytes(client::Client& c);
// Bytes read from the socket that belong in recvRing (they fit: the caller made sure).
void AppendToRing(client::Client& c, std::span<const std::uint8_t> bytes);
void OnSocketClose(client::Client& c);

}  // namespace zindle::net
