/*
 * Answers the lobby's posted messages and rebuilds the connection when the lobby asks for it.
 * OnLobbyMessage dispatches on the message: a state query is answered with InHand or NoHand, a
 * leave order sends the leave when connected and resets the table, and LoggingIn reconnects
 * through ConnectAgain. ConnectAgain goes either directly to the server or through the SOCKS5
 * proxy. Every message, handled or not, ends with NoteChange.
 */
#include "net/lobby_link.h"

#include "client/client.h"
#include "media/picture_ids.h"
#include "net/leave.h"
#include "net/send_packet.h"
#include "net/socks5_proxy.h"
#include "protocol/command_ids.h"

namespace zindle::net {

bool LobbyExists(client::Client& c) { return c.plat.lobby.Find(c.launch.lobbyTitle); }

void RestoreLobby(client::Client& c) {
    if (!c.plat.lobby.Post(c.launch.lobbyTitle, platform::LobbyChannel::kRestore)) client::EndProgram(c);
}

void MinimiseLobby(client::Client& c) {
    if (!c.plat.lobby.Post(c.launch.lobbyTitle, platform::LobbyChannel::kMinimise)) client::EndProgram(c);
}

void PostToLobby(client::Client& c, std::uint32_t message) { c.plat.lobby.Post(c.launch.lobbyTitle, message); }

void ConnectAgain(client::Client& c) {
    auto& s = c.plat.socket;
    c.pump.directRecv = true;
    // The login packet may still be the rejoin request of an earlier reconnection.
    c.loginPacket[protocol::kCommandOffset] = protocol::cmd::Login;
    // Proxy type 0 connects straight to the server and arms the pump's login (loginPending,
    // loginTick). Type 5 hands over to the SOCKS5 handshake, which sends loginPacket itself once
    // the tunnel stands. Any other type connects nothing and only resets the controls below.
    if (c.launch.proxyType == 0) {
        // Both rings are emptied before connecting, so bytes of the old connection are never
        // dispatched on the new one.
        ResetRings(c);
        s.SetRemote(c.launch.serverHost, c.launch.serverPort);
        if (s.State() != platform::TcpSocket::kClosed) s.Close();
        s.Connect();
        c.TimerBong->Start();
        c.pump.loginPending = true;
        c.pump.loginTick = 0;
    } else if (c.launch.proxyType == 5) {
        c.pump.loginPending = false;
        ConnectToSock5Server(c);
    }
    c.buttonLocked[2] = false;
    c.mainForm.Ctl("AnNiu", 2).SetPicture(media::ButtonPic(4, c.mainForm.scaleX));
    c.mainForm.Ctl("Time_Oper").SetVisible(false);
    c.mainForm.Ctl("Number").SetVisible(false);
}

namespace {
void LeaveOnLobbyOrder(client::Client& c) {
    // The leave packet goes out only on a live socket; the reset always runs.
    if (c.plat.socket.State() == platform::TcpSocket::kConnected) {
        c.pump.Disconnect_Flag = false;
        c.pump.watchTick = 0;
        SendLeave(c);
    }
    LeaveAndReset(c);
}
}  // namespace

void OnLobbyMessage(client::Client& c, std::uint32_t message) {
    switch (message) {
        case lobbymsg::InHand:
            // A state query is answered with InHand during a hand and NoHand otherwise, and only
            // when the lobby's window can be found.
            if (LobbyExists(c)) PostToLobby(c, c.data.inHand ? lobbymsg::InHand : lobbymsg::NoHand);
            break;
        case lobbymsg::LoggedIn:
            if (!LobbyExists(c)) break;
            // A login in flight is reported and left alone, and a client in a hand stays.
            // Otherwise the client leaves and confirms with NoHand.
            if (c.pump.loginSent) {
                PostToLobby(c, lobbymsg::LoginUnderWay);
            } else if (c.data.inHand) {
                PostToLobby(c, lobbymsg::InHand);
            } else {
                LeaveOnLobbyOrder(c);
                PostToLobby(c, lobbymsg::NoHand);
            }
            break;
        case lobbymsg::NoHand:
            LeaveOnLobbyOrder(c);
            // The lobby that ordered the leave hears that it happened.
            PostToLobby(c, lobbymsg::NoHand);
            break;
        case lobbymsg::LoggingIn:
            ConnectAgain(c);
            break;
        default:
            break;
    }
    c.NoteChange();
}

}  // namespace zindle::net
