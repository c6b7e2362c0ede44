#pragma once
// The exit dialog (frmExit): the player's own way out of the game. Its background says
// what leaving means now (between hands, during a hand, during a seat change); pbCloseMe
// leaves, pbCancel stays.

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::ui {

class ExitDialog {
public:
    ExitDialog();
    platform::Window& Win() { return window_; }
    const platform::Window& Win() const { return window_; }

private:
    platform::Window window_{"frmExit"};
};

// The hidden picture whose image is the background now: "Pic1" between hands or for a
// spectator, "Pic2" during a hand, "Pic3" while the seat change shows.
const char* ExitBackground(const client::Client& c);
// Hides the dialog when it shows; otherwise shows it on top, centred on the table window,
// with the background of the moment.
void ToggleExitDialog(client::Client& c);

}  // namespace zindle::ui
