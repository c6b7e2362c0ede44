/*
 * Leaves a table in two steps. SendLeave tells the server directly on the socket. LeaveAndReset
 * closes the connection, returns every seat, score, control and flag to its starting values, and
 * minimises the main window. Both clear the pump's pending send, receive and login flags and both
 * countdowns through ClearPumpFlags. On a lobby's order, a connected client runs SendLeave before
 * LeaveAndReset.
 */
#include "net/leave.h"

#include "client/client.h"
#include "ui/hero_window.h"
#include "net/pump.h"
#include "messages/wait_helpers.h"
#include "protocol/builders.h"

namespace zindle::net {

namespace {
void ClearPumpFlags(client::Client& c) {
    auto& p = c.pump;
    p.sendPending = false;
    p.recvPending = false;
    p.loginPending = false;
    p.Disconnect_Flag = false;
    p.watchTick = 0;
    c.countdowns.turnCountdownOn = false;
    c.countdowns.nextHandCountdownOn = false;
}
}  // namespace

void SendLeave(client::Client& c) {
    // Built from this client's seatBit before the opponents' names are cleared.
    const protocol::Packet leave = protocol::BuildReadyOrLeave(c.data.custom[0].seatBit, false);
    c.data.custom[1].name.clear();
    c.data.custom[2].name.clear();
    ClearPumpFlags(c);
    c.TimerBong->Stop();
    c.TimerKeepAlive->Stop();
    if (c.plat.socket.State() == platform::TcpSocket::kConnected) c.plat.socket.Send(leave);
    // Let the packet leave before anyone closes the socket.
    messages::WaitSeconds(c, c.rejoined ? 0.8 : 0.4);
    c.g_bCanRecon = false;
    HideShuffleDisplay(c);
    c.countdowns.shuffleRequested = false;
}

void LeaveAndReset(client::Client& c) {
    auto& f = c.mainForm;
    c.data.inHand = false;
    c.buttonLocked[2] = true;

    c.countdowns.awardShowing = false;
    c.countdowns.resultPause = false;
    ClearPumpFlags(c);

    c.TimerBong->Stop();
    c.TimerKeepAlive->Stop();
    // The keep-alive interval returns to 5000 ms while its timer is stopped, ready for the next
    // connection.
    c.TimerKeepAlive->SetInterval(5000);
    c.data.settling = false;

    f.Ctl("Sysmsg", 0).Clear();
    f.Ctl("Sysmsg", 1).Clear();

    c.plat.socket.Close();
    // With loginSent cleared, a later LoggedIn query from the lobby is answered by the hand state
    // instead of LoginUnderWay.
    c.pump.loginSent = false;
    // A socket that never leaves the connected state must not hang the client.
    c.plat.waits.WaitUntil(
        [&] { return c.ended || c.plat.socket.State() != platform::TcpSocket::kConnected; }, kCloseWaitMs);
    client::ThrowIfEnded(c);

    // Every seat, including the client's own at index 0, loses its name, seatBit and detail
    // record, and its portrait, labels, ready mark and speech mark.
    for (int s = 0; s < game::kSeats; ++s) {
        const auto i = static_cast<std::size_t>(s);
        f.Ctl("Tou", s).SetPicture(0);
        f.Ctl("Nid", s).SetCaption("");
        f.Ctl("Cash", s).SetCaption("");
        f.Ctl("Level", s).SetCaption("");
        c.data.custom[i].name.clear();
        c.data.custom[i].seatBit = 0;
        c.data.Detail[i] = game::DetailRec{};
        f.Ctl("OK", s).SetVisible(false);
        f.Ctl("Speak", s).SetVisible(false);
    }
    c.data.inHand = false;
    c.firstStart = true;

    f.Ctl("backCai").SetVisible(false);
    for (int i = 0; i < 13; ++i) f.Ctl("MJ_Cai", i).SetVisible(false);
    c.data.juNum = 0;
    ui::ClearScoreWindows(c);
    c.data.zongFen.fill(0);
    c.data.xiaoJi.fill(0);
    c.data.zuiZhongFen.fill(0);
    c.Information.Win().SetVisible(false);

    f.Ctl("Chat").SetText("");
    f.Win().SetState(platform::WindowState::Minimised);

    auto& wealth = f.Ctl("lbwealth");
    wealth.SetCaption("0");
    wealth.SetVisible(false);
    f.Ctl("Imgwealth").SetVisible(false);
    // The wealth badge ends hidden with caption "0", and the multipliers are zeroed with it.
    c.data.wealthMutiple.fill(0);
}

}  // namespace zindle::net
