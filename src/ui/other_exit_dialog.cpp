/*
 * Builds the secondary exit dialog, hidden, translucent and kept out of the taskbar. It has a
 * background, a text label and two image click areas. ShowOtherExit fills the label, keeps the
 * window on top and shows it.
 */
#include "ui/other_exit_dialog.h"

#include "client/client.h"
#include "media/background_ids.h"
#include "ui/translucency.h"

namespace zindle::ui {

using platform::ControlKind;

OtherExitDialog::OtherExitDialog() {
    window_.SetCaption("退出");
    window_.SetGeometry({0, 0, 295, 163});  // 4,425 x 2,445 twips
    window_.SetVisible(false);
    window_.SetInTaskbar(false);
    MakeTranslucent(window_);
    auto& back = window_.Add("Picture", ControlKind::Picture);
    back.SetGeometry({0, 0, 295, 163});
    back.SetBackColor(0x1E3A2C);
    back.SetPicture(media::kNoticeDialog);
    auto& text = window_.Add("Label1", ControlKind::Label);
    text.SetGeometry({20, 40, 255, 60});
    text.SetForeColor(0xFFF4C0);
    text.SetFontSize(11);
    // The two buttons are drawn on the background; these are their click areas.
    window_.Add("imgOK", ControlKind::Image).SetGeometry({36, 118, 100, 30});
    window_.Add("imgCancel", ControlKind::Image).SetGeometry({159, 118, 100, 30});
}

void ShowOtherExit(client::Client& c, const std::string& text) {
    auto& w = c.frmOtherExit.Win();
    // The label is found by the name the constructor gave it, so the two names must match.
    w.At("Label1").SetCaption(text);
    w.SetTopMost(true);
    w.CentreOn(c.mainForm.Win());
    w.SetVisible(true);
}

}  // namespace zindle::ui
