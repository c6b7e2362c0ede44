#include "session/reconnection.h"

#include "client/client.h"
#include "net/send_packet.h"
#include "net/socks5_proxy.h"
#include "protocol/builders.h"
#include "ui/leave_notice.h"

namespace zindle::session {

void StartReconnection(client::Client& c) {
    auto& r = c.reconnect;
    if (r.loaded) return;
    r = ReconnectState{};
    r.loaded = true;
    // Up to 21 attempts through a proxy that is gone would each say so: the player hears
    // it once for the whole reconnection.
    c.proxy.failureToldOnce = true;
    c.proxy.failureTold = false;
    c.reconnectTimer->Start();
    c.rejoinTimer->Stop();
}

void StopReconnection(client::Client& c) {
    c.reconnectTimer->Stop();
    c.rejoinTimer->Stop();
    c.reconnect.loaded = false;
    c.proxy.failureToldOnce = false;
}

void TimerReconnectTick(client::Client& c) {
    auto& r = c.reconnect;
    if (--r.remainingSeconds < 1) {
        c.reconnectTimer->Stop();
        r.remainingSeconds = 0;
        c.rejoinTimer->Start();
    }
}

void TimerCountTick(client::Client& c) {
    auto& r = c.reconnect;
    // The tick may come inside an attempt (its wait for the proxy, its failure box): that
    // attempt is not over, and attempts never overlap.
    if (r.attempting || c.proxy.telling) return;
    if (c.plat.socket.State() == platform::TcpSocket::kConnected) {
        // Through a proxy the attempt is over once the tunnel stands, not when the proxy
        // took the connection.
        if (c.pump.directRecv) StopReconnection(c);
        return;
    }
    if (r.attempts < kMaxRejoinAttempts) {
        ++r.attempts;
        r.attempting = true;
        struct Done {
            ReconnectState& r;
            ~Done() { r.attempting = false; }
        } done{r};
        TryRejoin(c);
        return;
    }
    c.rejoinTimer->Stop();
    r.failed = true;
    c.tableState.inHand = false;
    ui::ShowLeaveNotice(c, "重连失败，请检查您的网络！");
}

void TryRejoin(client::Client& c) {
    auto& f = c.tableWindow;
    f.strip[0].Clear();
    f.strip[1].Clear();
    f.strip[0].AddLine("正在重新连接服务器...");

    // The login packet becomes the rejoin request and stays so until a lobby order.
    c.loginPacket = protocol::MakeRejoinRequest(c.loginPacket, c.echoTag, c.threadIndex);

    c.pump.directRecv = true;
    c.plat.socket.Close();
    // The new connection's frames start at its own first byte: nothing of the broken one
    // (half a packet, packets queued for it) may shift or precede them.
    net::ResetRings(c);
    if (c.launch.proxyType == 0) {
        c.plat.socket.Connect();
        c.pump.loginPending = true;
        c.pump.loginTick = 0;
    } else if (c.launch.proxyType == 5) {
        c.pump.loginPending = false;
        net::ConnectToSock5Server(c);
    }
}

}  // namespace zindle::session
