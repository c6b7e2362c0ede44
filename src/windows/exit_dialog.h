#pragma once
// The exit dialog (frmExit): the player's own way out of the game. Its background is one
// of three hidden pictures, chosen by what leaving means now (between hands, during a
// hand, during a seat change); pbCloseMe leaves, pbCancel stays.

#include "platform/window_model.h"

namespace zindle::windows {

// The buttons, 65 x 30 at the full scale; they follow the table's scale.
inline constexpr double kExitButtonWidth = 65;
inline constexpr double kExitButtonHeight = 30;

class ExitDialog {
public:
    ExitDialog();
    ExitDialog(const ExitDialog&) = delete;
    ExitDialog& operator=(const ExitDialog&) = delete;
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

private:
    platform::Window window_{"frmExit"};

public:
    platform::Control& background;       // Picture: shows one of the three below
    platform::Control& betweenHands;     // Pic1, also a spectator's
    platform::Control& duringHand;       // Pic2
    platform::Control& duringSeatChange; // Pic3
    platform::Control& leave;            // pbCloseMe
    platform::Control& stay;             // pbCancel
};

}  // namespace zindle::windows
