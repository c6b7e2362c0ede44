/*
 * Builds the leave notice. SetUpExitDialog sets up the window and its background, then a light 11
 * pt text label goes over it, followed by two picture-less click areas where the background draws
 * its buttons.
 */
#include "windows/leave_notice.h"

#include "media/background_ids.h"
#include "windows/tool_window.h"

namespace zindle::windows {

using platform::ControlKind;

namespace {
// 4,425 x 2,445 twips.
constexpr double kWidth = 295;
constexpr double kHeight = 163;
}  // namespace

LeaveNotice::LeaveNotice()
    : background(window_.Add("Picture", ControlKind::Picture)),
      text(window_.Add("Label1", ControlKind::Label)),
      backToLobby(window_.Add("imgOK", ControlKind::Image)),
      stay(window_.Add("imgCancel", ControlKind::Image)) {
    SetUpExitDialog(window_, background, kWidth, kHeight, 0x1E3A2C, media::kNoticeDialog);
    text.SetGeometry({20, 40, 255, 60});
    text.SetForeColor(0xFFF4C0);
    text.SetFontSize(11);
    // Across the 295-wide window the click areas span 36 to 136 and 159 to 259, both 118 down and
    // 30 high.
    backToLobby.SetGeometry({36, 118, 100, 30});
    stay.SetGeometry({159, 118, 100, 30});
}

}  // namespace zindle::windows
