/*
 * Puts the table window and the per-hand state back to known values between hands. ResetTableView
 * hides the hand's pictures and places the trays, clock, countdown and score plates again from the
 * window's scale factors. HideTurnControls and ClearOperationButtons take the turn's controls
 * down. AbandonTurn first lowers the turn and countdown flags, then hides. ResetHandState zeroes
 * each seat's score fields and the selection counters.
 */
#include "game/hand_reset.h"

#include "client/client.h"

namespace zindle::game {

void ClearOperationButtons(client::Client& c) {
    for (int i = 0; i < 6; ++i) {
        auto& op = c.tableWindow.operations[i];
        op.SetEnabled(false);
        op.SetVisible(false);
    }
}

void ResetTableView(client::Client& c) {
    auto& f = c.tableWindow;
    const double sx = f.scaleX;
    const double sy = f.scaleY;
    for (int i = 0; i < 9; ++i) {
        auto& tile = f.trayTiles[i];
        // Every size and position is a base pixel value times the window's scale, so at scale 2
        // each tray tile becomes 102 by 158.
        tile.Resize(51 * sx, 79 * sy);
        tile.SetVisible(false);
    }
    for (int i = 0; i < 13; ++i) f.hiddenHand[i].SetVisible(false);
    f.clock.SetVisible(false);
    f.countdown.SetVisible(false);
    // A hand that ended without its hand-over (a player taken away) leaves its turn's
    // controls up; the next table starts without them.
    HideTurnControls(c);
    for (int i = 0; i < 3; ++i) f.speakPictures[i].SetVisible(false);
    f.words.SetVisible(false);
    c.chatWindow.Win().SetVisible(false);

    f.handTray.SetGeometry({40 * sx, 170 * sy, 947 * sx, 115 * sy});
    f.callTray.SetGeometry({40 * sx, 285 * sy, 816 * sx, 114 * sy});
    auto& clock = f.clock;
    clock.SetGeometry({864 * sx, 286 * sy, 123 * sx, 116 * sy});
    // The countdown is placed from the clock's new geometry, so the clock must be set first; at
    // scale 1 it lands at 899, 338.
    f.countdown.Move(clock.Geom().left + 35 * sx, clock.Geom().top + 52 * sy);
    f.handTray.SetVisible(false);
    f.callTray.SetVisible(false);

    for (int i = 0; i < 3; ++i) {
        auto& plate = f.scorePlates[i];
        // Each plate goes 5 right of its portrait's left edge at top 95; plates 0 and 1 are moved
        // again below.
        plate.Move(f.portraits[i].Geom().left + 5 * sx, 95 * sy);
        plate.SetVisible(false);
        f.scoreLabels[i].SetVisible(false);
    }
    auto& badge = f.wealthBadge;
    auto& plate0 = f.scorePlates[0];
    // Seat 0's plate moves under the wealth badge, 80 below its top, and its label follows 25
    // right and 55 down from the plate.
    plate0.Move(badge.Geom().left, badge.Geom().top + 80 * sy);
    f.scoreLabels[0].Move(plate0.Geom().left + 25 * sx, plate0.Geom().top + 55 * sy);
    auto& plate1 = f.scorePlates[1];
    // Plate 1 keeps the top the loop gave it and only moves to left 12.
    plate1.Move(12 * sx, plate1.Geom().top);

    // The badge and its label are hidden, and the label reset to 1, only when the wealth multiple
    // is 0; otherwise they stay as they are.
    if (c.tableState.isWealthMutiple == 0) {
        auto& label = f.wealthLabel;
        label.SetCaption("1");
        label.SetVisible(false);
        badge.SetVisible(false);
    }
    auto& bank = f.storeButton;
    bank.SetVisible(true);
    f.Win().BringToFront(bank);
}

void HideTurnControls(client::Client& c) {
    auto& f = c.tableWindow;
    for (int i = 0; i < 6; ++i) f.operations[i].SetVisible(false);
    for (int k = 0; k < kTileKinds; ++k) f.tileButtons[k].SetVisible(false);
    f.turnPanel.SetVisible(false);
    f.turnPanelBar.SetVisible(false);
    c.opPlayer.SetVisible(false);
}

void AbandonTurn(client::Client& c) {
    auto& t = c.tableState;
    auto& cd = c.countdowns;
    // With canOperate false, MJOperMouseDown and MJImageClick return at once, and predictMode 0
    // also stops tile clicks.
    t.canOperate = false;
    t.myTurn = false;
    t.predictMode = 0;
    cd.turnCountdownOn = false;
    cd.resultPause = false;
    cd.awardShowing = false;
    ClearOperationButtons(c);
    HideTurnControls(c);
    c.tableWindow.awardBanner.SetVisible(false);
}

void ResetHandState(client::Client& c) {
    auto& t = c.tableState;
    for (int s = 0; s < kSeats; ++s) {
        // Both of each seat's score fields are zeroed, along with the click count and both kind
        // arrays.
        t.custom[static_cast<std::size_t>(s)].score = 0;
        t.zuiZhongFen[static_cast<std::size_t>(s)] = 0;
    }
    t.infoCount = 0;
    t.clickCount = 0;
    t.chosenKinds.fill(0);
    t.calledKinds.fill(0);
    t.inHand = false;
}

}  // namespace zindle::game
