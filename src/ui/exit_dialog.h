#pragma once
// The exit dialog (frmExit): the player's own way out of the game, with the background
// that says what leaving means now.

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::ui {

// The hidden picture whose image is the background now: between hands or for a
// spectator, during a hand, or while the seat change shows.
const platform::Control& ExitBackground(const client::Client& c);
// Hides the dialog when it shows; otherwise shows it on top, centred on the table window,
// with the background of the moment.
void ToggleExitDialog(client::Client& c);

}  // namespace zindle::ui
