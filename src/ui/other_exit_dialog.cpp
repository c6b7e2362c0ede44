#include "ui/other_exit_dialog.h"

#include "client/client.h"
#include "game/hand_reset.h"
#include "media/background_ids.h"
#include "net/leave.h"
#include "net/lobby_link.h"
#include "net/reconnection.h"

namespace zindle::ui {

using platform::ControlKind;

OtherExitDialog::OtherExitDialog() {
    window_.SetCaption("退出");
    window_.SetGeometry({0, 0, 295, 163});  // 4,425 x 2,445 twips
    window_.SetVisible(false);
    auto& back = window_.Add("Picture", ControlKind::Picture);
    back.SetGeometry({0, 0, 295, 163});
    back.SetBackColor(0x1E3A2C);
    back.SetPicture(media::kNoticeDialog);
    auto& text = window_.Add("Label1", ControlKind::Label);
    text.SetGeometry({20, 40, 255, 60});
    text.SetForeColor(0xFFF4C0);
    text.SetFontSize(11);
    // The two buttons are drawn on the background; these are their click areas.
    window_.Add("imgOK", ControlKind::Image).SetGeometry({36, 118, 100, 30});
    window_.Add("imgCancel", ControlKind::Image).SetGeometry({159, 118, 100, 30});
}

void ShowOtherExit(client::Client& c, const std::string& text) {
    auto& w = c.frmOtherExit.Win();
    w.At("Label1").SetCaption(text);
    w.SetTopMost(true);
    w.CentreOn(c.mainForm.Win());
    w.SetVisible(true);
}

namespace {

void BackToLobby(client::Client& c) {
    c.data.tableCleared = false;
    net::LeaveAndReset(c);
    game::ResetHandState(c);
    game::ResetTableView(c);
    c.frmOtherExit.Win().SetVisible(false);
    if (!net::LobbyExists(c)) client::EndProgram(c);
    c.mainForm.Win().SetState(platform::WindowState::Minimised);
    net::RestoreLobby(c);
}

void Stay(client::Client& c) {
    if (c.data.inHand) return;
    c.leftTable = true;  // the next start first rebuilds the connection
    // A player who stays after a failed reconnection gets a fresh one on the next drop.
    if (c.reconnect.failed) net::StopReconnection(c);
    c.mainForm.Win().SetState(platform::WindowState::Normal);
    c.frmOtherExit.Win().SetVisible(false);
}

}  // namespace

void OnOtherExitEvent(client::Client& c, const platform::ControlEvent& e) {
    if (e.kind != platform::EventKind::Click) return;
    if (e.control == "imgOK") BackToLobby(c);
    if (e.control == "imgCancel") Stay(c);
}

}  // namespace zindle::ui
