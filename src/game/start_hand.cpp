/*
 * Resets the table window and the call state for a new hand, then locks the start button and
 * notifies the lobby.
 */
#include "game/start_hand.h"

#include "client/client.h"
#include "media/picture_ids.h"
#include "net/lobby_window.h"

namespace zindle::game {

namespace {
constexpr double kStartScore = 100;
}  // namespace

void StartHand(client::Client& c) {
    auto& f = c.tableWindow;
    auto& t = c.tableState;
    for (int s = 0; s < kSeats; ++s) {
        f.readyMarks[s].SetVisible(false);
        f.scorePlates[s].SetVisible(true);
        f.scoreLabels[s].SetVisible(true);
    }
    f.handTray.SetVisible(true);
    f.callTray.SetVisible(false);
    c.tableAnimation.SetVisible(false);
    for (int i = 0; i < 13; ++i) {
        auto& tile = f.hiddenHand[i];
        tile.SetPicture(media::TilePic(media::kTileBackSlot));
        tile.SetVisible(true);
    }
    // Tile buttons are hidden but left enabled, and every called-kind mark is cleared, so no call
    // of the last hand carries over.
    for (int k = 0; k < kTileKinds; ++k) {
        auto& button = f.tileButtons[k];
        button.SetPicture(media::TilePic(media::TileButtonSlot(k)));
        button.SetVisible(false);
        button.SetEnabled(true);
        t.calledKinds[static_cast<std::size_t>(k)] = 0;
    }
    // Each seat's score restarts at kStartScore; the caption texts are written separately and must
    // show the same number.
    for (int s = 0; s < kSeats; ++s) {
        f.scoreLabels[s].SetCaption("得分：100");
        t.custom[static_cast<std::size_t>(s)].score = kStartScore;
    }
    // The local player's plate shows the number alone.
    f.scoreLabels[0].SetCaption("100");
    // Settle unlocks this button again once the hand is settled.
    c.buttonLocked[windows::kStartButton] = true;
    net::PostToLobby(c, net::lobbymsg::HandStarted);
}

}  // namespace zindle::game
