#include "session/pump.h"

#include <cstdint>

#include "client/client.h"
#include "game/hand_reset.h"
#include "game/prediction.h"
#include "media/picture_ids.h"
#include "media/sound_effects.h"
#include "messages/dispatcher.h"
#include "net/lobby_window.h"
#include "net/send_packet.h"
#include "net/socket_events.h"
#include "protocol/builders.h"
#include "protocol/command_ids.h"
#include "session/leave.h"
#include "session/reconnection.h"
#include "ui/shuffle_display.h"
#include "windows/table_window.h"
#include "web/web_panels.h"

namespace zindle::session {

namespace {

using client::Client;

constexpr int kSoundTick = 8;

// A one-second countdown step is due when its flag is on, the client is at the table and
// a second has passed since its reference time; being due moves the reference to now.
bool Due(Client& c, bool flag, double& ref) {
    if (!flag || !c.pump.inTable) return false;
    const double now = c.plat.clock.NowSeconds();
    if (now - ref < 1.0) return false;
    ref = now;
    return true;
}

void ShowCountdown(Client& c, platform::Control& number, bool front) {
    number.SetCaption(std::to_string(c.tableState.operTimer));
    number.SetForeColor(c.tableState.operTimer < 6 ? platform::kRed : platform::kGreen);
    if (front) {
        c.tableWindow.Win().BringToFront(number);
        number.SetVisible(true);
    }
}

void AwardStep(Client& c) {
    auto& cd = c.countdowns;
    if (!Due(c, cd.awardShowing, cd.awardRef)) return;
    if (--cd.awardSeconds < 1) {
        c.tableWindow.awardBanner.SetVisible(false);
        cd.awardSeconds = 0;
        cd.awardShowing = false;
    }
}

void ResultPauseStep(Client& c) {
    auto& cd = c.countdowns;
    if (!Due(c, cd.resultPause, cd.resultRef)) return;
    auto& win = c.tableWindow.Win();
    auto& number = c.tableWindow.countdown;
    number.SetVisible(false);
    win.SendToBack(number);
    if (--cd.resultSeconds >= 1) return;

    auto& t = c.tableState;
    for (int i = 0; i < 9; ++i) c.tableWindow.trayTiles[i].SetVisible(false);
    cd.resultSeconds = 0;
    cd.resultPause = false;
    t.clickCount = 0;
    for (int i = 0; i < 9; ++i) t.chosenKinds[static_cast<std::size_t>(i)] = 0;
    if (t.myTurn) {
        t.chosenKinds.fill(0);
        t.predictMode = 1;
        for (int i = 0; i < 6; ++i) {
            auto& op = c.tableWindow.operations[i];
            if (i == 4 || i == 5) {
                op.SetPicture(media::OperationPic(i == 4 ? 7 : 10));
                op.SetEnabled(true);
            }
            op.SetVisible(true);
            win.BringToFront(op);
        }
        t.canOperate = true;
    }
    t.operTimer = game::kTurnSeconds;
}

void FlushStep(Client& c) {
    auto& p = c.pump;
    if (p.sendTick < 1 || !p.sendPending) return;
    if (!c.sendRing.HasPacket()) {
        p.sendPending = false;
    } else if (c.plat.socket.State() == platform::TcpSocket::kConnected) {
        const protocol::Packet packet = c.sendRing.Take();
        c.plat.socket.Send(packet);
    }
    p.sendTick = 0;
}

void IdleDrop(Client& c) {
    if (!net::LobbyExists(c)) client::EndProgram(c);
    c.tableWindow.Win().SetState(platform::WindowState::Minimised);
    net::RestoreLobby(c);
    c.tableState.tableCleared = false;
    LeaveAndReset(c);
    game::ResetHandState(c);
    game::ResetTableView(c);
    // Written after the reset (which empties the strip) so the player finds the reason
    // on the table when coming back to it.
    auto& strip = c.tableWindow.strip[0];
    strip.Clear();
    strip.AddLine("已经与服务器断开连接，请重新入座！");
}

void DrainStep(Client& c) {
    auto& p = c.pump;
    if (p.recvTick < 2 || !p.recvPending) return;
    if (c.tableState.inHand) {
        if (++p.idleTicks >= kIdleLimit) {
            p.idleTicks = 0;
            IdleDrop(c);
        }
    }
    if (c.recvRing.HasPacket()) {
        const std::uint32_t before = c.recvRing.readIndex();
        c.rxPacket = c.recvRing.Take();
        // A departure during the settlement waits, with everything behind it, until
        // the settlement is over.
        if (protocol::CommandOf(c.rxPacket) == protocol::cmd::PlayerLeft && c.tableState.settling) {
            c.recvRing.PutBack(before);
        } else {
            messages::DispatchPacket(c, c.rxPacket);
        }
        if (c.tableState.inHand) p.idleTicks = 0;
    }
    // The ring has room again: what waits in the socket follows.
    net::PullSocketBytes(c);
    p.recvTick = c.recvRing.HasPacket() ? 1 : 0;
}

void TurnStep(Client& c) {
    auto& cd = c.countdowns;
    if (!Due(c, cd.turnCountdownOn, cd.turnRef)) return;
    auto& t = c.tableState;
    auto& number = c.tableWindow.countdown;
    if (t.operTimer > 0) {
        --t.operTimer;
        if (t.operTimer < 6) {
            // The tick goes with the digit the player sees: the last five seconds, 5 to 1.
            // While a call result is on show the digit is hidden and the clock runs down
            // the pause; a tick then would cut the result's own sound short.
            if (!cd.resultPause && t.operTimer > 0) media::PlaySoundId(c, kSoundTick);
            ShowCountdown(c, number, !cd.resultPause);
            if (cd.resultPause) number.SetVisible(false);
        } else {
            ShowCountdown(c, number, true);
        }
    }
    // Checked after the count, in the same step: the second that shows 0 is the last one.
    if (t.operTimer == 0) {
        t.operTimer = cd.turnReload;
        cd.turnCountdownOn = false;
        if (t.canOperate) {
            game::AutoPass(c);
            t.canOperate = false;
        }
    }
}

void NextHandStep(Client& c) {
    auto& cd = c.countdowns;
    if (!Due(c, cd.nextHandCountdownOn, cd.nextHandRef)) return;
    auto& t = c.tableState;
    if (t.operTimer > 0) {
        --t.operTimer;
        auto& number = c.tableWindow.countdown;
        number.SetCaption(std::to_string(t.operTimer));
        number.SetForeColor(t.operTimer < 6 ? platform::kRed : platform::kGreen);
    }
    if (t.operTimer > 0) return;
    c.tableWindow.countdown.SetVisible(false);
    c.tableWindow.clock.SetVisible(false);
    if (!t.tableCleared) {
        c.tableWindow.bar[2].SetPicture(media::ButtonPic(6, c.tableWindow.scaleX));
        c.buttonLocked[windows::kStartButton] = true;
        game::ClearOperationButtons(c);
        game::ResetTableView(c);
        game::ResetHandState(c);
        t.tableCleared = true;
    }
    net::SendPacket(c, protocol::BuildReadyOrLeave(t.custom[0].seatBit, true));
    if (cd.shuffleRequested && cd.shuffleArmed) {
        for (auto& rec : t.custom) rec.seatBit = 0;
        auto& win = c.tableWindow.Win();
        auto& img = c.tableWindow.shufflePlate;
        auto& lbl = c.tableWindow.shuffleText;
        img.SetVisible(true);
        win.BringToFront(img);
        lbl.SetVisible(true);
        win.BringToFront(lbl);
        c.shuffleTimer->SetInterval(300);
        c.shuffleTimer->Start();
        lbl.SetCaption(ui::kShuffleTexts[0]);
        web::OpenShufflePage(c);
        cd.shuffleShowing = true;
        cd.shuffleStep = 0;
        cd.shuffleRequested = false;
    }
    cd.nextHandCountdownOn = false;
}

void WatchStep(Client& c) {
    auto& p = c.pump;
    if (p.watchTick < 1 || !p.Disconnect_Flag) return;
    if (c.plat.socket.State() != platform::TcpSocket::kConnected) {
        // Without a lobby there is nobody to hand control back to. Without reconnection
        // the client stays at the table view, unconnected, until the player leaves.
        if (!net::LobbyExists(c)) client::EndProgram(c);
        if (c.canRejoin) {
            p.inTable = false;
            p.Disconnect_Flag = false;
            p.watchTick = 0;
            StartReconnection(c);
        }
    }
    p.watchTick = 0;
}

}  // namespace

namespace {

// What the countdowns of a tick can change without a packet: a turn opening after a
// result pause, the automatic pass, the automatic ready. The state dump follows them.
struct CountdownView {
    bool canOperate, myTurn, turnCallSent;
    int operTimer;
    bool tableCleared, turnCountdownOn, nextHandCountdownOn, resultPause, awardShowing;
    std::uint32_t waitingToSend;
    bool operator==(const CountdownView&) const = default;
};

CountdownView CountdownState(const Client& c) {
    const auto& t = c.tableState;
    const auto& cd = c.countdowns;
    return {t.canOperate, t.myTurn, c.turnCallSent, t.operTimer, t.tableCleared, cd.turnCountdownOn,
            cd.nextHandCountdownOn, cd.resultPause, cd.awardShowing, c.sendRing.Waiting()};
}

}  // namespace

void PumpTick(Client& c) {
    c.pumpTimer->Stop();
    const auto before = CountdownState(c);
    auto& p = c.pump;
    ++p.sendTick;
    ++p.recvTick;
    ++p.loginTick;
    ++p.watchTick;

    AwardStep(c);
    ResultPauseStep(c);
    FlushStep(c);
    DrainStep(c);
    if (p.loginTick >= 4 && p.loginPending) {
        LoginStep(c);
        p.loginTick = 0;
    }
    TurnStep(c);
    NextHandStep(c);
    WatchStep(c);

    if (CountdownState(c) != before) c.NoteChange();
    c.pumpTimer->Start();
}

void LoginStep(Client& c) {
    auto& p = c.pump;
    net::PostToLobby(c, net::lobbymsg::LoggingIn);
    if (c.plat.socket.State() == platform::TcpSocket::kConnected) {
        p.loginSent = true;
        net::PostToLobby(c, net::lobbymsg::LoggedIn);
        c.plat.socket.Send(c.loginPacket);
        p.Disconnect_Flag = true;
        p.watchTick = 0;
        p.loginPending = false;
    }
    p.loginTick = 0;
}

void KeepAliveTick(Client& c) { net::SendPacket(c, protocol::BuildKeepAlive(c.tableState.custom[0].seatBit)); }

}  // namespace zindle::session
