#include "ui/exit_dialog.h"

#include <string>

#include "client/client.h"
#include "media/background_ids.h"
#include "media/picture_ids.h"
#include "ui/translucency.h"

namespace zindle::ui {

using platform::ControlKind;

namespace {

// 4,380 x 2,430 twips.
constexpr double kWidth = 292;
constexpr double kHeight = 162;
// The buttons, 65 x 30 at the full scale, where the backgrounds leave room for them.
constexpr double kButtonTop = 118;
constexpr double kLeaveLeft = 60;
constexpr double kStayLeft = 167;
constexpr double kButtonWidth = 65;
constexpr double kButtonHeight = 30;
constexpr int kLeavePicture = 0;  // entries of the dialog pictures
constexpr int kStayPicture = 2;

}  // namespace

ExitDialog::ExitDialog() {
    window_.SetCaption("退出");
    window_.SetGeometry({0, 0, kWidth, kHeight});
    window_.SetVisible(false);
    window_.SetInTaskbar(false);
    MakeTranslucent(window_);
    auto& back = window_.Add("Picture", ControlKind::Picture);
    back.SetGeometry({0, 0, kWidth, kHeight});
    back.SetBackColor(0x3C160A);
    back.SetPicture(media::kExitDialog);
    const int backgrounds[] = {media::kExitDialog, media::kExitDialogInHand, media::kExitDialogShuffle};
    for (int i = 0; i < 3; ++i) {
        auto& holder = window_.Add("Pic" + std::to_string(i + 1), ControlKind::Picture);
        holder.SetGeometry({0, 0, kWidth, kHeight});
        holder.SetPicture(backgrounds[i]);
        holder.SetVisible(false);
    }
    auto& leave = window_.Add("pbCloseMe", ControlKind::Image);
    leave.SetGeometry({kLeaveLeft, kButtonTop, kButtonWidth, kButtonHeight});
    leave.SetPicture(media::DialogPic(kLeavePicture));
    leave.SetStretch(true);
    auto& stay = window_.Add("pbCancel", ControlKind::Image);
    stay.SetGeometry({kStayLeft, kButtonTop, kButtonWidth, kButtonHeight});
    stay.SetPicture(media::DialogPic(kStayPicture));
    stay.SetStretch(true);
}

const char* ExitBackground(const client::Client& c) {
    if (c.countdowns.shuffleShowing) return "Pic3";
    if (c.data.inHand && !c.launch.spectatorMode) return "Pic2";
    return "Pic1";
}

void ToggleExitDialog(client::Client& c) {
    auto& w = c.frmExit.Win();
    if (w.Visible()) {
        w.SetVisible(false);
        return;
    }
    w.SetTopMost(true);
    w.CentreOn(c.mainForm.Win());
    // The buttons follow the table's scale.
    for (const char* name : {"pbCloseMe", "pbCancel"}) {
        w.At(name).Resize(kButtonWidth * c.mainForm.scaleX, kButtonHeight * c.mainForm.scaleY);
    }
    w.At("Picture").SetPicture(w.At(ExitBackground(c)).Picture());
    w.SetVisible(true);
    w.RaiseWindow();
}

}  // namespace zindle::ui
