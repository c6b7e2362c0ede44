#include "ui/exit_dialog.h"

#include "client/client.h"
#include "windows/exit_dialog.h"

namespace zindle::ui {

const platform::Control& ExitBackground(const client::Client& c) {
    if (c.countdowns.shuffleShowing) return c.frmExit.duringSeatChange;
    if (c.data.inHand && !c.launch.spectatorMode) return c.frmExit.duringHand;
    return c.frmExit.betweenHands;
}

void ToggleExitDialog(client::Client& c) {
    auto& d = c.frmExit;
    auto& w = d.Win();
    if (w.Visible()) {
        w.SetVisible(false);
        return;
    }
    w.SetTopMost(true);
    w.CentreOn(c.mainForm.Win());
    // The buttons follow the table's scale.
    for (auto* button : {&d.leave, &d.stay}) {
        button->Resize(windows::kExitButtonWidth * c.mainForm.scaleX, windows::kExitButtonHeight * c.mainForm.scaleY);
    }
    d.background.SetPicture(ExitBackground(c).Picture());
    w.SetVisible(true);
    w.RaiseWindow();
}

}  // namespace zindle::ui
