/*
 * Picks the bar buttons' normal and hover pictures and shows or hides the score board and the hall
 * of fame. c.buttonHover records which buttons are lit, so a picture is swapped only when a
 * button's state changes. The start button takes its pictures from its own file, because they
 * depend on the first hand.
 */
#include "ui/button_bar.h"

#include "client/client.h"
#include "game/hero_window.h"
#include "game/results_file.h"
#include "media/picture_ids.h"
#include "ui/start_button.h"

namespace zindle::ui {

namespace {

// Entries of the button pictures: a normal and a hover picture per button, the start
// button's first pair (4, 5) used only before the first hand at a table.
int NormalEntry(int i) { return i < 2 ? 2 * i : 2 * i + 2; }

// Guards the index before it reaches bar and buttonHover; an out-of-range hover does nothing.
bool ValidButton(int i) { return i >= 0 && i < windows::kBarButtons; }

}  // namespace

int BarButtonNormalPic(const client::Client& c, int i) {
    if (i == windows::kStartButton) return StartButtonNormalPic(c);
    return media::ButtonPic(NormalEntry(i), c.tableWindow.scaleX);
}

int BarButtonHoverPic(const client::Client& c, int i) {
    if (i == windows::kStartButton) return StartButtonHoverPic(c);
    // The hover picture is the entry after the normal one. For i = 3, NormalEntry gives 2*3+2 = 8
    // and the hover entry is 9.
    return media::ButtonPic(NormalEntry(i) + 1, c.tableWindow.scaleX);
}

void HoverBarButton(client::Client& c, int i) {
    if (!ValidButton(i)) return;
    auto& button = c.tableWindow.bar[i];
    const auto at = static_cast<std::size_t>(i);
    // The picture is set only on the first move over a button, while the tooltip is set again on
    // every move.
    if (!c.buttonHover[at]) {
        c.buttonHover[at] = true;
        button.SetPicture(BarButtonHoverPic(c, i));
    }
    button.SetToolTip(kBarHints[i]);
}

void UnhoverBarButtons(client::Client& c) {
    for (int i = 0; i < windows::kBarButtons; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // Only lit buttons are redrawn, so mouse moves over the table cost nothing once every
        // button is normal.
        if (!c.buttonHover[at]) continue;
        c.buttonHover[at] = false;
        c.tableWindow.bar[i].SetPicture(BarButtonNormalPic(c, i));
    }
}

void ToggleScoreBoard(client::Client& c) {
    auto& board = c.scoreBoard.Win();
    if (board.Visible()) {
        board.SetVisible(false);
        return;
    }
    // Centred before the results are loaded, and shown and raised last.
    board.CentreOn(c.tableWindow.Win());
    // The count of lines in the hall of fame's hands list is passed to LoadResults.
    game::LoadResults(c, static_cast<int>(c.hallOfFame.hands.Lines().size()));
    board.SetVisible(true);
    board.RaiseWindow();
}

void ToggleHallOfFame(client::Client& c) {
    auto& fame = c.hallOfFame.Win();
    if (fame.Visible()) {
        fame.SetVisible(false);
        return;
    }
    game::ShowHallOfFame(c);
    fame.RaiseWindow();
}

}  // namespace zindle::ui
