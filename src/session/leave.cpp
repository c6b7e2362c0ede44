#include "session/leave.h"

#include "chat/chat_window.h"
#include "chat/speech_bubble.h"
#include "client/client.h"
#include "game/hero_window.h"
#include "messages/send_leave.h"
#include "protocol/builders.h"
#include "session/reconnection.h"
#include "ui/shuffle_display.h"

namespace zindle::session {

void SendLeaveIfConnected(client::Client& c) {
    if (c.plat.socket.State() != platform::TcpSocket::kConnected) return;
    c.pump.Disconnect_Flag = false;
    c.pump.watchTick = 0;
    messages::SendLeave(c);
}

void LeaveAndReset(client::Client& c) {
    auto& f = c.tableWindow;
    c.tableState.inHand = false;
    // The next table is cleared and announced when it fills, like the first one.
    c.tableState.tableCleared = false;
    c.buttonLocked[windows::kStartButton] = true;

    c.countdowns.awardShowing = false;
    c.countdowns.resultPause = false;
    c.pump.ClearForLeave(c.countdowns);

    c.pumpTimer->Stop();
    c.keepAliveTimer->Stop();
    c.keepAliveTimer->SetInterval(protocol::kKeepAliveIntervalMs);
    // A reconnection still running, or failed and waiting for the player, belongs to the
    // table being left (a client told to leave while it tries to get back must not rejoin
    // the table it was taken away from); the next table's drops get a fresh one.
    StopReconnection(c);
    c.canRejoin = false;
    c.tableState.settling = false;

    f.strip[0].Clear();
    f.strip[1].Clear();

    c.plat.socket.Close();
    c.pump.loginSent = false;
    // A socket that never leaves the connected state must not hang the client.
    c.plat.waits.WaitUntil(
        [&] { return c.ended || c.plat.socket.State() != platform::TcpSocket::kConnected; }, kCloseWaitMs);
    client::ThrowIfEnded(c);

    for (int s = 0; s < game::kSeats; ++s) {
        const auto i = static_cast<std::size_t>(s);
        f.portraits[s].SetPicture(0);
        f.nicks[s].SetCaption("");
        f.coins[s].SetCaption("");
        f.levels[s].SetCaption("");
        c.tableState.custom[i].name.clear();
        c.tableState.custom[i].seatBit = 0;
        c.tableState.Detail[i] = game::DetailRec{};
        f.readyMarks[s].SetVisible(false);
        f.speakPictures[s].SetVisible(false);
    }
    chat::History(c).Clear();
    // The next table counts its players from none, so that its third arrival brings the
    // window forward and announces the start.
    c.playerCount = 0;
    c.tableState.inHand = false;
    c.firstStart = true;

    // A seat change under way belongs to the table being left.
    ui::HideShuffleDisplay(c);
    f.handTray.SetVisible(false);
    for (int i = 0; i < 13; ++i) f.hiddenHand[i].SetVisible(false);
    chat::CloseBubbles(c);
    c.tableState.juNum = 0;
    game::ClearScoreWindows(c);
    c.tableState.zongFen.fill(0);
    c.tableState.xiaoJi.fill(0);
    c.tableState.zuiZhongFen.fill(0);
    c.playerCard.Win().SetVisible(false);

    f.chatBox.SetText("");
    f.Win().SetState(platform::WindowState::Minimised);

    auto& wealth = f.wealthLabel;
    wealth.SetCaption("0");
    wealth.SetVisible(false);
    f.wealthBadge.SetVisible(false);
    c.tableState.wealthMutiple.fill(0);
}

}  // namespace zindle::session
