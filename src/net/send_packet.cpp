/*
 * Queues outgoing packets into sendRing and raises the pump's send flag with its tick reset;
 * writing them to the socket is left to the pump.
 */
#include "net/send_packet.h"

#include "client/client.h"
#include "protocol/builders.h"
#include "protocol/command_ids.h"

namespace zindle::net {

bool SendPacket(client::Client& c, protocol::Packet packet) {
    if (protocol::CommandOf(packet) == protocol::cmd::ChatSend) {
        // A chat packet takes pendingChatText and empties it, so a second chat send without new
        // text is dropped and returns false.
        if (c.pendingChatText.empty()) return false;
        protocol::WriteChatText(packet, c.pendingChatText);
        c.pendingChatText.clear();
    }
    protocol::SetEchoTag(packet, c.echoTag);
    // The echo tag is written before the append, so a refused packet changes nothing but its own
    // copy.
    if (!c.sendRing.AppendPacket(packet)) return false;
    c.pump.sendPending = true;
    c.pump.sendTick = 0;
    return true;
}

void ResetRings(client::Client& c) {
    c.sendRing.Reset();
    c.recvRing.Reset();
}

}  // namespace zindle::net
