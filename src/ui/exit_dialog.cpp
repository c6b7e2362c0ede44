/*
 * Shows or hides the exit dialog over the table. Its background is picked from the table's state
 * at the moment the dialog opens.
 */
#include "ui/exit_dialog.h"

#include "client/client.h"
#include "windows/exit_dialog.h"

namespace zindle::ui {

const platform::Control& ExitBackground(const client::Client& c) {
    // The seat change takes precedence over a hand in progress. A spectator during a hand gets the
    // between-hands picture.
    if (c.countdowns.shuffleShowing) return c.exitDialog.duringSeatChange;
    if (c.tableState.inHand && !c.launch.spectatorMode) return c.exitDialog.duringHand;
    return c.exitDialog.betweenHands;
}

void ToggleExitDialog(client::Client& c) {
    auto& d = c.exitDialog;
    auto& w = d.Win();
    if (w.Visible()) {
        w.SetVisible(false);
        return;
    }
    w.SetTopMost(true);
    w.CentreOn(c.tableWindow.Win());
    // The buttons follow the table's scale.
    for (auto* button : {&d.leave, &d.stay}) {
        button->Resize(windows::kExitButtonWidth * c.tableWindow.scaleX, windows::kExitButtonHeight * c.tableWindow.scaleY);
    }
    d.background.SetPicture(ExitBackground(c).Picture());
    w.SetVisible(true);
    w.RaiseWindow();
}

}  // namespace zindle::ui
