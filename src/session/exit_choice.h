#pragma once
// The player's answer to the exit dialog: leave the game (pbCloseMe) or stay (pbCancel).

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::session {

// pbCloseMe, pbCancel.
void OnExitDialogEvent(client::Client& c, const platform::ControlEvent& e);

// Leaves the table for good: the leave packet, the reset, the lobby's window back, and
// the end of the program.
[[noreturn]] void LeaveAndEnd(client::Client& c);

}  // namespace zindle::session
