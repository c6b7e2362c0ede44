/*
 * Chooses the start button's pictures and handles a press. A press shows the ready mark, clears
 * the last hand's view once, sends the ready packet and, when a seat change is due, shows the
 * seat-change display. The press sets c.buttonLocked, and later presses are ignored while that
 * lock stays set.
 */
#include "ui/start_button.h"

#include "client/client.h"
#include "game/hand_reset.h"
#include "media/picture_ids.h"
#include "net/send_packet.h"
#include "protocol/builders.h"
#include "ui/shuffle_display.h"

namespace zindle::ui {

namespace {

// The first pair of pictures (4, 5) shows only before any hand at this table and before the first
// press.
bool FirstHandHere(const client::Client& c) { return c.firstStart && c.tableState.juNum < 1; }

}  // namespace

int StartButtonNormalPic(const client::Client& c) {
    return media::ButtonPic(FirstHandHere(c) ? 4 : 6, c.tableWindow.scaleX);
}

int StartButtonHoverPic(const client::Client& c) {
    return media::ButtonPic(FirstHandHere(c) ? 5 : 7, c.tableWindow.scaleX);
}

StartPress PressStartButton(client::Client& c) {
    // Cleared before the checks, so even an ignored press switches to the later pictures.
    c.firstStart = false;
    if (c.buttonLocked[windows::kStartButton] || !c.pump.inTable) return StartPress::Ignored;

    auto& f = c.tableWindow;
    f.bar[windows::kStartButton].SetPicture(media::ButtonPic(6, f.scaleX));
    auto& ok = f.readyMarks[0];
    ok.SetVisible(true);
    f.Win().BringToFront(ok);
    c.countdowns.nextHandCountdownOn = false;
    f.clock.SetVisible(false);
    f.countdown.SetVisible(false);
    c.buttonLocked[windows::kStartButton] = true;

    if (c.leftTable) {
        // The server sent the client away. A ready would reach the new connection before
        // its login and count for nothing, so the player declares ready once seated again.
        return StartPress::SitDownFirst;
    }
    // The flag keeps the view and the hand state from being reset twice.
    if (!c.tableState.tableCleared) {
        game::ResetTableView(c);
        game::ResetHandState(c);
        c.tableState.tableCleared = true;
    }
    net::SendPacket(c, protocol::BuildReadyOrLeave(c.tableState.custom[0].seatBit, true));

    auto& cd = c.countdowns;
    // Both flags must be set; a request alone shows nothing.
    if (cd.shuffleRequested && cd.shuffleArmed) {
        auto& img = f.shufflePlate;
        auto& lbl = f.shuffleText;
        img.SetVisible(true);
        f.Win().BringToFront(img);
        lbl.SetVisible(true);
        f.Win().BringToFront(lbl);
        cd.shuffleStep = 0;
        lbl.SetCaption(kShuffleTexts[0]);
        cd.shuffleRequested = false;
        cd.shuffleShowing = true;
    }
    return StartPress::Ready;
}

}  // namespace zindle::ui
