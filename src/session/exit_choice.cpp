#include "session/exit_choice.h"

#include "client/client.h"
#include "game/hand_reset.h"
#include "net/lobby_window.h"
#include "session/leave.h"
#include "ui/table_unload.h"

namespace zindle::session {

void LeaveAndEnd(client::Client& c) {
    // Away with the dialog first: a second press while the leave packet goes out (the
    // waits below process events) would send another.
    c.exitDialog.Win().SetVisible(false);
    SendLeaveIfConnected(c);
    c.tableState.tableCleared = false;
    LeaveAndReset(c);
    game::ResetHandState(c);
    game::ResetTableView(c);
    auto& socket = c.plat.socket;
    // The leave packet went straight to the socket; the program ends only once the socket
    // has written it and closed, so the server never keeps a player who left.
    c.plat.waits.WaitUntil(
        [&] {
            const int state = socket.State();
            return c.ended || state == platform::TcpSocket::kClosed || state == platform::TcpSocket::kError;
        },
        kCloseWaitMs);
    client::ThrowIfEnded(c);
    if (net::LobbyExists(c)) {
        c.tableWindow.Win().SetState(platform::WindowState::Minimised);
        net::RestoreLobby(c);
    }
    ui::UnloadTable(c);
}

void OnExitDialogEvent(client::Client& c, const platform::ControlEvent& e) {
    // A click the screen delivers after the dialog was put away is no answer.
    if (e.kind != platform::EventKind::Click || !c.exitDialog.Win().Visible()) return;
    if (e.source == &c.exitDialog.leave) LeaveAndEnd(c);
    if (e.source == &c.exitDialog.stay) c.exitDialog.Win().SetVisible(false);
}

}  // namespace zindle::session
