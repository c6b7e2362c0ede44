/*
 * Sends the leave packet for this client's seat directly on the socket, not through sendRing. It
 * first stops the pump and its timers and clears the countdowns, then waits briefly with events
 * running, then drops the rejoin and shuffle state.
 */
#include "messages/send_leave.h"

#include "client/client.h"
#include "messages/wait_helpers.h"
#include "protocol/builders.h"
#include "ui/shuffle_display.h"

namespace zindle::messages {

void SendLeave(client::Client& c) {
    // Built from the seatBit of entry 0 (this client's seat) before the opponents' names in
    // entries 1 and 2 are cleared.
    const protocol::Packet leave = protocol::BuildReadyOrLeave(c.tableState.custom[0].seatBit, false);
    c.tableState.custom[1].name.clear();
    c.tableState.custom[2].name.clear();
    c.pump.ClearForLeave(c.countdowns);
    c.pumpTimer->Stop();
    c.keepAliveTimer->Stop();
    // The packet goes out only on a connected socket; the wait below runs either way.
    if (c.plat.socket.State() == platform::TcpSocket::kConnected) c.plat.socket.Send(leave);
    // Let the packet leave before anyone closes the socket.
    WaitSeconds(c, c.rejoined ? 0.8 : 0.4);
    c.canRejoin = false;
    ui::HideShuffleDisplay(c);
    c.countdowns.shuffleRequested = false;
}

}  // namespace zindle::messages
