#pragma once
// The player's zoom of the table window: the steps there are, which of them a screen
// holds, and the reading of a stored value.

#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace zindle::platform {

// The steps, smallest first; 1 is the designed layout and the default.
inline constexpr double kZoomSteps[] = {1.0, 1.25, 1.5, 2.0};
// The framed table (1,024 x 768 inside its painted frame): a zoom is offered only where
// the screen holds it whole at that zoom.
inline constexpr int kFramedTableWidth = 1040;
inline constexpr int kFramedTableHeight = 796;

// The steps a screen's available area (in pixels of zoom 1) holds the framed table at;
// 1 always.
std::vector<double> ZoomStepsFor(const ScreenArea& unzoomed);
// A stored value: one of the steps, or 1 for anything else (empty, a word, 3, 1.3).
double ParseZoom(std::string_view text);
// The next step up (+1) or down (-1) from the current zoom among the offered ones; the
// current zoom when there is none that way.
double NextZoom(const std::vector<double>& offered, double current, int direction);

}  // namespace zindle::platform
