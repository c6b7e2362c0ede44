#pragma once
// The small dialogs of the table are slightly see-through, where the desktop can blend
// windows; where it cannot, they stay opaque.

#include "platform/window_model.h"

namespace zindle::windows {

// Alpha of the dialogs, out of 255.
inline constexpr int kDialogAlpha = 200;

inline void MakeTranslucent(platform::Window& w, int alpha = kDialogAlpha) { w.SetOpacity(alpha / 255.0); }

}  // namespace zindle::windows
