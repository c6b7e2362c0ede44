#include "net/socket_events.h"

#include "client/client.h"
#include "net/lobby_window.h"
#include "net/socks5_proxy.h"

namespace zindle::net {

using client::Client;

void OnDataArrival(Client& c, std::span<const std::uint8_t> bytes) {
    if (!c.pump.directRecv) {
        OnProxyBytes(c, bytes);  // no byte of a proxy handshake reaches recvRing
        return;
    }
    for (std::uint8_t b : bytes) {
        if (!c.recvRing.AppendByte(b)) {
            // A full ring means the table can no longer be followed.
            RestoreLobby(c);
            client::EndProgram(c);
        }
    }
    c.pump.recvPending = true;
    c.pump.recvTick = 0;
}

void OnSocketClose(Client& c) {
    // A proxy that hangs up in the middle of the handshake would otherwise leave the
    // player looking at "connecting" with no pump to notice.
    const bool inHandshake = !c.pump.directRecv && c.proxy.proxyStep >= 2 && c.proxy.proxyStep <= 6;
    c.plat.socket.Close();
    if (inHandshake) ProxyHandshakeFailed(c);
}

}  // namespace zindle::net
