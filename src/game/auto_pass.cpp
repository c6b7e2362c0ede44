/*
 * Sends a pass call for the local seat with kind protocol::kCallPass, count 0 and no tiles, then
 * hides the six Operation buttons, every MJ_Oper tile button and the nine MJ_Image tray places.
 */
#include "game/auto_pass.h"

#include "client/client.h"
#include "net/send_packet.h"
#include "protocol/builders.h"

namespace zindle::game {

void AutoPass(client::Client& c) {
    net::SendPacket(c, protocol::BuildPlayerCall(c.data.custom[0].seatBit, protocol::kCallPass, 0, {}));
    for (int i = 0; i < 6; ++i) c.mainForm.Ctl("Operation", i).SetVisible(false);
    for (int k = 0; k < kTileKinds; ++k) c.mainForm.Ctl("MJ_Oper", k).SetVisible(false);
    for (int i = 0; i < 9; ++i) c.mainForm.Ctl("MJ_Image", i).SetVisible(false);
}

}  // namespace zindle::game
