#pragma once
// Reaching the game server through a SOCKS5 proxy (no authentication, or user name and
// password). The handshake owns the socket until the proxy reports the tunnel; every
// reply is read in full before it is acted on, and nothing of the handshake reaches
// recvRing.

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/timer.h"

namespace zindle::client { class Client; }

namespace zindle::net {

inline constexpr int kProxyConnectWaitMs = 10000;

inline constexpr int kProxyHandshakeMs = 10000;

struct ProxyState {
    // Bounds the handshake: a proxy that takes the connection and never answers must not
    // leave the client waiting for ever.
    std::unique_ptr<platform::Timer> deadline;
    std::array<std::uint8_t, 1024> buffer{};
    std::uint32_t writeIndex = 0;  // bytes of the current reply received so far
    int proxyStep = 0;             // 1 greeting due, 2 method reply awaited, 3/4 credentials, 5/6 connect
    // A reconnection tries the proxy again and again; while it runs (failureToldOnce) a
    // failure is told to the player only the first time (failureTold).
    bool failureToldOnce = false;
    bool failureTold = false;
    bool telling = false;  // a failure box is open
};

// Messages to the proxy.
std::vector<std::uint8_t> ProxyGreeting();
// User name and password one byte a character (a character without a single-byte code
// gives 0); each preceded by its length in characters.
std::vector<std::uint8_t> ProxyUserPassword(const std::string& user, std::uint8_t userLen, const std::string& password,
                                            std::uint8_t passwordLen);
// CONNECT to a dotted IPv4 address, or to a host name (address type 3) otherwise.
std::vector<std::uint8_t> ProxyConnectRequest(const std::string& host, std::int16_t port);

// Length of the reply the handshake waits for in `step`, given the bytes so far; nothing
// while too few bytes have arrived to tell.
std::optional<std::size_t> ProxyReplyLength(int step, std::span<const std::uint8_t> received);

// Opens the connection to the proxy (waiting at most 10 s for it) and sends the greeting.
void ConnectToSock5Server(client::Client& c);
// Builds and sends the message of the current step and moves on to the step that awaits its reply.
void SendProxyMessage(client::Client& c);
// Acts on a complete reply in the handshake buffer.
void ProxyHandshakeStep(client::Client& c);
// The proxy closed the connection or the handshake ran out of time before the tunnel stood.
void ProxyHandshakeFailed(client::Client& c);
// Socket bytes while the handshake owns the socket.
void OnProxyBytes(client::Client& c, std::span<const std::uint8_t> bytes);

}  // namespace zindle::net
