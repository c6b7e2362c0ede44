#pragma once
// The player's zoom of the table window, chosen on the keyboard: Ctrl with plus (or =)
// one step larger, Ctrl with minus one step smaller, Ctrl with 0 back to the designed size;
// or with the frame's zoom button, each click one step larger and from the largest back.
// Only the steps the screen holds the framed table at are offered. The choice is kept in
// the player's settings and takes effect at the next start; the strip under the table
// says so.

#include <string>

#include "platform/window_model.h"

namespace zindle::client { class Client; }

namespace zindle::session {

// Key codes: the =/+ and -/_ keys, the keypad's + and -, the digit 0 and the keypad's 0.
inline constexpr int kZoomInKey = 0xBB;
inline constexpr int kZoomOutKey = 0xBD;
inline constexpr int kZoomInPadKey = 0x6B;
inline constexpr int kZoomOutPadKey = 0x6D;
inline constexpr int kZoomResetKey = '0';
inline constexpr int kZoomResetPadKey = 0x60;

// A zoom key on the table window; false when the event is no zoom key.
bool OnZoomKey(client::Client& c, const platform::ControlEvent& e);
// A click on the frame's zoom button.
void ZoomButtonClick(client::Client& c);
// The strip's line for a zoom chosen (the percentage, and when it takes effect).
std::string ZoomNotice(double chosen, double running, bool kept);

}  // namespace zindle::session
