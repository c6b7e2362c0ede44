#pragma once
// The sound settings (VosSet): a small tool window with three switches, music, effects
// and the speech bubbles, that act at once, and confirm and cancel. Cancel puts back
// every switch changed since the last confirm or cancel. Nothing is saved: the switches
// start on at every program start.

#include <array>

#include "platform/control_array.h"
#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::media {

// Rows of the window, the switches Command2(0..2).
inline constexpr int kMusicRow = 0;
inline constexpr int kEffectsRow = 1;
inline constexpr int kBubblesRow = 2;
inline constexpr int kSettingRows = 3;
// Command1(0..1).
inline constexpr int kConfirm = 0;
inline constexpr int kCancel = 1;

class SoundSettings {
public:
    SoundSettings();
    SoundSettings(const SoundSettings&) = delete;
    SoundSettings& operator=(const SoundSettings&) = delete;
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

    // The buttons are placed at the first opening, for the table's scale.
    bool loaded = false;
    // A row switched an odd number of times since the last confirm or cancel (the fourth
    // flag is never set).
    std::array<bool, 4> pendingSwitch{};

private:
    platform::Window window_{"VosSet"};

public:
    platform::Control& background;                  // Picture
    platform::ControlArray<kSettingRows> rows;      // Image1: the rows' anchors, their labels drawn in the background
    platform::ControlArray<kSettingRows> switches;  // Command2
    platform::ControlArray<2> buttons;              // Command1: confirm and cancel
};

// The bar's settings button: shows the window at the lower right of the table, or hides it.
void ToggleSoundSettings(client::Client& c);
// A press on the table (and hiding the game) puts the window away; the pending switches
// stay as they are.
void HideSoundSettings(client::Client& c);

void OnSoundSettingsEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::media
