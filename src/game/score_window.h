#pragma once
// The score board's place and its input, and what the score windows share.

#include "platform/window_model.h"

namespace zindle::client {
class Client;
}

namespace zindle::game {

// A score window's background dragged with the left button moves the window; its close
// picture closes it.
void ToolWindowEvent(platform::Window& w, const platform::Control& background, const platform::Control& close,
                     const platform::ControlEvent& e);

// Centres the score board on the table window, lower by 30 pixels at the full scale so the
// open hidden hand stays in sight.
void CentreScoreBoard(client::Client& c);

void OnScoreEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::game
