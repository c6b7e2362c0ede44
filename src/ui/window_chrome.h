#pragma once
// The table window's own frame, on screens larger than the table: the frame painted from
// the pieces of the skin picture, the icon, the caption, the close and minimise buttons
// with their normal, hover and pressed pictures, and the strip that drags the window.

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::ui {

// The frame's pieces are Frame(0..7): top left, top, top right, left, right, bottom left,
// bottom, bottom right.
inline constexpr int kFramePieces = 8;
inline constexpr const char* kDesignedCaption = "Kestrin";
// Title buttons: index 0 is the button, 1..3 hold its normal, hover and pressed pictures.
inline constexpr int kTitleNormal = 1;
inline constexpr int kTitleHover = 2;
inline constexpr int kTitlePressed = 3;

// The frame's controls, hidden until the frame is painted; part of the table's design.
void AddChromeControls(platform::Window& w);
// Draws the frame and places the title elements around the table picture.
void PaintFrame(client::Client& c);
// Both title buttons back to their normal pictures (the mouse left them).
void ChromeNormal(client::Client& c);
// Input on the frame's controls; false when the event is not the frame's.
bool OnChromeEvent(client::Client& c, const platform::ControlEvent& e);

}  // namespace zindle::ui
