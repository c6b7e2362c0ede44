#include "session/lobby_link.h"

#include "client/client.h"
#include "game/hand_reset.h"
#include "media/picture_ids.h"
#include "net/lobby_window.h"
#include "net/send_packet.h"
#include "net/socks5_proxy.h"
#include "protocol/command_ids.h"
#include "session/leave.h"
#include "session/reconnection.h"

namespace zindle::session {

void ConnectAgain(client::Client& c) {
    auto& s = c.plat.socket;
    c.pump.directRecv = true;
    // The lobby closes the connection on purpose: that is no drop. The watch waits for the
    // new login to go out (the login step turns it on again), however long the new
    // connection takes, and a reconnection under way gives way to this one.
    c.pump.Disconnect_Flag = false;
    c.pump.watchTick = 0;
    if (c.reconnect.loaded) StopReconnection(c);
    // Keep-alives belong to a connection that logged in; the new one's login reply starts
    // them again. Queued meanwhile, one would reach the server ahead of the login.
    c.keepAliveTimer->Stop();
    // The login packet may still be the rejoin request of an earlier reconnection.
    c.loginPacket[protocol::kCommandOffset] = protocol::cmd::Login;
    if (c.launch.proxyType == 0) {
        net::ResetRings(c);
        s.SetRemote(c.launch.serverHost, c.launch.serverPort);
        if (s.State() != platform::TcpSocket::kClosed) s.Close();
        s.Connect();
        c.pumpTimer->Start();
        c.pump.loginPending = true;
        c.pump.loginTick = 0;
    } else if (c.launch.proxyType == 5) {
        c.pump.loginPending = false;
        net::ConnectToSock5Server(c);
    }
    c.buttonLocked[windows::kStartButton] = false;
    c.tableWindow.bar[2].SetPicture(media::ButtonPic(4, c.tableWindow.scaleX));
    c.tableWindow.clock.SetVisible(false);
    c.tableWindow.countdown.SetVisible(false);
}

void SitDownAgain(client::Client& c) {
    c.leftTable = false;
    c.pumpTimer->Stop();
    c.leaveNotice.Win().SetVisible(false);
    c.tableState.tableCleared = false;
    LeaveAndReset(c);
    game::ResetHandState(c);
    game::ResetTableView(c);
    // The player asked to play on from the table view: a new connection and login, as
    // the lobby's order to sit down again would start, and the table stays up.
    ConnectAgain(c);
    c.tableWindow.Win().SetState(platform::WindowState::Normal);
}

namespace {
void LeaveOnLobbyOrder(client::Client& c) {
    SendLeaveIfConnected(c);
    LeaveAndReset(c);
}
}  // namespace

void LeaveAndExit(client::Client& c) {
    // Nobody is left to hand the player back to. A seat left without a word would be
    // held for the player, and the others would wait for him.
    SendLeaveIfConnected(c);
    client::EndProgram(c);
}

void OnLobbyMessage(client::Client& c, std::uint32_t message) {
    switch (message) {
        case net::lobbymsg::InHand:
            if (net::LobbyExists(c)) net::PostToLobby(c, c.tableState.inHand ? net::lobbymsg::InHand : net::lobbymsg::NoHand);
            break;
        case net::lobbymsg::LoggedIn:
            if (!net::LobbyExists(c)) break;
            if (c.pump.loginSent) {
                net::PostToLobby(c, net::lobbymsg::LoginUnderWay);
            } else if (c.tableState.inHand) {
                net::PostToLobby(c, net::lobbymsg::InHand);
            } else {
                LeaveOnLobbyOrder(c);
                net::PostToLobby(c, net::lobbymsg::NoHand);
            }
            break;
        case net::lobbymsg::NoHand:
            LeaveOnLobbyOrder(c);
            // The lobby that ordered the leave hears that it happened.
            net::PostToLobby(c, net::lobbymsg::NoHand);
            break;
        case net::lobbymsg::LoggingIn:
            ConnectAgain(c);
            break;
        default:
            break;
    }
    c.NoteChange();
}

}  // namespace zindle::session
