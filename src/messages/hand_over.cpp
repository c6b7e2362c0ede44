/*
 * Ends a hand from the HandOver packet. Read checks the three row seats first and turns the hidden
 * hand and the winning tiles into tile pictures; HandOver touches the table only after that. It
 * hides the turn controls and score plates and lays the open hand and winning tiles out over the
 * trays. It then marks the table as settling, clears the result and final lists, hands the packet
 * to game::Settle and starts the next-hand countdown.
 */
#include "messages/hand_over.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "client/client.h"
#include "game/settlement.h"
#include "media/picture_ids.h"
#include "protocol/server_messages.h"
#include "windows/score_board.h"

namespace zindle::messages {

namespace {

namespace ho = protocol::hand_over;

constexpr int kOperationButtons = 6;

// The tile pictures of the open hand: a tile code the client cannot read shows as the
// unknown tile, so that one damaged code does not keep the hand from being settled.
struct OpenHand {
    std::array<int, ho::kHandTiles> hidden{};
    std::vector<int> winning;
};

bool IsSeatBit(std::uint8_t b) { return b == 1 || b == 2 || b == 4; }

int TilePicOf(std::uint8_t code) {
    const auto k = game::TileKindOf(code);
    return media::TilePic(k ? media::TileFaceSlot(*k) : media::kUnknownTileSlot);
}

std::optional<OpenHand> Read(const protocol::Packet& p) {
    // The rows are settled by seat: a row that names no seat cannot be put anywhere.
    for (std::size_t i = 0; i < 3; ++i) {
        if (!IsSeatBit(p[ho::kRowSeat + i])) return std::nullopt;
    }
    OpenHand open;
    for (std::size_t i = 0; i < ho::kHandTiles; ++i) open.hidden[i] = TilePicOf(p[ho::kHiddenHand + ho::kHiddenHandStride * i]);
    // The count byte is clamped, so a count of 12 with kMaxWinningTiles at 9 shows 9 tiles and
    // never reads past the winning-tile area.
    const std::size_t shown = std::min<std::size_t>(p[ho::kWinningCount], ho::kMaxWinningTiles);
    for (std::size_t i = 0; i < shown; ++i) open.winning.push_back(TilePicOf(p[ho::kWinningTiles + ho::kWinningStride * i]));
    return open;
}

}  // namespace

void HandOver(client::Client& c, const protocol::Packet& p) {
    const auto open = Read(p);
    if (!open) return;
    auto& f = c.tableWindow;
    auto& w = f.Win();
    auto& cd = c.countdowns;
    const double sx = f.scaleX;
    const double sy = f.scaleY;

    cd.awardShowing = false;
    cd.resultPause = false;

    for (int i = 0; i < kOperationButtons; ++i) f.operations[i].SetVisible(false);
    for (int k = 0; k < game::kTileKinds; ++k) f.tileButtons[k].SetVisible(false);
    for (int s = 0; s < game::kSeats; ++s) {
        f.scorePlates[s].SetVisible(false);
        f.scoreLabels[s].SetVisible(false);
    }
    c.opPlayer.SetVisible(false);
    f.turnPanel.SetVisible(false);
    f.turnPanelBar.SetVisible(false);
    auto& tray = f.handTray;
    tray.SetVisible(true);
    w.BringToFront(tray);

    // Tiles are spaced by their width plus 20 scaled units. With sx 1 and a tile width of 51, tile
    // 0 goes to x 70, tile 1 to 141 and tile 2 to 212.
    const double handStep = 20 * sx + f.hiddenHand[0].Geom().width;
    for (std::size_t i = 0; i < ho::kHandTiles; ++i) {
        auto& tile = f.hiddenHand[static_cast<int>(i)];
        tile.SetPicture(0);
        tile.SetPicture(open->hidden[i]);
        tile.Move(70 * sx + static_cast<double>(i) * handStep, 190 * sy);
        tile.SetVisible(true);
        w.BringToFront(tile);
    }
    // Winning tiles use a 30-unit gap and sit 20 scaled units below the top of the call tray.
    const double winStep = 30 * sx + f.trayTiles[0].Geom().width;
    const double winTop = f.callTray.Geom().top + 20 * sy;
    for (std::size_t i = 0; i < open->winning.size(); ++i) {
        auto& tile = f.trayTiles[static_cast<int>(i)];
        tile.SetPicture(open->winning[i]);
        tile.Move(70 * sx + static_cast<double>(i) * winStep, winTop);
        tile.SetVisible(true);
        w.BringToFront(tile);
    }

    c.tableState.settling = true;
    f.clock.SetVisible(false);
    f.countdown.SetVisible(false);
    cd.turnCountdownOn = false;

    // These lists are emptied before Settle runs, so whatever it writes for this hand starts from
    // empty lists.
    for (int s : windows::kResultLists) c.scoreBoard.List(s).Clear();
    for (int s : windows::kFinalLists) c.scoreBoard.List(s).Clear();

    game::Settle(c, p);
    cd.nextHandCountdownOn = true;
}

}  // namespace zindle::messages
