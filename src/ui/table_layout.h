#pragma once
// Sizing the table window for the screen and placing every control of the table at its
// designed place times the scale factors. The layout runs once, at start-up.

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::ui {

inline constexpr double kSmallScale = 0.78125;

// Window size, scale factors and the start-up pictures.
void SizeWindow(client::Client& c);
// Seats, button bar, ready marks, the store button, then the seat labels.
void InitTableControls(client::Client& c);
void PlaceSeatLabels(client::Client& c);
// The play controls, after the window is first shown.
void LayoutTable(client::Client& c);
// Cuts what the designed places let run past the window's edges (labels and plates at the
// table's right edge, on the small table above all) to the window: the window shows
// nothing past its edges, and a control that ends there is all on the screen.
void KeepOnTable(client::Client& c);
// Every change of the table window's state, whoever made it: minimising hides the
// bubbles and stops the sound; restoring brings the table forward, minimises the lobby,
// sets the turn's reload to 20 seconds and ends the hot key's hiding.
void OnTableWindowState(client::Client& c, platform::WindowState state);

}  // namespace zindle::ui
