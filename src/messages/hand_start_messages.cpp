/*
 * Handles the deal and the table status between hands. HandStart checks the three draw seats,
 * resets the table and hand state, and shows the hidden tiles and one draw per seat face down.
 * Across waits that a leave can cut short, it turns each draw face up with the deal animation. It
 * ends by keeping the starting coins, the multiplier text and the thread index, and by setting
 * g_bTimeLimit. TableStatus either refreshes the shuffle display and multiplier badge, or sends
 * away the players who ran out of coins.
 */
#include "messages/hand_start_messages.h"

#include "client/client.h"
#include "ui/shuffle_display.h"
#include "game/hand_reset.h"
#include "game/start_hand.h"
#include "media/picture_ids.h"
#include "media/program_animation.h"
#include "messages/login_messages.h"
#include "messages/player_messages.h"
#include "messages/wait_helpers.h"
#include "messages/send_leave.h"
#include "protocol/payload_readers.h"
#include "protocol/server_messages.h"
#include "ui/leave_notice.h"

namespace zindle::messages {

namespace {

namespace hs = protocol::hand_start;
namespace ts = protocol::table_status;

constexpr int kDraws = 3;

struct Place {
    double left;
    double top;
};
// Where the drawn tile of each seat stands: bottom, left, right.
constexpr Place kDrawPlaces[kDraws] = {{480, 550}, {120, 300}, {880, 300}};
constexpr double kTileWidth = 51;
constexpr double kTileHeight = 79;
constexpr double kDealWidth = 173;
constexpr double kDealHeight = 82;

void Front(client::Client& c, platform::Control& ctl) { c.tableWindow.Win().BringToFront(ctl); }

void ShowTileFace(client::Client& c, int i, int slot) {
    c.tableWindow.trayTiles[i].SetPicture(media::TilePic(slot));
}

bool Minimised(client::Client& c) { return c.tableWindow.Win().State() == platform::WindowState::Minimised; }

void LoadDealAnimation(client::Client& c) {
    media::LoadProgramAnimation(c.tableAnimation, c.plat.resources, c.plat.screen, kDealAnimation);
}

void NormalStatus(client::Client& c, const protocol::Packet& p) {
    auto& f = c.tableWindow;
    auto& t = c.tableState;
    auto& cd = c.countdowns;
    const bool shuffleNow = p[ts::kShuffleNow] == 1;
    // g_bTimeLimit is set at the end of HandStart and at login. The first normal status after that
    // consumes the flag, so the shuffle state is armed once for each setting.
    if (c.shell.g_bTimeLimit) {
        c.shell.g_bTimeLimit = false;
        if (!c.launch.spectatorMode) {
            if (p[ts::kShuffle] == 1) cd.shuffleRequested = true;
            cd.shuffleArmed = true;
            if (shuffleNow) {
                auto& img = f.shufflePlate;
                auto& lbl = f.shuffleText;
                img.SetVisible(true);
                lbl.SetVisible(true);
                Front(c, img);
                Front(c, lbl);
                lbl.SetCaption(ui::kShuffleTexts[0]);
                cd.shuffleShowing = true;
                cd.shuffleStep = 0;
            }
        }
    }
    auto& badge = f.wealthBadge;
    auto& label = f.wealthLabel;
    // Only a table whose players came with a multiplier shows one.
    if (shuffleNow || t.isWealthMutiple == 0) {
        badge.SetVisible(false);
        label.SetVisible(false);
        return;
    }
    // The multiplier is read from the packet only when the table already has one. A table at 0
    // stays at 0 here until PlayerInfo sets it.
    t.isWealthMutiple = static_cast<std::int32_t>(protocol::Le32(p, ts::kMultiplier));
    label.SetCaption(std::to_string(t.isWealthMutiple));
    ApplyMultiplierFont(c);
    badge.SetVisible(true);
    label.SetVisible(true);
}

void LeaveForCoins(client::Client& c, const protocol::Packet& p) {
    auto& t = c.tableState;
    // One of the two notices is picked by whether the local seat's bit is in the change-room set.
    const bool changeRoom = (p[ts::kChangeRoomSeats] & t.custom[0].seatBit) != 0;
    const char* text = changeRoom ? "您的金币不够，请更换房间或充值后继续游戏！" : "您的金币不够，请领取低保或充值后继续游戏！";
    auto& board = c.scoreBoard.Win();
    board.CentreOn(c.tableWindow.Win());
    board.SetVisible(true);
    c.leaveNotice.text.SetCaption(text);
    if (!Minimised(c)) ui::ShowLeaveNotice(c, text);
    for (int s = 1; s <= 2; ++s) {
        if (!t.custom[static_cast<std::size_t>(s)].name.empty()) ClearSeat(c, s);
    }
    c.keepAliveTimer->Stop();
    c.countdowns.nextHandCountdownOn = false;
    c.pump.Disconnect_Flag = false;
    c.pump.watchTick = 0;
    t.inHand = false;
    t.tableCleared = false;
    LeaveTable(c);
    SendLeave(c);
}

void OutOfCoins(client::Client& c, const protocol::Packet& p) {
    auto& f = c.tableWindow;
    auto& t = c.tableState;
    auto& cd = c.countdowns;
    // The seats that must leave are a set of seat bits. A set that names nobody, or holds
    // a bit that is no seat, is damaged: acting on it could send the wrong player away.
    const int leaving = p[ts::kLeavingSeats] & 0x0F;
    // For a set byte of 0x15 the mask leaves 0x05, which is seat bits 1 and 4. A result of 0, or
    // one holding 0x08, stops the handler.
    if (leaving == 0 || (leaving & 0x08) != 0) return;
    ui::HideShuffleDisplay(c);
    cd.shuffleArmed = false;

    for (const int d : {1, 2, 4}) {
        if ((leaving & d) == 0) continue;
        const int s = game::ViewSeat(static_cast<std::uint8_t>(d), t.custom[0].seatBit);
        auto& strip = f.strip[0];
        // The strip is cleared for each leaving seat, so when two seats leave only the last one's
        // line remains.
        strip.Clear();
        strip.AddLine("玩家" + t.Detail[static_cast<std::size_t>(s)].unick + "金币不够，退出游戏！");
        t.tableCleared = false;
        t.inHand = false;
        // Only the departure of the local seat takes this client away from the table.
        if (s == 0) LeaveForCoins(c, p);
    }
    if (c.launch.spectatorMode) {
        c.plat.dialogs.MessageBox(f.Win().Caption(), "有用户退出，旁观结束！");
        client::EndProgram(c);
    }
}

}  // namespace

void HandStart(client::Client& c, const protocol::Packet& p) {
    auto& f = c.tableWindow;
    auto& t = c.tableState;
    const double sx = f.scaleX;
    const double sy = f.scaleY;

    // The three draws must name seats: the pictures are chosen by them.
    std::array<int, kDraws> seats{};
    for (int i = 0; i < kDraws; ++i) {
        const auto s = game::ViewSeatOfByte(p[hs::kDrawSeats + static_cast<std::size_t>(i)], t.custom[0].seatBit);
        if (!s) return;
        seats[static_cast<std::size_t>(i)] = *s;
    }

    c.buttonLocked[windows::kStartButton] = false;
    c.keepAliveTimer->Stop();
    // An exit dialog opened between hands would otherwise leave the hand now dealt
    // without the warning of a hand in progress.
    c.exitDialog.Win().SetVisible(false);
    c.scoreBoard.Win().SetVisible(false);
    game::ClearOperationButtons(c);
    game::ResetTableView(c);
    game::ResetHandState(c);
    t.tableCleared = true;
    t.inHand = true;
    game::StartHand(c);

    for (int i = 0; i < 13; ++i) {
        auto& tile = f.hiddenHand[i];
        tile.SetPicture(media::TilePic(media::kTileBackSlot));
        tile.SetVisible(true);
    }
    for (int s = 0; s < kDraws; ++s) {
        auto& tile = f.trayTiles[s];
        const Place& at = kDrawPlaces[s];
        tile.SetPicture(media::TilePic(media::kTileBackSlot));
        // Each draw slot gets a fixed place scaled by the window. At sx 1.5 and sy 1.2, slot 1
        // stands at 180, 360 with a size of 76.5 by 94.8.
        tile.SetGeometry({at.left * sx, at.top * sy, kTileWidth * sx, kTileHeight * sy});
        tile.SetVisible(true);
    }
    WaitSeconds(c, 1);
    // A leave during the wait (the lobby's order) has reset the table: the deal is over.
    if (!t.inHand) return;

    LoadDealAnimation(c);
    c.tableAnimation.Resize(kDealWidth * sx, kDealHeight * sy);
    for (int i = 0; i < kDraws; ++i) {
        const int s = seats[static_cast<std::size_t>(i)];
        // Draw i shows on the tray tile of the seat it names, so its face lands in that seat's
        // slot, not in slot i.
        f.trayTiles[s].SetVisible(true);
        const auto kind = game::TileKindOf(p[hs::kDrawTiles + hs::kDrawTileStride * static_cast<std::size_t>(i)]);
        if (kind) {
            ShowTileFace(c, s, media::TileFaceSlot(*kind));
            const double width = c.tableAnimation.Picture().Geom().width;
            // The animation is moved once for each readable draw, so it ends beside the score
            // plate of the last readable draw's seat, at y 570 for the local seat and 90 for the
            // others, scaled by sy. An unreadable tile shows the unknown face and leaves the
            // animation where it was.
            c.tableAnimation.Move(f.scorePlates[s].Geom().left + 0.2 * width, (s == 0 ? 570 : 90) * sy);
        } else {
            ShowTileFace(c, s, media::kUnknownTileSlot);
        }
    }
    c.tableAnimation.SetLoops(3);
    Front(c, c.tableAnimation.Picture());
    WaitMilliseconds(c, 70);
    // The hand is checked again after every later wait as well.
    if (!t.inHand) return;
    c.tableAnimation.SetVisible(true);
    WaitSeconds(c, 2);
    if (!t.inHand) return;

    for (int s = 0; s < kDraws; ++s) f.trayTiles[s].SetVisible(false);
    f.callTray.SetVisible(true);
    // Each seat's coin caption at the deal is kept as its starting cash. A table with no
    // multiplier records the text 1.
    for (int s = 0; s < game::kSeats; ++s) t.startCash[static_cast<std::size_t>(s)] = f.coins[s].Caption();
    t.strWealthMutiple = t.isWealthMutiple != 0 ? f.wealthLabel.Caption() : "1";
    c.threadIndex = protocol::Le32(p, hs::kThreadIndex);
    // Marks a hand under way; NormalStatus and PlayerLeft act on this flag and clear it.
    c.shell.g_bTimeLimit = true;
    t.settling = false;
}

void TableStatus(client::Client& c, const protocol::Packet& p) {
    const std::uint8_t form = p[ts::kForm];
    if (form == ts::kNormal) {
        NormalStatus(c, p);
    } else if (form != 1 && form != 2) {
        OutOfCoins(c, p);
    }
}

}  // namespace zindle::messages
