/*
 * Builds the exit dialog: a background, three full-size hidden holders that each carry one
 * situation's picture, and two stretched image buttons. The buttons sit where every background
 * leaves them room. Size, back colour and the default picture come from SetUpExitDialog, which
 * runs once all the controls exist.
 */
#include "windows/exit_dialog.h"

#include "media/background_ids.h"
#include "media/picture_ids.h"
#include "windows/tool_window.h"

namespace zindle::windows {

using platform::ControlKind;

namespace {

// 4,380 x 2,430 twips.
constexpr double kWidth = 292;
constexpr double kHeight = 162;
// Where the backgrounds leave room for the buttons.
constexpr double kButtonTop = 118;
// Over the 292-wide dialog the leave button spans 60 to 125 and the stay button spans 167 to 232,
// both starting 118 down.
constexpr double kLeaveLeft = 60;
constexpr double kStayLeft = 167;
constexpr int kLeavePicture = 0;  // entries of the dialog pictures
constexpr int kStayPicture = 2;

// Each holder covers the whole dialog so the chosen picture fills it, and all three start hidden.
platform::Control& Holder(platform::Window& w, const char* name, int picture) {
    auto& holder = w.Add(name, ControlKind::Picture);
    holder.SetGeometry({0, 0, kWidth, kHeight});
    holder.SetPicture(picture);
    holder.SetVisible(false);
    return holder;
}

// Stretching makes the dialog picture fit the 65 x 30 button whatever its own size.
platform::Control& Button(platform::Window& w, const char* name, double left, int picture) {
    auto& button = w.Add(name, ControlKind::Image);
    button.SetGeometry({left, kButtonTop, kExitButtonWidth, kExitButtonHeight});
    button.SetPicture(media::DialogPic(picture));
    button.SetStretch(true);
    return button;
}

}  // namespace

ExitDialog::ExitDialog()
    : background(window_.Add("Picture", ControlKind::Picture)),
      betweenHands(Holder(window_, "Pic1", media::kExitDialog)),
      duringHand(Holder(window_, "Pic2", media::kExitDialogInHand)),
      duringSeatChange(Holder(window_, "Pic3", media::kExitDialogShuffle)),
      leave(Button(window_, "pbCloseMe", kLeaveLeft, kLeavePicture)),
      stay(Button(window_, "pbCancel", kStayLeft, kStayPicture)) {
    // Runs in the body rather than the initialiser list, so the background and the other controls
    // already exist when the shared setup touches them.
    SetUpExitDialog(window_, background, kWidth, kHeight, 0x3C160A, media::kExitDialog);
}

}  // namespace zindle::windows
