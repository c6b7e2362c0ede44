#pragma once
// Input on the table window: each control's events go to the code that owns the control.

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::session {

// One event of a control of the table window, routed by the control's name.
void OnTableEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::session
