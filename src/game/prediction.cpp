/*
 * Drives the local player's turn panel. The operation buttons choose a tile call or a win call,
 * tile buttons add kinds to chosenKinds and the tray, tray clicks take them back, and OK or Cancel
 * sends one PlayerCall and closes the panel. The tableState fields canOperate, predictMode and
 * clickCount gate every step. predictMode is set only by the two choose functions. turnCallSent
 * records that a call went out, so AutoPass sends no second one. The mouse-move handlers only lift
 * tile buttons and swap the Cancel and OK pictures.
 */
#include "game/prediction.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "client/client.h"
#include "media/picture_ids.h"
#include "media/sound_effects.h"
#include "net/send_packet.h"
#include "protocol/builders.h"

namespace zindle::game {

namespace {

constexpr int kOperationButtons = 6;
constexpr int kTrayPlaces = 9;
constexpr int kFirstDotKind = 18;
constexpr int kSoundOperation = 6;
constexpr int kSoundTile = 7;
constexpr int kCancel = 4;
constexpr int kOk = 5;

// operationPics entries.
constexpr int kTileLabel = 0;
constexpr int kTileLabelLit = 1;
constexpr int kWinLabel = 2;
constexpr int kWinLabelLit = 3;
constexpr int kRadioOff = 4;
constexpr int kRadioOn = 5;
constexpr int kCancelNormal = 7;
constexpr int kOkNormal = 10;

platform::Control& Op(client::Client& c, int i) { return c.tableWindow.operations[i]; }
platform::Control& TileButton(client::Client& c, int k) { return c.tableWindow.tileButtons[k]; }

void SetOperation(client::Client& c, int i, int entry, bool enabled) {
    auto& op = Op(c, i);
    op.SetPicture(media::OperationPic(entry));
    op.SetEnabled(enabled);
}

void HideTray(client::Client& c, int from = 0) {
    for (int i = from; i < kTrayPlaces; ++i) c.tableWindow.trayTiles[i].SetVisible(false);
}

// Closes the panel after a call went out.
void HideTurnPanel(client::Client& c) {
    auto& f = c.tableWindow;
    f.turnPanel.SetVisible(false);
    f.turnPanelBar.SetVisible(false);
    for (int i = 0; i < kOperationButtons; ++i) Op(c, i).SetVisible(false);
    for (int k = 0; k < kTileKinds; ++k) TileButton(c, k).SetVisible(false);
    HideTray(c);
    f.countdown.SetVisible(false);
}

void ChooseTileCall(client::Client& c) {
    auto& t = c.tableState;
    // The chosen call's label takes its lit picture and is disabled, while the other label stays
    // pressable; the radio buttons mirror this.
    SetOperation(c, 0, kTileLabelLit, false);
    SetOperation(c, 1, kWinLabel, true);
    SetOperation(c, 2, kRadioOn, false);
    SetOperation(c, 3, kRadioOff, true);
    for (int k = 0; k < kTileKinds; ++k) {
        // A kind somebody already called this hand cannot be called again.
        const bool called = t.calledKinds[static_cast<std::size_t>(k)] != 0;
        auto& button = TileButton(c, k);
        // A kind already called gets its grey picture and is disabled.
        button.SetPicture(media::TilePic(called ? media::TileGreyButtonSlot(k) : media::TileButtonSlot(k)));
        button.SetEnabled(!called);
    }
    // Mode and selection change only while the player may act. Switching mode resets clickCount
    // and hides the tray; chosenKinds keeps its old values until clicks overwrite them.
    if (t.canOperate) {
        t.clickCount = 0;
        t.predictMode = protocol::kCallTile;
        HideTray(c);
    }
}

void ChooseWinCall(client::Client& c) {
    auto& t = c.tableState;
    SetOperation(c, 0, kTileLabel, true);
    SetOperation(c, 1, kWinLabelLit, false);
    SetOperation(c, 2, kRadioOff, true);
    SetOperation(c, 3, kRadioOn, false);
    for (int k = 0; k < kTileKinds; ++k) {
        // Called kinds may be among the tiles the hidden hand waits on.
        auto& button = TileButton(c, k);
        button.SetPicture(media::TilePic(media::TileButtonSlot(k)));
        // Unlike the tile call, the win call also makes every button visible and enables it.
        button.SetVisible(true);
        button.SetEnabled(true);
    }
    if (t.canOperate) {
        t.predictMode = protocol::kCallWin;
        t.clickCount = 0;
        HideTray(c);
    }
}

void Cancel(client::Client& c) {
    // Cancel sends a pass with count 1 and no tiles, where AutoPass sends count 0.
    net::SendPacket(c, protocol::BuildPlayerCall(c.tableState.custom[0].seatBit, protocol::kCallPass, 1, {}));
    c.turnCallSent = true;
    c.tableState.predictMode = 0;
    HideTurnPanel(c);
}

void Ok(client::Client& c) {
    auto& t = c.tableState;
    const bool modeOpen = t.predictMode == protocol::kCallTile || t.predictMode == protocol::kCallWin;
    // With no mode open or no tile chosen, nothing is sent and OK is enabled again, since
    // OperationClick disabled it before dispatching here.
    if (!modeOpen || t.clickCount <= 0) {
        Op(c, kOk).SetEnabled(true);
        return;
    }
    const int n = std::min(t.clickCount, kTrayPlaces);
    std::array<int, kTrayPlaces> kinds{};
    std::copy_n(t.chosenKinds.begin(), n, kinds.begin());
    // Chosen kinds 20, 3, 18, 5 sort to 3, 5, 18, 20 and rotate to 18, 20, 3, 5 before TileCode
    // turns each into its code.
    SortPrediction(kinds, n);
    std::array<std::uint8_t, kTrayPlaces> codes{};
    for (int i = 0; i < n; ++i) codes[static_cast<std::size_t>(i)] = TileCode(kinds[static_cast<std::size_t>(i)]);
    net::SendPacket(c, protocol::BuildPlayerCall(t.custom[0].seatBit, static_cast<std::uint8_t>(t.predictMode),
                                                 static_cast<std::uint8_t>(n),
                                                 std::span<const std::uint8_t>(codes.data(), static_cast<std::size_t>(n))));
    c.turnCallSent = true;
    // Only the n entries that were sent are zeroed.
    std::fill_n(t.chosenKinds.begin(), n, 0);
    t.clickCount = 0;
    HideTurnPanel(c);
}

}  // namespace

void SortPrediction(std::span<int> list, int count) {
    // A negative count sorts nothing; a count above the list's size is cut to that size.
    const auto n = static_cast<std::size_t>(std::clamp<int>(count, 0, static_cast<int>(list.size())));
    const auto first = list.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(n);
    std::sort(first, last);
    // find_if finds the first dot kind and rotate moves it and everything after it to the front;
    // with no dot, find_if returns last and rotate leaves the order as it is.
    std::rotate(first, std::find_if(first, last, [](int k) { return k >= kFirstDotKind; }), last);
}

double TileButtonRestingTop(const client::Client& c, int kind) {
    const double sy = c.tableWindow.scaleY;
    const double height = c.tableWindow.tileButtons[kind].Geom().height;
    // Each suit has rows of three: kind 14 gives 14 % 9 = 5 and 5 / 3 = 1, so it rests one button
    // height plus 8 scaled below 400 * sy.
    return 400 * sy + ((kind % 9) / 3) * (height + 8 * sy);
}

void ShowTrayTile(client::Client& c, int i, int kind) {
    auto& f = c.tableWindow;
    const double sx = f.scaleX;
    auto& tile = f.trayTiles[i];
    // Places are spaced by tray tile 0's width plus 30, starting 70 from the left; with width 51
    // at scale 1, place 2 sits at 70 + 2 * 81 = 232.
    const double step = 30 * sx + f.trayTiles[0].Geom().width;
    tile.Move(70 * sx + i * step, f.callTray.Geom().top + 20 * f.scaleY);
    tile.SetPicture(media::TilePic(media::TileFaceSlot(kind)));
    tile.SetVisible(true);
    f.Win().BringToFront(tile);
}

void OperationClick(client::Client& c, int index) {
    if (index < 0 || index >= kOperationButtons) return;
    if (!c.pump.inTable) return;
    // The pressed button is disabled before dispatch; the choose functions then set each label's
    // enabled state again, and OK re-enables itself when it sends nothing.
    Op(c, index).SetEnabled(false);
    media::PlaySoundId(c, kSoundOperation);
    switch (index) {
        case 0:
        case 2: ChooseTileCall(c); break;
        case 1:
        case 3: ChooseWinCall(c); break;
        case kCancel: Cancel(c); break;
        case kOk: Ok(c); break;
        default: break;
    }
}

void OperationMouseMove(client::Client& c, int index) {
    // Cancel (4) gets picture entry 6 and OK (5) gets entry 9, each one below its normal entry, 7
    // or 10.
    if (index == kCancel || index == kOk) Op(c, index).SetPicture(media::OperationPic(3 * index - 6));
}

void MJOperMouseDown(client::Client& c, int kind) {
    auto& t = c.tableState;
    if (kind < 0 || kind >= kTileKinds) return;
    if (!t.canOperate || t.predictMode == 0) return;
    // A greyed kind takes no click in the tile call, whatever the renderer lets through.
    if (t.predictMode == protocol::kCallTile && t.calledKinds[static_cast<std::size_t>(kind)] != 0) return;
    media::PlaySoundId(c, kSoundTile);
    const auto chosen = t.chosenKinds.begin();
    const auto chosenEnd = chosen + std::clamp(t.clickCount, 0, kTrayPlaces);
    // A kind already among the counted choices is ignored, so the tray never holds a duplicate.
    if (std::find(chosen, chosenEnd, kind) != chosenEnd) return;
    if (t.predictMode == protocol::kCallTile) {
        // A tile call names one tile; choosing another replaces it.
        t.chosenKinds[0] = kind;
        t.clickCount = 1;
        ShowTrayTile(c, 0, kind);
        return;
    }
    // The win call fills at most nine places; a tenth click is ignored.
    if (t.clickCount >= 0 && t.clickCount < kTrayPlaces) {
        ShowTrayTile(c, t.clickCount, kind);
        t.chosenKinds[static_cast<std::size_t>(t.clickCount)] = kind;
        ++t.clickCount;
    }
}

void MJOperMouseMove(client::Client& c, int kind) {
    if (kind < 0 || kind >= kTileKinds) return;
    const double lift = 5 * c.tableWindow.scaleY;
    for (int k = 0; k < kTileKinds; ++k) {
        auto& button = TileButton(c, k);
        const double top = TileButtonRestingTop(c, k) - (k == kind ? lift : 0);
        // Only buttons whose top differs are moved, so repeated moves over the same button change
        // nothing.
        if (button.Geom().top != top) button.Move(button.Geom().left, top);
    }
}

void MJImageClick(client::Client& c, int index) {
    auto& t = c.tableState;
    if (!t.canOperate) return;
    // Only a place that holds a chosen tile can give it back.
    if (t.clickCount <= 0 || t.clickCount > kTrayPlaces || index < 0 || index >= t.clickCount) return;
    // Taking place 1 of kinds 4, 9, 12 shifts 12 down, giving 4, 12; the freed last entry is
    // zeroed, places 0 and 1 are drawn again, and places from 2 on are hidden.
    for (int i = index; i < t.clickCount - 1; ++i)
        t.chosenKinds[static_cast<std::size_t>(i)] = t.chosenKinds[static_cast<std::size_t>(i + 1)];
    t.chosenKinds[static_cast<std::size_t>(t.clickCount - 1)] = 0;
    --t.clickCount;
    for (int i = 0; i < t.clickCount; ++i) ShowTrayTile(c, i, t.chosenKinds[static_cast<std::size_t>(i)]);
    HideTray(c, t.clickCount);
}

void TurnControlsMouseMove(client::Client& c) {
    for (int k = 0; k < kTileKinds; ++k) {
        auto& button = TileButton(c, k);
        const double top = TileButtonRestingTop(c, k);
        if (button.Geom().top != top) button.Move(button.Geom().left, top);
    }
    Op(c, kCancel).SetPicture(media::OperationPic(kCancelNormal));
    Op(c, kOk).SetPicture(media::OperationPic(kOkNormal));
}

void AutoPass(client::Client& c) {
    // Cancel and Ok also set turnCallSent, so after either of them no pass goes out here, but the
    // controls below are still hidden.
    if (!c.turnCallSent) {
        net::SendPacket(c, protocol::BuildPlayerCall(c.tableState.custom[0].seatBit, protocol::kCallPass, 0, {}));
        c.turnCallSent = true;
    }
    // Unlike HideTurnPanel, this leaves the panel, its bar and the countdown as they are.
    for (int i = 0; i < kOperationButtons; ++i) Op(c, i).SetVisible(false);
    for (int k = 0; k < kTileKinds; ++k) TileButton(c, k).SetVisible(false);
    HideTray(c);
}

}  // namespace zindle::game
