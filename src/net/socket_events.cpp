#include "net/socket_events.h"

#include <array>

#include "client/client.h"
#include "net/lobby_window.h"
#include "net/socks5_proxy.h"

namespace zindle::net {

using client::Client;

namespace {

// One read at a time; a ring's worth comes in a few of them.
constexpr std::size_t kReadChunk = 4096;

// Reads what fits into the ring; returns whether anything was read.
bool FillRing(Client& c) {
    bool any = false;
    std::array<std::uint8_t, kReadChunk> chunk;  // only the bytes read are used
    while (c.recvRing.Room() > 0 && c.plat.socket.Available() > 0) {
        const std::size_t want = std::min<std::size_t>(chunk.size(), c.recvRing.Room());
        const std::size_t n = c.plat.socket.Read(std::span(chunk.data(), want));
        if (n == 0) break;
        c.recvRing.Append(std::span<const std::uint8_t>(chunk.data(), n));
        any = true;
    }
    if (any) c.pump.recvPending = true;
    return any;
}

}  // namespace

void AppendToRing(Client& c, std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    const bool backlog = c.recvRing.HasPacket();
    c.recvRing.Append(bytes);
    c.pump.recvPending = true;
    // New bytes after a quiet spell wait a tick before they are dispatched; a backlog goes
    // on draining a packet a tick.
    if (!backlog) c.pump.recvTick = 0;
}

void OnDataArrival(Client& c) {
    if (!c.pump.directRecv) {
        // No byte of a proxy handshake reaches recvRing; what follows the tunnel's reply
        // does, and the ring was emptied when the proxy connection began.
        std::array<std::uint8_t, kReadChunk> chunk{};
        while (!c.pump.directRecv && c.plat.socket.Available() > 0) {
            const std::size_t want = std::min<std::size_t>(chunk.size(), c.recvRing.Room());
            const std::size_t n = c.plat.socket.Read(std::span(chunk.data(), want));
            if (n == 0) return;
            OnProxyBytes(c, std::span<const std::uint8_t>(chunk.data(), n));
        }
        if (!c.pump.directRecv) return;
    }
    const bool backlog = c.recvRing.HasPacket();
    if (FillRing(c) && !backlog) c.pump.recvTick = 0;
}

void PullSocketBytes(Client& c) {
    if (!c.pump.directRecv) return;
    FillRing(c);
}

void OnSocketClose(Client& c) {
    // A proxy that hangs up in the middle of the handshake would otherwise leave the
    // player looking at "connecting" with no pump to notice.
    const bool inHandshake = !c.pump.directRecv && c.proxy.proxyStep >= 2 && c.proxy.proxyStep <= 6;
    if (!inHandshake) {
        // What the server sent before it closed still counts: take what fits now, and
        // leave the rest readable for the pump unless there is none.
        PullSocketBytes(c);
        if (c.plat.socket.Available() > 0) return;
    }
    c.plat.socket.Close();
    if (inHandshake) ProxyHandshakeFailed(c);
}

}  // namespace zindle::net
