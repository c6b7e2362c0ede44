#pragma once
// Per-window alpha as the speech bubbles use it: 0 fully transparent .. 255 opaque.

#include "platform/window_model.h"

namespace zindle::chat {

// Refuses (false, window unchanged) an alpha below 0 or above 255; otherwise sets it.
bool SetWindowAlpha(platform::Window& w, int alpha);
// The alpha the window has now, 0..255.
int WindowAlpha(const platform::Window& w);

}  // namespace zindle::chat
