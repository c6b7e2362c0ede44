/*
 * Converts between the 0..255 alpha of the bubbles and the platform's 0..1 opacity.
 */
#include "chat/window_alpha.h"

#include <cmath>

namespace zindle::chat {

namespace {
constexpr int kOpaque = 255;
}

bool SetWindowAlpha(platform::Window& w, int alpha) {
    if (alpha < 0 || alpha > kOpaque) return false;
    w.SetOpacity(static_cast<double>(alpha) / kOpaque);
    return true;
}

// Rounds to the nearest step, so an opacity of 235/255 reads back as 235.
int WindowAlpha(const platform::Window& w) { return static_cast<int>(std::lround(w.Opacity() * kOpaque)); }

}  // namespace zindle::chat
