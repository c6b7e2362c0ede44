#include "session/other_exit_choice.h"

#include "client/client.h"
#include "game/hand_reset.h"
#include "net/lobby_window.h"
#include "session/leave.h"
#include "session/reconnection.h"

namespace zindle::session {

namespace {

void BackToLobby(client::Client& c) {
    c.tableState.tableCleared = false;
    LeaveAndReset(c);
    game::ResetHandState(c);
    game::ResetTableView(c);
    c.leaveNotice.Win().SetVisible(false);
    if (!net::LobbyExists(c)) client::EndProgram(c);
    c.tableWindow.Win().SetState(platform::WindowState::Minimised);
    net::RestoreLobby(c);
}

void Stay(client::Client& c) {
    if (c.tableState.inHand) return;
    c.leftTable = true;  // the next start first rebuilds the connection
    // A player who stays after a failed reconnection gets a fresh one on the next drop.
    if (c.reconnect.failed) StopReconnection(c);
    c.tableWindow.Win().SetState(platform::WindowState::Normal);
    c.leaveNotice.Win().SetVisible(false);
}

}  // namespace

void OnOtherExitEvent(client::Client& c, const platform::ControlEvent& e) {
    if (e.kind != platform::EventKind::Click) return;
    if (e.source == &c.leaveNotice.backToLobby) BackToLobby(c);
    if (e.source == &c.leaveNotice.stay) Stay(c);
}

}  // namespace zindle::session
