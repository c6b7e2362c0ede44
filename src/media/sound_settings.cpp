/*
 * Builds and runs the sound settings window. The constructor lays out the background and row
 * anchors at design size and hides the window. The first ToggleSoundSettings calls Load, which
 * places the switches and buttons for the table's scale, and every opening then puts the window at
 * the table's lower right. Clicks reach OnSoundSettingsEvent. A switch click flips its client flag
 * at once and toggles the row's pending mark. Confirm or cancel hides the window, and cancel first
 * flips every pending row back.
 */
#include "media/sound_settings.h"

#include "client/client.h"
#include "media/background_ids.h"
#include "media/picture_ids.h"
#include "media/sound_effects.h"

namespace zindle::media {

namespace {

using platform::ControlKind;

// Designed in twips, 15 to the pixel: 3105 x 3795.
constexpr double kWidth = 207;
constexpr double kHeight = 253;
// Drawn slightly see-through, like the other small windows.
constexpr double kOpacity = 200.0 / 255.0;
// The window's bottom stands this far above the table's bottom (1,700 twips).
constexpr double kLiftPixels = 1700.0 / 15.0;

// The row anchors Image1(0..2): their labels are drawn in the background.
constexpr double kRowLeft = 24;
// The rows stand 48 pixels apart.
constexpr double kRowTops[kSettingRows] = {56, 104, 152};
constexpr double kRowWidth = 91;
constexpr double kRowHeight = 30;

constexpr double kButtonWidth = 65;
constexpr double kButtonHeight = 30;
constexpr double kSwitchGap = 20;
constexpr double kConfirmLeft = 28;

// dialogPics entries.
constexpr int kConfirmPic = 0;
constexpr int kCancelPic = 2;
constexpr int kSwitchOnPic = 4;
constexpr int kSwitchOffPic = 5;

// Shows only the on or off picture for a row; the caller sets the flag itself.
void ShowSwitch(client::Client& c, int row, bool on) {
    c.soundSettings.switches[row].SetPicture(DialogPic(on ? kSwitchOnPic : kSwitchOffPic));
}

// Switches a row over, with its effect: the music starts or stops at once.
void FlipRow(client::Client& c, int row) {
    // Each case is its own inverse, which is what lets cancel undo a row by flipping it again.
    // Turning the music off stops the client's one buffer, whatever it is playing.
    switch (row) {
        case kMusicRow:
            if (c.musicOn) {
                c.musicOn = false;
                StopSound(c);
            } else {
                c.musicOn = true;
                // StartMusic checks only that the table is not minimised, not the effects switch.
                StartMusic(c);
            }
            ShowSwitch(c, row, c.musicOn);
            break;
        case kEffectsRow:
            // Only the flag changes here; PlaySoundId reads it before each effect.
            c.soundOn = !c.soundOn;
            ShowSwitch(c, row, c.soundOn);
            break;
        case kBubblesRow:
            c.thirdSwitch = !c.thirdSwitch;
            ShowSwitch(c, row, c.thirdSwitch);
            break;
        default:
            break;
    }
}

// The first opening places the buttons for the table's scale; all three switches show on.
void Load(client::Client& c) {
    auto& s = c.soundSettings;
    const double sx = c.tableWindow.scaleX;
    const double sy = c.tableWindow.scaleY;
    const auto& lastRow = s.rows[kSettingRows - 1].Geom();
    auto& confirm = s.buttons[kConfirm];
    auto& cancel = s.buttons[kCancel];
    // The confirm button's top comes from the last row anchor's top plus 0.45 of its width. With
    // the rows as the constructor sets them, that is 152 + 0.45 × 91 ≈ 193.
    confirm.SetGeometry({kConfirmLeft * sx, lastRow.top + 0.45 * lastRow.width, kButtonWidth * sx, kButtonHeight * sy});
    const auto& placed = confirm.Geom();
    // Cancel sits 1.4 confirm widths to the right, at the same top: at scale 1, 28 + 1.4 × 65 =
    // 119.
    cancel.SetGeometry({placed.left + 1.4 * placed.width, placed.top, kButtonWidth * sx, kButtonHeight * sy});
    confirm.SetPicture(DialogPic(kConfirmPic));
    cancel.SetPicture(DialogPic(kCancelPic));
    for (int row = 0; row < kSettingRows; ++row) {
        s.pendingSwitch[static_cast<std::size_t>(row)] = false;
        const auto& anchor = s.rows[row].Geom();
        auto& button = s.switches[row];
        // Each switch sits 20 scaled pixels right of its anchor: at scale 1, 24 + 91 + 20 = 135.
        button.SetGeometry({anchor.left + anchor.width + kSwitchGap * sx, anchor.top, kButtonWidth * sx,
                            kButtonHeight * sy});
        button.SetPicture(DialogPic(kSwitchOnPic));
        button.SetVisible(true);
    }
    // Because this is set here, the placement runs only once, and a later change of table scale
    // does not move these controls.
    s.loaded = true;
}

void ClickSwitch(client::Client& c, int row) {
    // Rows out of range are ignored. Two clicks on one row leave its pending mark clear, so cancel
    // has nothing to undo there.
    if (row < 0 || row >= kSettingRows) return;
    auto& pending = c.soundSettings.pendingSwitch[static_cast<std::size_t>(row)];
    pending = !pending;
    FlipRow(c, row);
}

void ClickButton(client::Client& c, int button) {
    auto& s = c.soundSettings;
    s.Win().SetVisible(false);
    // Any index other than cancel acts as confirm and keeps the new states. Cancel replays FlipRow
    // on each pending row, so the row's effect, such as the music stopping or starting, is undone
    // as well.
    if (button == kCancel) {
        for (int row = 0; row < kSettingRows; ++row) {
            if (s.pendingSwitch[static_cast<std::size_t>(row)]) FlipRow(c, row);
        }
    }
    s.pendingSwitch.fill(false);
}

}  // namespace

// The window starts hidden and out of the taskbar, and only the first switch shows until Load
// makes all three visible.
SoundSettings::SoundSettings()
    : background(window_.Add("Picture", ControlKind::Picture)),
      rows(window_, "Image1", ControlKind::Image),
      switches(window_, "Command2", ControlKind::Image),
      buttons(window_, "Command1", ControlKind::Image) {
    window_.SetCaption("音效设置");
    window_.SetGeometry({0, 0, kWidth, kHeight});
    window_.SetVisible(false);
    window_.SetInTaskbar(false);
    window_.SetOpacity(kOpacity);
    background.SetGeometry({0, 0, kWidth, kHeight});
    background.SetPicture(kSoundSettings);
    for (int row = 0; row < kSettingRows; ++row) rows[row].SetGeometry({kRowLeft, kRowTops[row], kRowWidth, kRowHeight});
    // The buttons stretch their pictures: the small table shrinks them.
    for (int row = 0; row < kSettingRows; ++row) {
        switches[row].SetStretch(true);
        switches[row].SetVisible(row == 0);
    }
    for (auto& button : buttons) button.SetStretch(true);
}

void ToggleSoundSettings(client::Client& c) {
    auto& w = c.soundSettings.Win();
    // A second press hides a shown window and leaves the pending switches as they are.
    if (w.Visible()) {
        w.SetVisible(false);
        return;
    }
    if (!c.soundSettings.loaded) Load(c);
    const auto& table = c.tableWindow.Win().Geom();
    const auto& pic = c.tableWindow.tablePicture.Geom();
    // The window's right edge meets the table picture's right edge, and its bottom stands the
    // scaled lift above the picture's bottom. With the table at 0,0, the picture at 0,0,800,600
    // and scale 1, that gives left 593 and top ≈ 233.7. The window's own size is never scaled.
    const double left = table.left + pic.left + pic.width - kWidth;
    const double top = table.top + pic.top + pic.height - kHeight - kLiftPixels * c.tableWindow.scaleY;
    w.SetGeometry({left, top, kWidth, kHeight});
    w.SetVisible(true);
    w.RaiseWindow();
    // Confirm and cancel are raised above the window's other controls.
    for (int k : {kConfirm, kCancel}) w.BringToFront(c.soundSettings.buttons[k]);
}

void HideSoundSettings(client::Client& c) { c.soundSettings.Win().SetVisible(false); }

void OnSoundSettingsEvent(client::Client& c, const platform::ControlEvent& e) {
    // Only clicks count. A click on the background or a row anchor is in neither array and changes
    // nothing.
    if (e.kind != platform::EventKind::Click) return;
    auto& s = c.soundSettings;
    if (s.switches.Contains(e.source)) ClickSwitch(c, s.switches.IndexOf(e.source));
    if (s.buttons.Contains(e.source)) ClickButton(c, s.buttons.IndexOf(e.source));
}

}  // namespace zindle::media
