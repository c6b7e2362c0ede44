#pragma once
// The table window's own frame, on screens larger than the table: the frame painted from
// the pieces of the skin picture, the icon, the caption, the close and minimise buttons
// with their normal, hover and pressed pictures, and the strip that drags the window.

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::ui {

// Draws the frame and places the title elements around the table picture.
void PaintFrame(client::Client& c);
// Both title buttons back to their normal pictures (the mouse left them).
void ChromeNormal(client::Client& c);
// Input on the frame's controls; false when the event is not the frame's.
bool OnChromeEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::ui
