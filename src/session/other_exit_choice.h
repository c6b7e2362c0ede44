#pragma once
// The player's answer to the secondary exit dialog once the stay at the table ended:
// back to the lobby (imgOK) or stay on the table view (imgCancel).

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::session {

// imgOK, imgCancel.
void OnOtherExitEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::session
